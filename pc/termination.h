// How a program's run ends other than by returning: the exception that unwinds to the host's
// entry point. The platform libraries throw it for runtime errors and halts, a host to end the
// session; only the entry point catches it.
#pragma once

#include <string>

namespace pc {

enum class EndKind {
  kRuntimeError,  // arithmetic or input fault: "Runtime error N at SSSS:OOOO."
  kHalt,          // the program stopped itself with an exit code and an optional message
  kSessionEnd,    // the host ended the session (key script used up, window closed)
};

// Thrown to end the program; only the host's entry point catches it. Programs never do.
struct Termination {
  EndKind kind;
  int exitCode;
  std::string consoleMessage;  // written to the console and standard error; may be empty
  std::string hostNote;        // written to standard error only; may be empty
};

}  // namespace pc
