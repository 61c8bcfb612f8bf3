// The vehicle classes: their fields, consumption texts, descriptions and creation.
#include "vehicles/fahrzeug.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/outputs/snapshot.h"
#include "platform/crt.h"
#include "tests/support/test_host.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;
using vehicles::Auto;
using vehicles::Fahrzeug;
using vehicles::Kraftrad;
using vehicles::KraftstoffArt;
using vehicles::Nutzfahrzeug;

// The screen rows above the cursor, in UTF-8; the cursor must stand at the start of a row,
// since descriptions write whole lines.
std::vector<std::string> WrittenLines(const pc::Machine& m) {
  EXPECT_EQ(m.Text().CursorX(), 0) << "a description ends with a line end";
  std::istringstream rows(hosts::TextSnapshot(m.Text()));
  std::vector<std::string> lines;
  std::string row;
  while (static_cast<int>(lines.size()) < m.Text().CursorY() && std::getline(rows, row)) {
    lines.push_back(row);
  }
  return lines;
}

// The code page 437 characters of row `row`, trailing blanks trimmed.
std::string RawRow(const pc::Machine& m, int row) {
  std::string text;
  for (int x = 0; x < pc::TextScreen::kColumns; ++x) {
    text += static_cast<char>(m.Text().At(x, row).ch);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Everything a vehicle of any class can be built from; a class takes what it has fields for.
enum class Klasse { kFahrzeug, kKraftrad, kAuto, kNutzfahrzeug };
struct Data {
  Klasse klasse;
  std::string name = "Test";
  KraftstoffArt kraftstoff = KraftstoffArt::Benzin;
  std::int16_t raeder = 4;
  std::int16_t personen = 5;
  double verbrauch = 8;
  double leistung = 70;
  double laerm = 90;
  bool bleifrei = true;
  bool radio = false;
  double maximalgewicht = 12;
  std::int16_t achsen = 2;
};

// Builds the vehicle of `d` on the stack and hands it to `use` as a plain Fahrzeug, so that
// every call goes through the virtual slots.
void WithVehicle(const Data& d, const std::function<void(Fahrzeug&)>& use) {
  switch (d.klasse) {
    case Klasse::kFahrzeug: {
      Fahrzeug f(d.name, d.kraftstoff, d.raeder, d.personen, d.verbrauch);
      use(f);
      break;
    }
    case Klasse::kKraftrad: {
      Kraftrad k(d.name, d.kraftstoff, d.raeder, d.personen, d.verbrauch, d.leistung, d.laerm);
      use(k);
      break;
    }
    case Klasse::kAuto: {
      Auto a(d.name, d.kraftstoff, d.raeder, d.personen, d.verbrauch, d.leistung, d.bleifrei,
             d.radio);
      use(a);
      break;
    }
    case Klasse::kNutzfahrzeug: {
      Nutzfahrzeug n(d.name, d.kraftstoff, d.raeder, d.personen, d.verbrauch, d.leistung,
                     d.bleifrei, d.radio, d.maximalgewicht, d.achsen);
      use(n);
      break;
    }
  }
}

class FahrzeugTest : public ::testing::Test {
 protected:
  AttachedMachine pc;
  pc::Machine& m() { return *pc.machine; }
};

TEST(KraftstoffTest, KindsAreEightBitsInOrderWithTheirNames) {
  static_assert(sizeof(KraftstoffArt) == 1);
  const struct {
    KraftstoffArt kind;
    int value;
    const char* name;
  } cases[] = {{KraftstoffArt::Limonade, 0, "Limonade"},
               {KraftstoffArt::Gemisch, 1, "Gemisch"},
               {KraftstoffArt::Benzin, 2, "Benzin"},
               {KraftstoffArt::Diesel, 3, "Diesel"}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.kind), c.value);
    EXPECT_EQ(vehicles::KraftstoffName[static_cast<std::size_t>(c.kind)], c.name);
  }
}

TEST(FahrzeugFieldsTest, ConstructorsTakeTheFuelSecondAndSetEveryField) {
  // Given distinct values for every argument
  // When a Nutzfahrzeug and a Kraftrad are built
  const Nutzfahrzeug n("Kipper", KraftstoffArt::Diesel, 10, 3, 35.5, 320, true, false, 26, 4);
  const Kraftrad k("Enduro", KraftstoffArt::Gemisch, 2, 1, 3.5, 18, 95);
  // Then every field holds its own argument, the parents' fields included
  EXPECT_EQ(n.Name, "Kipper");
  EXPECT_EQ(n.Kraftstoff, KraftstoffArt::Diesel);
  EXPECT_EQ(n.Raeder, 10);
  EXPECT_EQ(n.Personen, 3);
  EXPECT_EQ(n.Verbrauch, 35.5);
  EXPECT_EQ(n.Leistung, 320);
  EXPECT_TRUE(n.Bleifrei);
  EXPECT_FALSE(n.Radio);
  EXPECT_EQ(n.Maximalgewicht, 26);
  EXPECT_EQ(n.Achsen, 4);
  EXPECT_EQ(k.Name, "Enduro");
  EXPECT_EQ(k.Kraftstoff, KraftstoffArt::Gemisch);
  EXPECT_EQ(k.Raeder, 2);
  EXPECT_EQ(k.Personen, 1);
  EXPECT_EQ(k.Verbrauch, 3.5);
  EXPECT_EQ(k.Leistung, 18);
  EXPECT_EQ(k.Laerm, 95);
}

TEST(FahrzeugFieldsTest, NameIsCopiedAndCutTo255Characters) {
  const std::string x300(300, 'x');
  std::string ae300;
  for (int i = 0; i < 300; ++i) ae300 += "ä";
  std::string ae255;
  for (int i = 0; i < 255; ++i) ae255 += "ä";
  const struct {
    std::string given;
    std::string kept;
  } cases[] = {
      {"Golf", "Golf"},
      {"", ""},
      {std::string(255, 'y'), std::string(255, 'y')},
      {x300, x300.substr(0, 255)},
      // A character is one screen cell, however many bytes its UTF-8 form takes.
      {ae300, ae255},
      {std::string(254, 'z') + "üvw", std::string(254, 'z') + "ü"},
  };
  for (const auto& c : cases) {
    std::string source = c.given;
    const Fahrzeug f(source, KraftstoffArt::Limonade, 2, 1, 1);
    source.assign(source.size(), '#');  // the vehicle keeps a copy of its own
    EXPECT_EQ(f.Name, c.kept) << c.given.size();
  }
}

TEST(VerbrauchTextTest, ConsumptionTextsOfEveryClass) {
  using K = KraftstoffArt;
  using C = Klasse;
  const struct {
    Data data;
    std::string expected;
  } cases[] = {
      {{C::kFahrzeug, "F", K::Gemisch, 2, 2, 4}, " 4.0 Liter Gemisch pro 100 km"},
      {{C::kFahrzeug, "F", K::Limonade, 2, 1, 12}, "12.0 Liter Limonade pro 100 km"},
      // A Fahrzeug on Benzin keeps the plain text, whatever it could be told about quality.
      {{C::kFahrzeug, "F", K::Benzin, 4, 5, 8}, " 8.0 Liter Benzin pro 100 km"},
      // A Kraftrad has the consumption text of the Fahrzeug.
      {{C::kKraftrad, "K", K::Benzin, 2, 2, 5}, " 5.0 Liter Benzin pro 100 km"},
      {{.klasse = C::kAuto, .kraftstoff = K::Benzin, .verbrauch = 8, .bleifrei = true},
       " 8.0 Liter bleifreies Benzin pro 100 km"},
      {{.klasse = C::kAuto, .kraftstoff = K::Benzin, .verbrauch = 6, .bleifrei = false},
       " 6.0 Liter verbleites Benzin pro 100 km"},
      // Only Benzin has a quality word.
      {{.klasse = C::kAuto, .kraftstoff = K::Diesel, .verbrauch = 7.5, .bleifrei = true},
       " 7.5 Liter Diesel pro 100 km"},
      {{.klasse = C::kAuto, .kraftstoff = K::Diesel, .verbrauch = 7.5, .bleifrei = false},
       " 7.5 Liter Diesel pro 100 km"},
      {{.klasse = C::kAuto, .kraftstoff = K::Limonade, .verbrauch = 1, .bleifrei = true},
       " 1.0 Liter Limonade pro 100 km"},
      // The Nutzfahrzeug inherits the text of the Auto.
      {{.klasse = C::kNutzfahrzeug, .kraftstoff = K::Benzin, .verbrauch = 25, .bleifrei = false},
       "25.0 Liter verbleites Benzin pro 100 km"},
      {{.klasse = C::kNutzfahrzeug, .kraftstoff = K::Benzin, .verbrauch = 25, .bleifrei = true},
       "25.0 Liter bleifreies Benzin pro 100 km"},
      {{.klasse = C::kNutzfahrzeug, .kraftstoff = K::Diesel, .verbrauch = 30, .bleifrei = true},
       "30.0 Liter Diesel pro 100 km"},
      // Wider numbers take the room they need; the quality word still follows "Liter".
      {{.klasse = C::kAuto, .kraftstoff = K::Benzin, .verbrauch = 100, .bleifrei = true},
       "100.0 Liter bleifreies Benzin pro 100 km"},
      {{.klasse = C::kNutzfahrzeug,
        .kraftstoff = K::Benzin,
        .verbrauch = 1234.56,
        .bleifrei = false},
       "1234.6 Liter verbleites Benzin pro 100 km"},
      // One decimal, halves away from zero; a negative number starts with "-".
      {{C::kFahrzeug, "F", K::Diesel, 4, 5, 12.25}, "12.3 Liter Diesel pro 100 km"},
      {{C::kFahrzeug, "F", K::Diesel, 4, 5, 0.04}, " 0.0 Liter Diesel pro 100 km"},
      {{C::kFahrzeug, "F", K::Diesel, 4, 5, -3}, "-3.0 Liter Diesel pro 100 km"},
  };
  for (const auto& c : cases) {
    WithVehicle(c.data, [&](Fahrzeug& f) { EXPECT_EQ(f.VerbrauchText(), c.expected); });
  }
}

TEST(VerbrauchTextTest, LongTextsAreCutTo255Characters) {
  // Given a consumption whose number alone takes 243 characters (1e240 has 241 digits)
  const double verbrauch = 1e240;
  const std::string number = sys::FormatFixed(verbrauch, 4, 1);
  ASSERT_EQ(number.size(), 243u);
  // When a Fahrzeug and an Auto on Benzin give their texts
  const Fahrzeug f("F", KraftstoffArt::Benzin, 4, 5, verbrauch);
  const Auto a("A", KraftstoffArt::Benzin, 4, 5, verbrauch, 70, true, false);
  // Then each is its whole text cut to 255 characters
  EXPECT_EQ(f.VerbrauchText(), (number + " Liter Benzin pro 100 km").substr(0, 255));
  EXPECT_EQ(a.VerbrauchText(), (number + " Liter bleifreies Benzin pro 100 km").substr(0, 255));
  // And a number longer than 255 characters leaves nothing but its own first 255
  const Auto huge("H", KraftstoffArt::Benzin, 4, 5, 1e300, 70, false, false);
  const std::string hugeNumber = sys::FormatFixed(1e300, 4, 1);
  ASSERT_GT(hugeNumber.size(), 255u);
  EXPECT_EQ(huge.VerbrauchText(), hugeNumber.substr(0, 255));
}

TEST_F(FahrzeugTest, DescriptionsOfEveryClass) {
  using K = KraftstoffArt;
  using C = Klasse;
  const struct {
    Data data;
    std::vector<std::string> lines;
  } cases[] = {
      {{C::kFahrzeug, "Fahrrad", K::Limonade, 2, 1, 12},
       {"Fahrzeug Fahrrad verbraucht 12.0 Liter Limonade pro 100 km",
        // One person, and still "Personen": the sentences have no singular.
        " Es hat 2 Räder und Platz für 1 Personen."}},
      {{C::kFahrzeug, "Roller", K::Benzin, 3, 2, 2.5},
       {"Fahrzeug Roller verbraucht  2.5 Liter Benzin pro 100 km",
        " Es hat 3 Räder und Platz für 2 Personen."}},
      {{C::kKraftrad, "Moped", K::Gemisch, 2, 2, 4, 3, 120},
       {"Fahrzeug Moped verbraucht  4.0 Liter Gemisch pro 100 km",
        " Es hat 2 Räder und Platz für 2 Personen.",
        " Seine Leistung beträgt   3 PS, sein Lärm 120 Phon."}},
      // Whole PS and phon, halves away from zero; wider numbers take the room they need.
      {{C::kKraftrad, "Renner", K::Benzin, 2, 1, 9, 2.5, 1234.4},
       {"Fahrzeug Renner verbraucht  9.0 Liter Benzin pro 100 km",
        " Es hat 2 Räder und Platz für 1 Personen.",
        " Seine Leistung beträgt   3 PS, sein Lärm 1234 Phon."}},
      // An Auto without radio writes three lines, one with radio four.
      {{C::kAuto, "Taxi", K::Diesel, 4, 5, 7.5, 90, 0, true, false},
       {"Fahrzeug Taxi verbraucht  7.5 Liter Diesel pro 100 km",
        " Es hat 4 Räder und Platz für 5 Personen.", " Seine Leistung beträgt  90 PS."}},
      {{C::kAuto, "Golf", K::Benzin, 4, 5, 8, 70, 0, true, true},
       {"Fahrzeug Golf verbraucht  8.0 Liter bleifreies Benzin pro 100 km",
        " Es hat 4 Räder und Platz für 5 Personen.", " Seine Leistung beträgt  70 PS.",
        " Es hat ein Radio."}},
      // A Nutzfahrzeug writes one line more than an Auto: axles and weight, which takes four.
      {{C::kNutzfahrzeug, "Bus", K::Diesel, 6, 60, 30, 200, 0, false, false, 12, 2},
       {"Fahrzeug Bus verbraucht 30.0 Liter Diesel pro 100 km",
        " Es hat 6 Räder und Platz für 60 Personen.", " Seine Leistung beträgt 200 PS.",
        " Es hat 2 Achsen und ein Maximalgewicht von  12 Tonnen"}},
      {{C::kNutzfahrzeug, "Lieferwagen", K::Benzin, 4, 3, 120, 1500, 0, false, true, 7.5, 3},
       {"Fahrzeug Lieferwagen verbraucht 120.0 Liter verbleites Benzin pro 100 km",
        " Es hat 4 Räder und Platz für 3 Personen.", " Seine Leistung beträgt 1500 PS.",
        " Es hat ein Radio.", " Es hat 3 Achsen und ein Maximalgewicht von   8 Tonnen"}},
      {{C::kNutzfahrzeug, "Zug", K::Diesel, 96, 400, 50, 400, 0, true, false, 40000, 24},
       {"Fahrzeug Zug verbraucht 50.0 Liter Diesel pro 100 km",
        " Es hat 96 Räder und Platz für 400 Personen.", " Seine Leistung beträgt 400 PS.",
        " Es hat 24 Achsen und ein Maximalgewicht von40000 Tonnen"}},
  };
  for (const auto& c : cases) {
    crt::ClrScr();
    WithVehicle(c.data, [](Fahrzeug& f) { f.Beschreibe(); });
    EXPECT_EQ(WrittenLines(m()), c.lines) << c.data.name;
  }
}

TEST_F(FahrzeugTest, UmlautsReachTheScreenAsCodePage437Characters) {
  // Given a Kraftrad, whose description holds ä and ü
  Kraftrad k("Moped", KraftstoffArt::Gemisch, 2, 2, 4, 3, 120);
  // When it describes itself
  k.Beschreibe();
  // Then ä is character 132 and ü character 129 in the screen's cells
  EXPECT_EQ(RawRow(m(), 1),
            " Es hat 2 R\x84"
            "der und Platz f\x81r 2 Personen.");
  EXPECT_EQ(RawRow(m(), 2), " Seine Leistung betr\x84gt   3 PS, sein L\x84rm 120 Phon.");
}

// Vehicles whose consumption text is their own: what the description of Fahrzeug shows when
// their parents' descriptions reach it by a direct call tells whether it asked the object.
class Elektroroller : public Kraftrad {
 public:
  using Kraftrad::Kraftrad;
  std::string VerbrauchText() const override { return "Strom"; }
};
class Tanklaster : public Nutzfahrzeug {
 public:
  using Nutzfahrzeug::Nutzfahrzeug;
  std::string VerbrauchText() const override { return "[" + Auto::VerbrauchText() + "]"; }
};

TEST_F(FahrzeugTest, DescriptionOfFahrzeugAsksTheObjectForItsConsumptionText) {
  Elektroroller roller("Roller", KraftstoffArt::Limonade, 2, 1, 0, 4, 30);
  Tanklaster laster("Laster", KraftstoffArt::Benzin, 6, 2, 40, 300, true, false, 18, 3);
  Auto golf("Golf", KraftstoffArt::Benzin, 4, 5, 8, 70, true, true);
  const struct {
    const char* what;
    std::function<void()> describe;
    std::vector<std::string> lines;
  } cases[] = {
      {"Kraftrad description of a derived class",
       [&] { roller.Beschreibe(); },
       {"Fahrzeug Roller verbraucht Strom", " Es hat 2 Räder und Platz für 1 Personen.",
        " Seine Leistung beträgt   4 PS, sein Lärm  30 Phon."}},
      {"Nutzfahrzeug description, through that of Auto",
       [&] { static_cast<Fahrzeug&>(laster).Beschreibe(); },
       {"Fahrzeug Laster verbraucht [40.0 Liter bleifreies Benzin pro 100 km]",
        " Es hat 6 Räder und Platz für 2 Personen.", " Seine Leistung beträgt 300 PS.",
        " Es hat 3 Achsen und ein Maximalgewicht von  18 Tonnen"}},
      {"description of Fahrzeug called directly on an Auto",
       [&] { golf.Fahrzeug::Beschreibe(); },
       {"Fahrzeug Golf verbraucht  8.0 Liter bleifreies Benzin pro 100 km",
        " Es hat 4 Räder und Platz für 5 Personen."}},
  };
  for (const auto& c : cases) {
    crt::ClrScr();
    c.describe();
    EXPECT_EQ(WrittenLines(m()), c.lines) << c.what;
  }
}

// A free store owned by the test: it runs dry after `capacity` objects, and what it handed out
// goes away with it (the program never releases a vehicle, and neither does the test).
class CountingStore final : public vehicles::FreeStore {
 public:
  explicit CountingStore(int capacity) : capacity_(capacity) { vehicles::UseFreeStore(this); }
  ~CountingStore() { vehicles::UseFreeStore(nullptr); }
  CountingStore(const CountingStore&) = delete;
  CountingStore& operator=(const CountingStore&) = delete;

  void* Allocate(std::size_t size) override {
    if (static_cast<int>(blocks_.size()) == capacity_) throw std::bad_alloc();
    const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    blocks_.push_back(std::make_unique<std::max_align_t[]>(units));
    lastSize = size;
    return blocks_.back().get();
  }
  void Release(void*) override {}

  int Allocated() const { return static_cast<int>(blocks_.size()); }
  const void* LastBlock() const { return blocks_.empty() ? nullptr : blocks_.back().get(); }
  std::size_t lastSize = 0;

 private:
  int capacity_;
  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
};

TEST(CreateTest, VehiclesOfEveryClassComeFromTheFreeStore) {
  // Given a free store with room
  CountingStore store(10);
  // When one vehicle of each class is created
  auto* f = vehicles::Create([] { return new Fahrzeug("F", KraftstoffArt::Diesel, 4, 5, 6); });
  EXPECT_EQ(store.LastBlock(), f);
  EXPECT_EQ(store.lastSize, sizeof(Fahrzeug));
  auto* k =
      vehicles::Create([] { return new Kraftrad("K", KraftstoffArt::Gemisch, 2, 2, 4, 3, 120); });
  EXPECT_EQ(store.LastBlock(), k);
  EXPECT_EQ(store.lastSize, sizeof(Kraftrad));
  auto* a = vehicles::Create(
      [] { return new Auto("A", KraftstoffArt::Benzin, 4, 5, 8, 70, true, true); });
  EXPECT_EQ(store.LastBlock(), a);
  EXPECT_EQ(store.lastSize, sizeof(Auto));
  auto* n = vehicles::Create([] {
    return new Nutzfahrzeug("N", KraftstoffArt::Diesel, 6, 60, 30, 200, false, false, 12, 2);
  });
  EXPECT_EQ(store.LastBlock(), n);
  EXPECT_EQ(store.lastSize, sizeof(Nutzfahrzeug));
  // Then each came from the store, fully built
  EXPECT_EQ(store.Allocated(), 4);
  EXPECT_EQ(n->Achsen, 2);
  EXPECT_EQ(a->VerbrauchText(), " 8.0 Liter bleifreies Benzin pro 100 km");
}

TEST(CreateTest, ExhaustedFreeStoreEndsWithRuntimeError203) {
  // Given a free store without room
  CountingStore store(0);
  const std::function<void()> creations[] = {
      [] { vehicles::Create([] { return new Fahrzeug("F", KraftstoffArt::Diesel, 4, 5, 6); }); },
      [] {
        vehicles::Create([] { return new Kraftrad("K", KraftstoffArt::Gemisch, 2, 2, 4, 3, 120); });
      },
      [] {
        vehicles::Create(
            [] { return new Auto("A", KraftstoffArt::Benzin, 4, 5, 8, 70, true, true); });
      },
      [] {
        vehicles::Create([] {
          return new Nutzfahrzeug("N", KraftstoffArt::Diesel, 6, 60, 30, 200, false, false, 12, 2);
        });
      },
  };
  for (const auto& create : creations) {
    // When a vehicle is created
    const sys::Termination end = ExpectTermination(create);
    // Then the program ends with runtime error 203, not with an escaping std::bad_alloc
    EXPECT_EQ(end.kind, sys::EndKind::kRuntimeError);
    EXPECT_EQ(end.exitCode, 203);
    EXPECT_EQ(end.consoleMessage.rfind("Runtime error 203 at ", 0), 0u) << end.consoleMessage;
  }
  EXPECT_EQ(store.Allocated(), 0);
}

}  // namespace
