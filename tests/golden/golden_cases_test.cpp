// The golden case table: its rows, the snapshots a script names, and where they are written.
#include "tests/golden/golden_cases.h"

#include <gtest/gtest.h>

namespace {

TEST(GoldenCases, ARowGivesItsFieldsAndTheKeysKeepTheirBlanks) {
  // Given a table with a comment, a blank line and two rows
  std::vector<golden::Case> cases;
  std::string error;
  ASSERT_TRUE(
      golden::ParseCases("# comment\n\n"
                         "first  gain_loop  207  end.png  1{Enter} 2{snap:a.png}\n"
                         "second vehicles   0    -        -\n",
                         cases, error))
      << error;
  // Then both rows are read, "-" standing for none
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].name, "first");
  EXPECT_EQ(cases[0].program, "gain_loop");
  EXPECT_EQ(cases[0].exitCode, 207);
  EXPECT_EQ(cases[0].finalSnap, "end.png");
  EXPECT_EQ(cases[0].keys, "1{Enter} 2{snap:a.png}");
  EXPECT_EQ(cases[1].finalSnap, "");
  EXPECT_EQ(cases[1].keys, "");
  // And the snapshots are those of the script, then the final one
  EXPECT_EQ(golden::Snapshots(cases[0]), (std::vector<std::string>{"a.png", "end.png"}));
  EXPECT_EQ(golden::GoldenName(cases[0], "a.png"), "first-a.png");
}

TEST(GoldenCases, SnapshotsMoveIntoTheFolderButALiteralBraceStays) {
  // Given a script with a literal brace, a hold, and two snapshots
  const std::string keys = "x{{}snap:no.png}{frames:2}{snap:one.png}y{snap:two.txt}";
  // Then only the real snapshot directives are found and placed in the folder
  golden::Case c{"c", "p", 0, "", keys};
  EXPECT_EQ(golden::Snapshots(c), (std::vector<std::string>{"one.png", "two.txt"}));
  EXPECT_EQ(golden::WithSnapshotFolder(keys, "/d"),
            "x{{}snap:no.png}{frames:2}{snap:/d/one.png}y{snap:/d/two.txt}");
}

TEST(GoldenCases, MalformedRowsAreRefusedWithTheirLine) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"a gain_loop 0 -\n", "line 1: no key script (\"-\" for none)"},
      {"a gain_loop\n", "line 1: too few fields"},
      {"a-b gain_loop 0 - x\n", "line 1: bad case name"},
      {"a gain_loop x - x\n", "line 1: bad exit status"},
      {"a gain_loop 0 end.bmp x\n", "line 1: bad snapshot name \"end.bmp\""},
      {"a gain_loop 0 - {snap:../x.png}\n", "line 1: bad snapshot name \"../x.png\""},
      {"a gain_loop 0 s.png {snap:s.png}\n", "line 1: snapshot \"s.png\" named twice"},
      {"a gain_loop 0 - x\n# c\na vehicles 0 - y\n", "line 3: case a named twice"},
  };
  for (const Row& row : rows) {
    std::vector<golden::Case> cases;
    std::string error;
    EXPECT_FALSE(golden::ParseCases(row.text, cases, error)) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
}

}  // namespace
