// The documents of the host options against their table: the options of the README's table
// under "Host options" and the entries of the manual pages' OPTIONS (packaging/man/options.part)
// are those of HostOptions, in its order and written as --help writes them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/options.h"

namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(PC_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The options of the table, as --help writes them.
std::vector<std::string> TableOptions() {
  std::vector<std::string> options;
  for (const hosts::OptionRow& row : hosts::HostOptions()) {
    options.push_back(hosts::OptionSynopsis(row));
  }
  return options;
}

// The first cells of the table under "## Host options", backticks left out: "--keys SCRIPT".
std::vector<std::string> ReadmeOptions(std::string_view readme) {
  std::vector<std::string> options;
  constexpr std::string_view kHeading = "\n## Host options\n";
  const std::size_t section = readme.find(kHeading);
  if (section == std::string_view::npos) return options;
  bool inTable = false;
  for (const std::string& line : Lines(readme.substr(section + kHeading.size()))) {
    if (line.starts_with("| option |")) {
      inTable = true;
    } else if (inTable && line.starts_with("|---")) {
      continue;
    } else if (inTable && line.starts_with("| ")) {
      std::string cell = line.substr(2, line.find(" |", 2) - 2);
      std::erase(cell, '`');
      options.push_back(cell);
    } else if (inTable || line.starts_with("#")) {
      break;
    }
  }
  return options;
}

// The text a font request of roff shows: its arguments, quoted ones unquoted, joined by blanks
// (.B) or, where the fonts alternate (.BI, .BR), without; "\-" as "-".
std::string RoffRequestText(std::string_view line) {
  const bool alternating = line.size() > 2 && line[2] != ' ';
  std::string text;
  std::size_t at = line.find(' ');
  while (at != std::string_view::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    if (!alternating && !text.empty()) text += ' ';
    std::size_t end = 0;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      if (end == std::string_view::npos) end = line.size();
      text += line.substr(at + 1, end - at - 1);
      ++end;
    } else {
      end = line.find(' ', at);
      if (end == std::string_view::npos) end = line.size();
      text += line.substr(at, end - at);
    }
    at = end;
  }
  for (std::size_t dash = text.find("\\-"); dash != std::string::npos; dash = text.find("\\-")) {
    text.replace(dash, 2, "-");
  }
  return text;
}

// The tags of the entries (.TP, then a font request) of section OPTIONS.
std::vector<std::string> ManOptions(std::string_view part) {
  std::vector<std::string> options;
  bool inSection = false;
  bool afterTp = false;
  for (const std::string& line : Lines(part)) {
    if (line.starts_with(".SH")) {
      if (inSection) break;
      inSection = line == ".SH OPTIONS";
    } else if (inSection && afterTp && line.starts_with(".B")) {
      options.push_back(RoffRequestText(line));
    }
    afterTp = line == ".TP";
  }
  return options;
}

TEST(OptionDocuments, TheReadmeListsTheOptionsOfTheTable) {
  // Given the README, when the options of its table are read, then they are the table's
  const std::string readme = SourceFile("README.md");
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(ReadmeOptions(readme), TableOptions());
}

TEST(OptionDocuments, TheManualPagesListTheOptionsOfTheTable) {
  // Given the part every manual page takes, when its options are read, then they are the table's
  const std::string part = SourceFile("packaging/man/options.part");
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(ManOptions(part), TableOptions());
}

TEST(OptionDocuments, HelpListsEveryOptionOfTheTableWithItsText) {
  // Given the usage text, then every option of the table stands at the start of a line, its
  // help after it
  const std::string usage = hosts::UsageText("program");
  for (const hosts::OptionRow& row : hosts::HostOptions()) {
    const std::string start = "\n  " + hosts::OptionSynopsis(row) + " ";
    const std::size_t at = usage.find(start);
    ASSERT_NE(at, std::string::npos) << row.name;
    const std::size_t end = usage.find('\n', at + 1);
    EXPECT_TRUE(std::string_view(usage).substr(at, end - at).ends_with(row.help)) << row.name;
  }
}

TEST(OptionDocuments, ReadTheOptionsAsTheDocumentsWriteThem) {
  // Given a README table and a manual page section with an option missing, renamed or added
  const std::string readme =
      "# Title\n\n## Host options\n\n| option | effect |\n|---|---|\n"
      "| `--keys SCRIPT` | the key script |\n| `--help`, `-h` | the options |\n\n"
      "| other | table |\n";
  const std::string part =
      ".SH OPTIONS\n.TP\n.BI \\-\\-keys \" SCRIPT\"\n.TP\n.BI \\-\\-export \" FILE\" .csv\n"
      ".PP\n.B \\-\\-ignored\n.TP\n.B \\-\\-aspect 4:3\n.TP\n.BR \\-\\-help \", \" \\-h\n.SH "
      "WINDOW\n.TP\n.B Alt+Enter\n";
  // When their options are read, then each is as --help writes it, the other tables and
  // sections left out
  EXPECT_EQ(ReadmeOptions(readme), (std::vector<std::string>{"--keys SCRIPT", "--help, -h"}));
  EXPECT_EQ(ManOptions(part), (std::vector<std::string>{"--keys SCRIPT", "--export FILE.csv",
                                                        "--aspect 4:3", "--help, -h"}));
}

}  // namespace
