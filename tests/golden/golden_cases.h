// The table of golden-picture cases (tests/golden/cases.txt): one row per case,
//
//   NAME  PROGRAM  EXIT  FINAL  KEYS
//
// separated by blanks, KEYS being the rest of the line (blanks included). EXIT is the exit
// status the run must end with, FINAL the name of its --final-snap file or "-" for none, KEYS
// the key script or "-" for none. Snapshots are named in the script as {snap:FILE} and FINAL
// by a plain file name ending in .png or .txt; the golden file of snapshot FILE is NAME-FILE.
// Blank lines and lines starting with # are ignored.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

struct Case {
  std::string name;
  std::string program;
  int exitCode = 0;
  std::string finalSnap;  // empty: none
  std::string keys;       // empty: none
};

// Calls `onSnap(first, length)` for the file name of every {snap:FILE} in `keys` and
// `onText(first, length)` for every other stretch, so that {{} (a literal brace) is never
// taken for a directive.
template <typename OnSnap, typename OnText>
void ScanScript(const std::string& keys, OnSnap&& onSnap, OnText&& onText) {
  std::size_t i = 0;
  while (i < keys.size()) {
    const std::size_t open = keys.find('{', i);
    if (open == std::string::npos) break;
    const std::size_t close = keys.find('}', open + 2);
    if (close == std::string::npos) break;
    const std::size_t nameStart = open + 1;
    if (keys.compare(nameStart, 5, "snap:") == 0) {
      onText(i, nameStart + 5 - i);
      onSnap(nameStart + 5, close - nameStart - 5);
      i = close;
    } else {
      onText(i, close + 1 - i);
      i = close + 1;
    }
  }
  onText(i, keys.size() - i);
}

inline bool ValidSnapshotName(const std::string& name) {
  if (name.size() < 5 || name.find('/') != std::string::npos) return false;
  const std::string extension = name.substr(name.size() - 4);
  return extension == ".png" || extension == ".txt";
}

// The snapshots of a case: those of the script in their order, then the final one.
inline std::vector<std::string> Snapshots(const Case& c) {
  std::vector<std::string> names;
  ScanScript(
      c.keys, [&](std::size_t at, std::size_t n) { names.push_back(c.keys.substr(at, n)); },
      [](std::size_t, std::size_t) {});
  if (!c.finalSnap.empty()) names.push_back(c.finalSnap);
  return names;
}

// `keys` with every snapshot file placed in `folder`.
inline std::string WithSnapshotFolder(const std::string& keys, const std::string& folder) {
  std::string out;
  ScanScript(
      keys, [&](std::size_t at, std::size_t n) { out += folder + "/" + keys.substr(at, n); },
      [&](std::size_t at, std::size_t n) { out += keys.substr(at, n); });
  return out;
}

inline std::string GoldenName(const Case& c, const std::string& snapshot) {
  return c.name + "-" + snapshot;
}

// Parses the table; false with `error` naming the line of the first malformed row.
inline bool ParseCases(const std::string& text, std::vector<Case>& cases, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    Case c;
    std::string exitText;
    if (!(fields >> c.name >> c.program >> exitText >> c.finalSnap)) return fail("too few fields");
    fields >> std::ws;
    std::getline(fields, c.keys);
    if (c.keys.empty()) return fail("no key script (\"-\" for none)");
    if (c.keys == "-") c.keys.clear();
    if (c.finalSnap == "-") c.finalSnap.clear();
    const auto plain = [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; };
    if (!std::all_of(c.name.begin(), c.name.end(), plain)) return fail("bad case name");
    if (exitText.empty() || exitText.size() > 3 ||
        !std::all_of(exitText.begin(), exitText.end(),
                     [](unsigned char ch) { return std::isdigit(ch); })) {
      return fail("bad exit status");
    }
    c.exitCode = std::stoi(exitText);
    const std::vector<std::string> snaps = Snapshots(c);
    for (std::size_t i = 0; i < snaps.size(); ++i) {
      if (!ValidSnapshotName(snaps[i])) return fail("bad snapshot name \"" + snaps[i] + "\"");
      if (std::find(snaps.begin(), snaps.begin() + static_cast<std::ptrdiff_t>(i), snaps[i]) !=
          snaps.begin() + static_cast<std::ptrdiff_t>(i)) {
        return fail("snapshot \"" + snaps[i] + "\" named twice");
      }
    }
    for (const Case& other : cases) {
      if (other.name == c.name) return fail("case " + c.name + " named twice");
    }
    cases.push_back(std::move(c));
  }
  return true;
}

}  // namespace golden
