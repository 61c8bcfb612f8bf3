// The host options every program takes, and the texts of --help and --version.
#pragma once

#include <cstddef>
#include <span>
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
  bool keysFromFile = false;  // `keys` is the content of a --keys-file (see ParseKeyFile)
  std::string keys;           // the key script of --keys, or the file of --keys-file
  std::string finalSnap;      // --final-snap FILE
  std::string exportPath;     // --export FILE.csv (the simulators only)
  std::string recordPath;     // --record FILE
  std::string capturePath;    // --capture FILE.gif
  std::string reportPath;     // --report FILE.html
};

// The largest key script file that --keys-file takes.
inline constexpr std::size_t kMaxKeyScriptFileBytes = 16u << 20;

// One host option: how it is written, what --help says of it and what it sets. The table of
// them makes ParseOptions and --help, and the tests check the README and the manual page
// against it.
struct OptionRow {
  std::string_view name{};      // "--keys"
  std::string_view alias{};     // another spelling ("-h"), or empty
  std::string_view argument{};  // the value's placeholder ("SCRIPT"), empty for a flag
  std::string_view help{};      // its --help line after the option
  // Options that count as one when given twice, named in the refusal ("the key script"); empty
  // for an option on its own.
  std::string_view group{};
  bool Options::*flag = nullptr;  // a flag's field in Options
  // A valued option: checks `value` and puts it into `options`; false with `error` set.
  bool (*take)(const std::string& value, Options& options, std::string& error) = nullptr;
};
// The host options in the order --help lists them.
std::span<const OptionRow> HostOptions();
// "--keys SCRIPT", "--help, -h": the option as --help, the README and the manual page write it.
std::string OptionSynopsis(const OptionRow& row);

// Parses the host options; false with `error` set for a malformed option or key script.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string UsageText(const std::string& program);
// "PROGRAM (pcloops) VERSION" and a line end.
std::string VersionText(const std::string& program);
// The key script of a --keys-file: every line end (LF or CR LF) but a final one types Enter,
// so that a file holds one answer per line.
std::string KeyFileScript(std::string_view content);

}  // namespace hosts
