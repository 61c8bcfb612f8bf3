// The console: cursor and screen operations, keys, line input and number reading.
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_host.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;

std::string Row(const pc::Machine& m, int row) {
  std::string text;
  for (int x = 0; x < pc::TextScreen::kColumns; ++x)
    text += static_cast<char>(m.Text().At(x, row).ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class CrtTest : public ::testing::Test {
 protected:
  AttachedMachine pc;
  pc::Machine& m() { return *pc.machine; }
};

TEST_F(CrtTest, GotoXYCountsFromOneAndIgnoresPositionsOffTheScreen) {
  crt::GotoXY(5, 3);
  EXPECT_EQ(crt::WhereX(), 5);
  EXPECT_EQ(crt::WhereY(), 3);
  crt::Write("Abtast");
  EXPECT_EQ(Row(m(), 2), "    Abtast");
  EXPECT_EQ(crt::WhereX(), 11);
  for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    crt::GotoXY(x, y);
    EXPECT_EQ(crt::WhereX(), 11);
    EXPECT_EQ(crt::WhereY(), 3);
  }
}

TEST_F(CrtTest, WriteUsesTextAttrAndCodePage437) {
  crt::TextAttr() = 15;
  crt::Write("Räder für ");
  crt::Write(42LL);
  crt::WriteLn();
  EXPECT_EQ(Row(m(), 0),
            "R\x84"
            "der f\x81r 42");
  EXPECT_EQ(m().Text().At(0, 0).attr, 15);
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 2);
}

TEST_F(CrtTest, ClrScrAndDelLine) {
  crt::WriteLn("one");
  crt::WriteLn("two");
  crt::Write("three");
  crt::GotoXY(3, 2);
  crt::DelLine();
  EXPECT_EQ(Row(m(), 0), "one");
  EXPECT_EQ(Row(m(), 1), "three");
  EXPECT_EQ(crt::WhereY(), 2);
  crt::ClrScr();
  EXPECT_EQ(Row(m(), 0), "");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 1);
}

TEST_F(CrtTest, WritingAtTheBottomRightCornerScrollsAndDelLineWorksOnTheBottomRow) {
  // Given "top" on row 1, then the bottom right corner
  crt::Write("top");
  crt::GotoXY(80, 25);
  // When two characters are written there
  crt::Write("ab");
  // Then the first fills column 80, the screen scrolls up and the second starts the new row
  EXPECT_EQ(Row(m(), 0), "");
  EXPECT_EQ(Row(m(), 23), std::string(79, ' ') + "a");
  EXPECT_EQ(Row(m(), 24), "b");
  EXPECT_EQ(crt::WhereX(), 2);
  EXPECT_EQ(crt::WhereY(), 25);
  // And DelLine on row 25 leaves a blank row in TextAttr, the rows above and the cursor as they
  // were
  crt::TextAttr() = 0x1E;
  crt::DelLine();
  EXPECT_EQ(Row(m(), 23), std::string(79, ' ') + "a");
  EXPECT_EQ(Row(m(), 24), "");
  EXPECT_EQ(m().Text().At(0, 24).attr, 0x1E);
  EXPECT_EQ(crt::WhereX(), 2);
  EXPECT_EQ(crt::WhereY(), 25);
}

TEST_F(CrtTest, TextLongerThanTheScreenWrapsAndScrolls) {
  // Given a text of 2100 characters, more than the 2000 cells of the screen
  std::string text;
  for (int i = 0; i < 2100; ++i) text += static_cast<char>('0' + i % 10 + (i / 80) % 3);
  // When it is written from the top left
  crt::Write(text);
  // Then the text runs on row by row and the screen has scrolled up by two rows: the cursor's
  // row would be the 27th
  constexpr int kScrolled = 2;
  for (int row = 0; row < pc::TextScreen::kRows; ++row) {
    const std::size_t first = static_cast<std::size_t>((row + kScrolled) * 80);
    EXPECT_EQ(Row(m(), row), text.substr(first, 80)) << row;
  }
  EXPECT_EQ(crt::WhereX(), 2100 % 80 + 1);
  EXPECT_EQ(crt::WhereY(), 25);
}

TEST_F(CrtTest, ExtendedKeyYieldsZeroThenScanAndKeyPressedSeesTheSecondCode) {
  pc.host.keys = {pc::KeyStroke::Extended(59), pc::KeyStroke::Char('e')};
  EXPECT_EQ(crt::ReadKey(), 0);
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey(), 59);
  EXPECT_TRUE(crt::KeyPressed());
  EXPECT_EQ(crt::ReadKey(), 'e');
  EXPECT_FALSE(crt::KeyPressed());
}

TEST_F(CrtTest, ReadRealAcceptsTheNumberGrammar) {
  struct Case {
    const char* line;
    double value;
  };
  const Case cases[] = {{"2", 2},        {"-0.5", -0.5}, {"1.5e-3", 1.5e-3},
                        {"+10", 10},     {"0.1 s", 0.1}, {"  \t7", 7},
                        {"1E3", 1000},   {"2e+2", 200},  {"00012.50", 12.5},
                        {"1e-400", 0.0}, {"0", 0}};
  for (const Case& c : cases) {
    pc.host.Type(std::string(c.line) + "\r");
    EXPECT_EQ(crt::ReadReal().Value(), c.value) << c.line;
  }
}

TEST_F(CrtTest, ReadRealRejectsEverythingElseWithError106) {
  const char* bad[] = {"1,5", ".5",    "5.",    "5x",    "e3",     "1e",   "1e+", "+",   "-",
                       "--1", "1.2.3", "1e5.0", "1e400", "-1e309", "0x10", "inf", "nan", "1e 5"};
  for (const char* line : bad) {
    AttachedMachine fresh;
    fresh.host.Type(std::string(line) + "\r");
    const sys::Termination t = ExpectTermination([] { (void)crt::ReadReal(); });
    EXPECT_EQ(t.exitCode, 106) << line;
    EXPECT_EQ(t.kind, sys::EndKind::kRuntimeError) << line;
  }
}

TEST_F(CrtTest, EmptyLinesOnlyMoveTheCursorAndTheNumberIsReadFromALaterLine) {
  crt::GotoXY(5, 3);
  crt::Write("T : ");
  pc.host.Type("\r   \r4.25 rest\r");
  EXPECT_EQ(crt::ReadReal().Value(), 4.25);
  EXPECT_EQ(Row(m(), 2), "    T :");
  EXPECT_EQ(Row(m(), 3), "");
  EXPECT_EQ(Row(m(), 4), "4.25 rest");
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 6);
}

TEST_F(CrtTest, LineEditingEchoesAndBackspaceRemoves) {
  pc.host.Type("12\b\b\b3x\b.5\r");
  EXPECT_EQ(crt::ReadReal().Value(), 3.5);
  EXPECT_EQ(Row(m(), 0), "3.5");
}

TEST_F(CrtTest, OnlyTheFirst64CharactersOfANumberCountAndLongLinesAreCut) {
  // 64 digits form the number; what follows on the line is discarded.
  std::string digits64(64, '1');
  pc.host.Type(digits64 + "999x\r");
  EXPECT_DOUBLE_EQ(crt::ReadReal().Value(), std::stod(digits64));
  // A line far longer than the input buffer is cut; nothing overflows.
  pc.host.Type(std::string(1000, '7') + "\r");
  EXPECT_DOUBLE_EQ(crt::ReadReal().Value(), std::stod(std::string(64, '7')));
}

TEST_F(CrtTest, ControlCodesTypedIntoALineSeparateLikeBlanks) {
  // Given lines holding control codes (Tab, Esc, Ctrl-C, line feed) around the number
  struct Case {
    const char* line;
    double value;
  };
  const Case cases[] = {{"7\tx", 7},
                        {"1\x1b"
                         "5",
                         1},
                        {"\x03\t 6", 6},
                        {"4\n1", 4},
                        {"\t\r\t2.5", 2.5}};
  for (const Case& c : cases) {
    pc.host.Type(std::string(c.line) + "\r");
    // When a number is read, then the codes up to 32 end the number's run or are skipped
    EXPECT_EQ(crt::ReadReal().Value(), c.value) << c.line;
  }
}

TEST_F(CrtTest, ATypedControlCodeTakesOneCellAndBackspaceRemovesIt) {
  // Given a Tab typed and taken back, and one typed between two digits
  pc.host.Type("1\t\b2\t3\r");
  // When the number is read, then the line held "12", Tab, "3"
  EXPECT_EQ(crt::ReadReal().Value(), 12.0);
  // and the echo shows every kept code as one character cell
  EXPECT_EQ(Row(m(), 0), "12\t3");
  EXPECT_EQ(crt::WhereY(), 2);
}

TEST_F(CrtTest, ExtendedKeysAreIgnoredInLineInput) {
  pc.host.keys = {pc::KeyStroke::Extended(72), pc::KeyStroke::Char('8'), pc::KeyStroke::Char(13)};
  EXPECT_EQ(crt::ReadReal().Value(), 8.0);
}

TEST_F(CrtTest, LineInputScrollsAtTheBottomRow) {
  crt::GotoXY(1, 25);
  crt::Write("last");
  pc.host.Type("\r1\r");
  EXPECT_EQ(crt::ReadReal().Value(), 1.0);
  EXPECT_EQ(Row(m(), 22), "last");
  EXPECT_EQ(Row(m(), 23), "1");
  EXPECT_EQ(crt::WhereY(), 25);
}

TEST_F(CrtTest, BackspaceAcrossAWrappedLineTakesBackWhatItShows) {
  // Given lines typed past the end of a row and taken back across the wrap
  struct Case {
    const char* name;
    int column;  // where the input starts, counted from 1
    int row;
    std::string typed;
    std::string read;
  };
  const std::string ones76(76, '1');
  const Case cases[] = {
      {"back onto the row above", 5, 3, ones76 + "5\b\b", std::string(75, '1')},
      {"and on again", 5, 3, ones76 + "\b\bab", std::string(74, '1') + "ab"},
      {"a whole row", 1, 3, std::string(80, '2') + "\b", std::string(79, '2')},
      {"on the scrolled bottom row", 1, 25, std::string(81, '3') + "\b\b", std::string(79, '3')},
  };
  for (const Case& c : cases) {
    crt::ClrScr();
    crt::GotoXY(c.column, c.row);
    pc.host.Type(c.typed);
    // When the line is read
    char line[crt::kLineCapacity + 1];
    int length = 0;
    pc.host.Type("\r");
    crt::ReadLine(line, length);
    // Then the line is what the screen shows from its start, nothing after it
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), c.read) << c.name;
    const int startRow = c.row - 1 - (c.row == 25 ? 1 : 0);  // the wrap scrolled the bottom row
    std::string shown;
    for (int y = startRow; y < startRow + 2; ++y) {
      for (int x = y == startRow ? c.column - 1 : 0; x < pc::TextScreen::kColumns; ++x) {
        shown += static_cast<char>(m().Text().At(x, y).ch);
      }
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.read) << c.name;
  }
}

}  // namespace
