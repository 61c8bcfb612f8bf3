// The golden-picture check: runs one row of the case table headless and compares every
// snapshot it names with its golden file NAME-SNAPSHOT in the golden folder: a picture by its
// decoded pixels (so that a file deflated otherwise, as another libpng or zlib writes it, is
// the same picture), a text byte for byte.
//
//   golden_check CASES GOLDEN_DIR BIN_DIR WORK_DIR CASE
//
// On a mismatch the snapshot is kept as WORK_DIR/NAME-SNAPSHOT.actual.EXT and, for a picture,
// WORK_DIR/NAME-SNAPSHOT.diff.png shows the golden picture dimmed with every differing pixel
// in red. PC_REBASELINE in the environment writes golden files instead of failing: "1" those
// that differ or are missing, "missing" only those that are missing. A golden file that still
// shows the same picture is never rewritten.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/frame.h"
#include "tests/golden/golden_cases.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

// The golden picture dimmed to grey, every pixel that differs (or lies outside one of the two
// pictures) in red.
pc::Frame DiffPicture(const pc::Frame& golden, const pc::Frame& actual) {
  pc::Frame diff;
  diff.Resize(std::max(golden.width, actual.width), std::max(golden.height, actual.height));
  for (int y = 0; y < diff.height; ++y) {
    for (int x = 0; x < diff.width; ++x) {
      const bool inGolden = x < golden.width && y < golden.height;
      const bool inActual = x < actual.width && y < actual.height;
      pc::Rgb& out = diff.pixels[static_cast<std::size_t>(y) * diff.width + x];
      if (inGolden && inActual && golden.At(x, y) == actual.At(x, y)) {
        const pc::Rgb c = golden.At(x, y);
        const unsigned grey = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 9;
        out = pc::MakeRgb(grey, grey, grey);
      } else {
        out = pc::MakeRgb(255, 0, 0);
      }
    }
  }
  return diff;
}

// The first line where two texts differ, for the message.
std::string FirstDifferingLine(const std::string& golden, const std::string& actual) {
  std::size_t line = 1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t endGolden = golden.find('\n', start);
    const std::size_t endActual = actual.find('\n', start);
    const std::string a = golden.substr(start, endGolden - start);
    const std::string b = actual.substr(start, endActual - start);
    if (a != b || endGolden != endActual) {
      return "line " + std::to_string(line) + ": golden \"" + a + "\", actual \"" + b + "\"";
    }
    if (endGolden == std::string::npos) return "lengths differ";
    start = endGolden + 1;
    ++line;
  }
}

bool CopyFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  return !error;
}

enum class Rebaseline { Off, Missing, All };

bool SamePicture(const pc::Frame& a, const pc::Frame& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Whether a snapshot equals its golden file: a picture by its pixels, a text by its bytes.
bool SameSnapshot(const fs::path& produced, const fs::path& golden) {
  if (golden.extension() == ".png") {
    pc::Frame goldenFrame;
    pc::Frame actualFrame;
    return testing_support::ReadPng(golden.string(), goldenFrame) &&
           testing_support::ReadPng(produced.string(), actualFrame) &&
           SamePicture(goldenFrame, actualFrame);
  }
  return ReadFile(golden.string()) == ReadFile(produced.string());
}

// Compares one snapshot with its golden file; false (with the reason on standard error) when
// they differ.
bool CheckSnapshot(const fs::path& produced, const fs::path& golden, const fs::path& workDir,
                   Rebaseline rebaseline) {
  const std::string goldenName = golden.filename().string();
  if (!fs::exists(produced)) {
    std::fprintf(stderr, "%s: the program wrote no snapshot\n", goldenName.c_str());
    return false;
  }
  const bool haveGolden = fs::exists(golden);
  if (haveGolden && SameSnapshot(produced, golden)) return true;
  if (rebaseline == Rebaseline::All || (rebaseline == Rebaseline::Missing && !haveGolden)) {
    if (!CopyFile(produced, golden)) {
      std::fprintf(stderr, "%s: cannot write the golden file\n", goldenName.c_str());
      return false;
    }
    std::printf("%s: %s\n", goldenName.c_str(), haveGolden ? "rewritten" : "written");
    return true;
  }
  if (!haveGolden) {
    std::fprintf(stderr, "%s: no golden file (PC_REBASELINE=missing ctest -R golden writes it)\n",
                 goldenName.c_str());
    return false;
  }
  const std::string extension = golden.extension().string();
  const fs::path stem = workDir / golden.stem();
  const fs::path actualPath = fs::path(stem.string() + ".actual" + extension);
  CopyFile(produced, actualPath);
  if (extension == ".png") {
    pc::Frame goldenFrame;
    pc::Frame actualFrame;
    if (!testing_support::ReadPng(golden.string(), goldenFrame) ||
        !testing_support::ReadPng(produced.string(), actualFrame)) {
      std::fprintf(stderr, "%s: differs, and a picture cannot be read\n", goldenName.c_str());
      return false;
    }
    const pc::Frame diff = DiffPicture(goldenFrame, actualFrame);
    std::size_t differing = 0;
    for (pc::Rgb c : diff.pixels) differing += c == pc::MakeRgb(255, 0, 0) ? 1 : 0;
    const fs::path diffPath = fs::path(stem.string() + ".diff.png");
    testing_support::WritePng(diffPath.string(), diff);
    std::fprintf(stderr, "%s: %zu pixels differ (golden %dx%d, actual %dx%d)\n  %s\n  %s\n",
                 goldenName.c_str(), differing, goldenFrame.width, goldenFrame.height,
                 actualFrame.width, actualFrame.height, actualPath.c_str(), diffPath.c_str());
  } else {
    std::fprintf(stderr, "%s: differs at %s\n  %s\n", goldenName.c_str(),
                 FirstDifferingLine(ReadFile(golden.string()), ReadFile(produced.string())).c_str(),
                 actualPath.c_str());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: golden_check CASES GOLDEN_DIR BIN_DIR WORK_DIR CASE\n", stderr);
    return 2;
  }
  const fs::path goldenDir = argv[2];
  const fs::path binDir = argv[3];
  const fs::path workDir = fs::path(argv[4]) / argv[5];
  std::vector<golden::Case> cases;
  std::string error;
  if (!golden::ParseCases(ReadFile(argv[1]), cases, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 2;
  }
  const golden::Case* found = nullptr;
  for (const golden::Case& c : cases) {
    if (c.name == argv[5]) found = &c;
  }
  if (!found) {
    std::fprintf(stderr, "%s: no case %s\n", argv[1], argv[5]);
    return 2;
  }
  const golden::Case& c = *found;
  const char* setting = std::getenv("PC_REBASELINE");
  const std::string rebaselineSetting = setting ? setting : "";
  Rebaseline rebaseline = Rebaseline::Off;
  if (rebaselineSetting == "1") {
    rebaseline = Rebaseline::All;
  } else if (rebaselineSetting == "missing") {
    rebaseline = Rebaseline::Missing;
  } else if (!rebaselineSetting.empty()) {
    std::fprintf(stderr, "PC_REBASELINE=%s: neither 1 nor missing\n", rebaselineSetting.c_str());
    return 2;
  }

  std::filesystem::remove_all(workDir);
  std::filesystem::create_directories(workDir);
  std::vector<std::string> args{"--headless"};
  if (!c.keys.empty()) {
    args.push_back("--keys");
    args.push_back(golden::WithSnapshotFolder(c.keys, workDir.string()));
  }
  if (!c.finalSnap.empty()) {
    args.push_back("--final-snap");
    args.push_back((workDir / c.finalSnap).string());
  }
  const testing_support::ProcessResult run =
      testing_support::RunProcess((binDir / c.program).string(), args);
  bool ok = true;
  if (run.exitCode != c.exitCode) {
    std::fprintf(stderr, "%s: exit status %d, the table says %d\n%s", c.name.c_str(), run.exitCode,
                 c.exitCode, run.err.c_str());
    ok = false;
  }
  for (const std::string& snap : golden::Snapshots(c)) {
    ok = CheckSnapshot(workDir / snap, goldenDir / golden::GoldenName(c, snap), workDir,
                       rebaseline) &&
         ok;
  }
  return ok ? 0 : 1;
}
