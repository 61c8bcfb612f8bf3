// What the documents say about a loop model, against its table: the README's row in "Keys and
// defaults of the simulators", the function keys and the defaults of its manual page, and its
// legend on the web page. Each part is rendered from the table as the document writes it and
// cut out of the document's source, so that a test compares the two texts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "workbench/model_table.h"

namespace model_testing {

// The content of `relative` in the source tree; empty when it cannot be read.
inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(PC_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// `text` between the first `begin` and the next `end` after it, both left out; empty when
// either is missing.
inline std::string Between(std::string_view text, std::string_view begin, std::string_view end) {
  const std::size_t from = text.find(begin);
  if (from == std::string_view::npos) return {};
  const std::size_t start = from + begin.size();
  const std::size_t to = text.find(end, start);
  if (to == std::string_view::npos) return {};
  return std::string(text.substr(start, to - start));
}

// The README's row of the program: "| `gain_loop` | F1 / F2: halve / double ... | ... |".
inline std::string ExpectedReadmeRow(const ModelTable& table) {
  std::string keys;
  std::string defaults;
  for (const ModelParameterRow& row : table.rows) {
    if (row.downKey != 0) {
      keys += (keys.empty() ? "" : "; ") + FunctionKeyPair(row) + ": " + std::string(row.keyHelp);
    }
    defaults +=
        (defaults.empty() ? "" : ", ") + std::string(row.name) + " " + InitialValueText(row);
  }
  return "| `" + std::string(table.program) + "` | " + keys + " | " + defaults + " |";
}

// The program's row in the README's section "Keys and defaults of the simulators".
inline std::string ReadmeRow(std::string_view readme, std::string_view program) {
  const std::string section = Between(readme, "### Keys and defaults of the simulators\n", "\n#");
  const std::string start = "| `" + std::string(program) + "` |";
  std::istringstream lines(section);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with(start)) return line;
  }
  return {};
}

// `text` as a line of roff: minus signs and backslashes escaped, "<=" as the sign.
inline std::string Roff(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-') {
      out += "\\-";
    } else if (text[i] == '\\') {
      out += "\\e";
    } else if (text.substr(i, 2) == "<=") {
      out += "\\(<=";
      ++i;
    } else {
      out += text[i];
    }
  }
  // A line that starts with a control character would be read as a request.
  if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
  return out;
}

// The manual page's entries of the function keys: ".TP", the keys in bold, their help.
inline std::string ExpectedManKeys(const ModelTable& table) {
  std::string entries;
  for (const ModelParameterRow& row : table.rows) {
    if (row.downKey != 0) {
      entries += ".TP\n.B " + FunctionKeyPair(row) + "\n" + Roff(row.keyHelp) + "\n";
    }
  }
  return entries;
}

// The entries of the manual page's section MODEL DEFAULTS: the name in bold, the value.
inline std::string ExpectedManDefaults(const ModelTable& table) {
  std::string entries;
  for (const ModelParameterRow& row : table.rows) {
    entries += ".TP\n.B " + std::string(row.name) + "\n" + Roff(InitialValueText(row)) + "\n";
  }
  return entries;
}

// The function keys of a simulator's page: after the keys every simulator shares, before the
// keys that end the program.
inline std::string ManKeys(std::string_view page) {
  return Between(page, "@PC_MAN_SIMULATOR@", ".TP\n.B e, E, Ctrl\\-C\n");
}

inline std::string ManDefaults(std::string_view page) {
  return Between(page, ".SH MODEL DEFAULTS\nThe parameters as the program starts:\n",
                 "@PC_MAN_OPTIONS@");
}

// `text` as HTML: the characters that would start markup escaped.
inline std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// The web page's legend of the function keys: "<kbd>F1</kbd> / <kbd>F2</kbd> halve / double
// ForwardGain; ... ." (the page puts the keys every simulator shares before it).
inline std::string ExpectedLegend(const ModelTable& table) {
  std::string legend;
  for (const ModelParameterRow& row : table.rows) {
    if (row.downKey == 0) continue;
    const std::string pair = FunctionKeyPair(row);
    const std::size_t slash = pair.find(" / ");
    legend +=
        (legend.empty() ? "" : "; ") +
        ("<kbd>" + pair.substr(0, slash) + "</kbd> / <kbd>" + pair.substr(slash + 3) + "</kbd> ") +
        Html(row.keyHelp);
  }
  return legend + ".";
}

// The program's entry of the page's LEGENDS: the string literals after "NAME:", joined by +,
// with their escapes (\" \\ \' \uXXXX of a character below 128) undone. Empty when there is
// none or its literals cannot be read.
inline std::string PageLegend(std::string_view page, std::string_view program) {
  const std::string legends = Between(page, "const LEGENDS = {", "\n};");
  const std::string key = "\n  " + std::string(program) + ": ";
  std::size_t at = legends.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  std::string text;
  while (true) {
    while (at < legends.size() && (legends[at] == ' ' || legends[at] == '\n')) ++at;
    if (at >= legends.size() || legends[at] != '"') return {};
    for (++at; at < legends.size() && legends[at] != '"'; ++at) {
      if (legends[at] != '\\') {
        text += legends[at];
        continue;
      }
      if (++at >= legends.size()) return {};
      if (legends[at] == 'u') {
        const unsigned long code = std::stoul(legends.substr(at + 1, 4), nullptr, 16);
        if (code >= 128) return {};
        text += static_cast<char>(code);
        at += 4;
      } else {
        text += legends[at];
      }
    }
    ++at;
    while (at < legends.size() && (legends[at] == ' ' || legends[at] == '\n')) ++at;
    if (at >= legends.size() || legends[at] != '+') return text;
    ++at;
  }
}

// Every document of the program says what `table` says.
inline void ExpectDocumentsAgree(const ModelTable& table) {
  const std::string program(table.program);
  const std::string readme = SourceFile("README.md");
  ASSERT_FALSE(readme.empty()) << "README.md cannot be read";
  EXPECT_EQ(ReadmeRow(readme, program), ExpectedReadmeRow(table)) << "README.md";
  const std::string page = SourceFile("packaging/man/" + program + ".6.in");
  ASSERT_FALSE(page.empty()) << program << ".6.in cannot be read";
  EXPECT_EQ(ManKeys(page), ExpectedManKeys(table)) << program << ".6.in, the function keys";
  EXPECT_EQ(ManDefaults(page), ExpectedManDefaults(table)) << program << ".6.in, MODEL DEFAULTS";
  const std::string html = SourceFile("web/index.html");
  ASSERT_FALSE(html.empty()) << "web/index.html cannot be read";
  EXPECT_EQ(PageLegend(html, program), ExpectedLegend(table)) << "web/index.html, LEGENDS";
}

}  // namespace model_testing
