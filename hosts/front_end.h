// A front end: a host that also sees the program start and end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "pc/host.h"
#include "platform/runtime.h"

namespace hosts {

struct Options {
  bool help = false;
  bool headless = false;
  bool terminal = false;
  bool fullscreen = false;
  int scale = 0;  // 0: chosen to fit the desktop
  bool haveKeys = false;
  std::string keys;       // the key script (from --keys or the file of --keys-file)
  std::string finalSnap;  // --final-snap FILE
};

class FrontEnd : public pc::Host {
 public:
  // Before the program's first statement.
  virtual void Begin(pc::Machine& /*machine*/) {}
  // After the program has ended, by returning (`end` is null) or by a termination, with
  // `exitCode`. The final snapshot is already written. A window keeps showing the screen here.
  virtual void End(pc::Machine& /*machine*/, const sys::Termination* /*end*/, int /*exitCode*/) {}
};

// The largest key script file that --keys-file takes.
inline constexpr std::size_t kMaxKeyScriptFileBytes = 16u << 20;

// Parses the host options; false with `error` set for a malformed option or key script.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string UsageText(const std::string& program);

}  // namespace hosts
