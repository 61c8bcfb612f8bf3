// The host options every program takes, and the texts of --help and --version.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool terminal = false;
  bool fullscreen = false;
  int scale = 0;          // 0: chosen to fit the desktop
  bool aspect43 = false;  // --aspect 4:3: every screen at 4:3, as on the PC's monitor
  bool haveKeys = false;
  std::string keys;         // the key script (from --keys or the file of --keys-file)
  std::string finalSnap;    // --final-snap FILE
  std::string exportPath;   // --export FILE.csv (the simulators only)
  std::string recordPath;   // --record FILE
  std::string capturePath;  // --capture FILE.gif
};

// The largest key script file that --keys-file takes.
inline constexpr std::size_t kMaxKeyScriptFileBytes = 16u << 20;

// Parses the host options; false with `error` set for a malformed option or key script.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string UsageText(const std::string& program);
// "PROGRAM (pcloops) VERSION" and a line end.
std::string VersionText(const std::string& program);
// The key script of a --keys-file: every line end (LF or CR LF) but a final one types Enter,
// so that a file holds one answer per line.
std::string KeyFileScript(std::string_view content);

}  // namespace hosts
