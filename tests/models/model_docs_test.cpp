// The check of the documents against a model's table: the texts it renders from a table, the
// parts it cuts out of the README, a manual page and the web page, and that a document which
// differs in one fact no longer agrees.
#include "tests/models/model_docs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/crt.h"

namespace {

using namespace model_testing;

Real gain;
Real delay;

// A small model: a gain with a unit-less default and a time with a unit, a note and a help
// text that roff and HTML write differently.
constexpr ModelParameterRow kRows[] = {
    {.name = "Gain",
     .initial = 0.8,
     .downKey = crt::kF1,
     .upKey = crt::kF2,
     .keyHelp = "halve / double Gain",
     .get = [] { return gain; },
     .set = [](Real value) { gain = value; },
     .down = Halve,
     .up = Double},
    {.name = "Tt",
     .unit = "s",
     .initial = -0.5,
     .note = "(a note)",
     .downKey = crt::kF9,
     .upKey = crt::kF10,
     .keyHelp = "halve / double Tt (doubling only while Tt <= 50 T)",
     .get = [] { return delay; },
     .set = [](Real value) { delay = value; },
     .down = Halve,
     .up = Double},
    {.name = "Limit", .initial = 10.0},
};
constexpr ModelTable kTable{"demo_loop", kRows};

const std::string kReadme =
    "## Other\n"
    "| `demo_loop` | not this one | |\n"
    "### Keys and defaults of the simulators\n"
    "\n"
    "| program | function keys | defaults |\n"
    "|---|---|---|\n"
    "| `demo_loop` | F1 / F2: halve / double Gain; F9 / F10: halve / double Tt (doubling only "
    "while Tt <= 50 T) | Gain 0.8, Tt -0.5 s (a note), Limit 10 |\n"
    "\n"
    "### Examples\n";

const std::string kManPage =
    ".SH KEYS\n"
    "@PC_MAN_SIMULATOR@.TP\n"
    ".B F1 / F2\n"
    "halve / double Gain\n"
    ".TP\n"
    ".B F9 / F10\n"
    "halve / double Tt (doubling only while Tt \\(<= 50 T)\n"
    ".TP\n"
    ".B e, E, Ctrl\\-C\n"
    "end the program\n"
    ".SH MODEL DEFAULTS\n"
    "The parameters as the program starts:\n"
    ".TP\n"
    ".B Gain\n"
    "0.8\n"
    ".TP\n"
    ".B Tt\n"
    "\\-0.5 s (a note)\n"
    ".TP\n"
    ".B Limit\n"
    "10\n"
    "@PC_MAN_OPTIONS@.SH EXAMPLES\n";

const std::string kPage =
    "const LEGENDS = {\n"
    "  other_loop: \"<kbd>F1</kbd> something else.\",\n"
    "  demo_loop: \"<kbd>F1</kbd> / <kbd>F2</kbd> halve / double Gain; <kbd>F9</kbd> / \" +\n"
    "      \"<kbd>F10</kbd> halve \\u002f double Tt (doubling only while Tt &lt;= 50 T).\",\n"
    "  vga_boxes: \"Any key ends the animation.\",\n"
    "};\n";

TEST(ModelDocuments, RenderTheTableAsEachDocumentWritesIt) {
  // Given the table, when its parts are rendered, then each is the document's form of it
  EXPECT_EQ(ExpectedReadmeRow(kTable),
            "| `demo_loop` | F1 / F2: halve / double Gain; F9 / F10: halve / double Tt (doubling "
            "only while Tt <= 50 T) | Gain 0.8, Tt -0.5 s (a note), Limit 10 |");
  EXPECT_EQ(ExpectedManKeys(kTable),
            ".TP\n.B F1 / F2\nhalve / double Gain\n"
            ".TP\n.B F9 / F10\nhalve / double Tt (doubling only while Tt \\(<= 50 T)\n");
  EXPECT_EQ(ExpectedManDefaults(kTable),
            ".TP\n.B Gain\n0.8\n.TP\n.B Tt\n\\-0.5 s (a note)\n.TP\n.B Limit\n10\n");
  EXPECT_EQ(ExpectedLegend(kTable),
            "<kbd>F1</kbd> / <kbd>F2</kbd> halve / double Gain; <kbd>F9</kbd> / <kbd>F10</kbd> "
            "halve / double Tt (doubling only while Tt &lt;= 50 T).");
}

TEST(ModelDocuments, CutTheModelsPartsOutOfDocumentsThatAgree) {
  // Given documents that say what the table says, when the model's parts are cut out of them,
  // then each equals its rendering (the README's row from its section only, the legend's
  // literals joined and unescaped)
  EXPECT_EQ(ReadmeRow(kReadme, "demo_loop"), ExpectedReadmeRow(kTable));
  EXPECT_EQ(ManKeys(kManPage), ExpectedManKeys(kTable));
  EXPECT_EQ(ManDefaults(kManPage), ExpectedManDefaults(kTable));
  EXPECT_EQ(PageLegend(kPage, "demo_loop"), ExpectedLegend(kTable));
}

TEST(ModelDocuments, RoffEscapesWhatWouldBeReadAsRequestsOrEscapes) {
  EXPECT_EQ(Roff("a-b <= c\\d"), "a\\-b \\(<= c\\ed");
  EXPECT_EQ(Roff(".5 or 'x'"), "\\&.5 or 'x'");
}

// One fact changed in one document.
struct ChangeCase {
  std::string name;
  const std::string* document;
  std::string from;
  std::string to;
};

class ModelDocumentsChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ModelDocumentsChangeTest, NoLongerAgree) {
  // Given an agreeing document with one fact changed
  std::string changed = *GetParam().document;
  const std::size_t at = changed.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, GetParam().from.size(), GetParam().to);
  // When its part is cut out and compared, then it differs from the rendering
  if (GetParam().document == &kReadme) {
    EXPECT_NE(ReadmeRow(changed, "demo_loop"), ExpectedReadmeRow(kTable));
  } else if (GetParam().document == &kManPage) {
    EXPECT_NE(ManKeys(changed) + ManDefaults(changed),
              ExpectedManKeys(kTable) + ExpectedManDefaults(kTable));
  } else {
    EXPECT_NE(PageLegend(changed, "demo_loop"), ExpectedLegend(kTable));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ModelDocumentsChangeTest,
    ::testing::Values(ChangeCase{"ReadmeDefault", &kReadme, "Gain 0.8", "Gain 1"},
                      ChangeCase{"ReadmeUnit", &kReadme, "-0.5 s", "-0.5"},
                      ChangeCase{"ReadmeKeys", &kReadme, "F9 / F10", "F7 / F8"},
                      ChangeCase{"ReadmeRowMissing", &kReadme, "| `demo_loop` | F1", "| F1"},
                      ChangeCase{"ManKey", &kManPage, ".B F1 / F2", ".B F3 / F4"},
                      ChangeCase{"ManHelp", &kManPage, "halve / double Gain", "double Gain"},
                      ChangeCase{"ManDefault", &kManPage, "\\-0.5 s", "\\-0.25 s"},
                      ChangeCase{"ManParameterMissing", &kManPage, ".TP\n.B Limit\n10\n", ""},
                      ChangeCase{"LegendKey", &kPage, "<kbd>F10</kbd>", "<kbd>F8</kbd>"},
                      ChangeCase{"LegendHelp", &kPage, "halve / double Gain", "Gain"},
                      ChangeCase{"LegendMissing", &kPage, "  demo_loop:", "  dem_loop:"}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return p.param.name; });

}  // namespace
