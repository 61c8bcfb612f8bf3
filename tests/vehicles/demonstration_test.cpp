// The vehicle demonstration: its two pages, the key between them, the scrolled end screen and
// the failure of creating its vehicles; in this process on a test machine, and as the real
// program under the headless host.
#include "vehicles/demonstration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/outputs/snapshot.h"
#include "platform/crt.h"
#include "tests/support/run_program.h"
#include "tests/support/test_host.h"
#include "vehicles/fahrzeug.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;

// The first page as it stands from the top line while the program waits for the key.
const std::vector<std::string> kPage1 = {
    "Fahrzeug Fahrrad verbraucht 12.0 Liter Limonade pro 100 km",
    " Es hat 2 Räder und Platz für 1 Personen.",
    "",
    "Fahrzeug Moped verbraucht  4.0 Liter Gemisch pro 100 km",
    " Es hat 2 Räder und Platz für 2 Personen.",
    " Seine Leistung beträgt   3 PS, sein Lärm 120 Phon.",
    "",
    "Fahrzeug Golf verbraucht  8.0 Liter bleifreies Benzin pro 100 km",
    " Es hat 4 Räder und Platz für 5 Personen.",
    " Seine Leistung beträgt  70 PS.",
    " Es hat ein Radio.",
    "",
    "Weiter mit beliebiger Taste",
};

// The second page's lines, each ending in a line end; the first takes the prompt's row.
const std::vector<std::string> kPage2 = {
    "Fahrzeug Ente verbraucht  6.0 Liter verbleites Benzin pro 100 km",
    " Es hat 4 Räder und Platz für 4 Personen.",
    " Seine Leistung beträgt  30 PS.",
    "",
    "Fahrzeug Bus verbraucht 30.0 Liter Diesel pro 100 km",
    " Es hat 6 Räder und Platz für 60 Personen.",
    " Seine Leistung beträgt 200 PS.",
    " Es hat 2 Achsen und ein Maximalgewicht von  12 Tonnen",
    "",
    "Fahrzeug Truck verbraucht 50.0 Liter Diesel pro 100 km",
    " Es hat 18 Räder und Platz für 3 Personen.",
    " Seine Leistung beträgt 400 PS.",
    " Es hat ein Radio.",
    " Es hat 5 Achsen und ein Maximalgewicht von  32 Tonnen",
};

constexpr int kRows = pc::TextScreen::kRows;

// A text snapshot of a screen whose rows from the top are `rows`, the rest blank.
std::string Screen(std::vector<std::string> rows) {
  rows.resize(kRows);
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// `text` with ä and ü as the code page 437 characters 132 and 129.
std::string InCodePage437(std::string text) {
  for (const auto& [utf8, code] : {std::pair{"ä", '\x84'}, {"ü", '\x81'}}) {
    for (std::size_t at = text.find(utf8); at != std::string::npos; at = text.find(utf8, at)) {
      text.replace(at, std::string_view(utf8).size(), 1, code);
    }
  }
  return text;
}

// The characters of row `row` (counted from 0), trailing blanks trimmed.
std::string RawRow(const pc::TextScreen& text, int row) {
  std::string chars;
  for (int x = 0; x < pc::TextScreen::kColumns; ++x) {
    chars += static_cast<char>(text.At(x, row).ch);
  }
  while (!chars.empty() && chars.back() == ' ') chars.pop_back();
  return chars;
}

std::string Page1Screen() {
  return Screen(kPage1);
}

// The end screen: the first page without its prompt's row, the second page below it and the
// empty row that its last line end opens, of which the top 25 rows remain after scrolling.
std::string EndScreen() {
  std::vector<std::string> rows(kPage1.begin(), kPage1.end() - 1);
  rows.insert(rows.end(), kPage2.begin(), kPage2.end());
  rows.push_back("");
  const std::size_t scrolledOff = rows.size() - kRows;
  EXPECT_EQ(scrolledOff, 2u);
  return Screen(
      std::vector<std::string>(rows.begin() + static_cast<long>(scrolledOff), rows.end()));
}

// A free store owned by the test, so that the vehicles of every run in this process go away
// with it; it runs dry after `capacity` objects.
class TestStore final : public vehicles::FreeStore {
 public:
  explicit TestStore(int capacity) : capacity_(capacity) { vehicles::UseFreeStore(this); }
  ~TestStore() { vehicles::UseFreeStore(nullptr); }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  void* Allocate(std::size_t size) override {
    if (static_cast<int>(blocks_.size()) == capacity_) throw std::bad_alloc();
    const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    blocks_.push_back(std::make_unique<std::max_align_t[]>(units));
    return blocks_.back().get();
  }
  void Release(void*) override {}  // everything goes when the store does

  int Allocated() const { return static_cast<int>(blocks_.size()); }

 private:
  int capacity_;
  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
};

TEST(DemonstrationTest, FirstPageWaitsForOneKeyWithTheCursorBehindThePrompt) {
  // Given a machine with no key to give
  TestStore store(6);
  AttachedMachine pc;
  // When the program runs
  const sys::Termination end = ExpectTermination(vehicles::ProgramMain);
  // Then it waits for a key in front of the first page, the cursor behind the prompt
  EXPECT_EQ(end.exitCode, 124) << end.hostNote;
  EXPECT_EQ(pc.host.blockingWaits, 1);
  EXPECT_EQ(hosts::TextSnapshot(pc.machine->Text()), Page1Screen());
  EXPECT_EQ(crt::WhereX(), 28);
  EXPECT_EQ(crt::WhereY(), 13);
  EXPECT_EQ(store.Allocated(), 6);
  // And ä and ü stand as the code page 437 characters 132 and 129 in the text cells
  for (int y = 0; y < static_cast<int>(kPage1.size()); ++y) {
    EXPECT_EQ(RawRow(pc.machine->Text(), y), InCodePage437(kPage1[y])) << y;
  }
}

TEST(DemonstrationTest, AnyOneKeyShowsTheSecondPageInThePromptsPlace) {
  const pc::KeyStroke keys[] = {pc::KeyStroke::Char('x'), pc::KeyStroke::Char(13),
                                pc::KeyStroke::Char(27), pc::KeyStroke::Extended(59),
                                pc::KeyStroke::Extended(72)};
  for (const pc::KeyStroke& key : keys) {
    // Given the key and one more behind it
    TestStore store(6);
    AttachedMachine pc;
    pc.host.keys = {key, pc::KeyStroke::Char('q')};
    // When the program runs
    const int exitCode = vehicles::ProgramMain();
    // Then it ends normally after the one key, the second page below the first, scrolled
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(hosts::TextSnapshot(pc.machine->Text()), EndScreen()) << int{key.code};
    EXPECT_EQ(crt::WhereX(), 1);
    EXPECT_EQ(crt::WhereY(), kRows);
    // And the key behind it is still waiting
    ASSERT_FALSE(pc.machine->Keys().Empty());
    EXPECT_EQ(pc.machine->Keys().Pop().code, 'q');
  }
}

TEST(DemonstrationTest, CreationFailureEndsWithRuntimeError203BeforeAnythingIsWritten) {
  for (int capacity = 0; capacity < 6; ++capacity) {
    // Given a free store with room for fewer than six vehicles, and a screen with text on it
    TestStore store(capacity);
    AttachedMachine pc;
    crt::WriteLn("Vorher");
    // When the program runs
    const sys::Termination end = ExpectTermination(vehicles::ProgramMain);
    // Then it ends with runtime error 203 on a cleared screen, before any key is asked for
    EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError) << capacity;
    EXPECT_EQ(end.exitCode, 203) << capacity;
    EXPECT_EQ(store.Allocated(), capacity);
    EXPECT_EQ(hosts::TextSnapshot(pc.machine->Text()), Screen({})) << capacity;
    EXPECT_EQ(pc.host.blockingWaits, 0);
  }
}

// The real program under the headless host.
class VehiclesProgram : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(VehiclesProgram, HeadlessRunsShowBothPages) {
  const struct {
    std::string key;  // in the key-script language; empty for none
    int exitCode;
    bool ends;  // the second page was reached
  } cases[] = {
      {"x", 0, true},       {"{F1}", 0, true},  {"{Up}", 0, true},
      {"{Enter}", 0, true}, {"{Esc}", 0, true}, {"", 124, false},
  };
  for (const auto& c : cases) {
    // Given a script that snaps the screen whenever the program waits for input
    const std::string script =
        "{snap:" + File("page1.txt") + "}" + c.key + "{snap:" + File("again.txt") + "}";
    // When the program runs
    const testing_support::ProcessResult r = testing_support::RunProcess(
        testing_support::ProgramPath("vehicles"),
        {"--headless", "--keys", script, "--final-snap", File("end.txt")});
    // Then the first page stood before the key, and after it the program ended without waiting
    // again, showing the scrolled second page
    EXPECT_EQ(r.exitCode, c.exitCode) << c.key << "\n" << r.err;
    EXPECT_EQ(testing_support::ReadFile(File("page1.txt")), Page1Screen()) << c.key;
    if (c.ends) {
      EXPECT_FALSE(std::filesystem::exists(File("again.txt"))) << c.key;
    }
    EXPECT_EQ(testing_support::ReadFile(File("end.txt")), c.ends ? EndScreen() : Page1Screen())
        << c.key;
    std::filesystem::remove(File("page1.txt"));
    std::filesystem::remove(File("again.txt"));
    std::filesystem::remove(File("end.txt"));
  }
}

}  // namespace
