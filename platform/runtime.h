// The platform's state for one run of a program: the emulated PC it acts on and everything the
// libraries remember between calls (the console's attribute and pending scan code, the
// graphics library's driver and settings, the DOS buffers, the port trace, the host's service
// countdown, the host's run log). The host's entry point creates one beside the machine and
// attaches it before the program starts; a test makes a fresh one. Programs never see it.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "pc/run_log.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/ports.h"

namespace platform {

// Units of work between two services of the host (service.h).
inline constexpr std::int32_t kServiceWork = 1024;

class Runtime {
 public:
  explicit Runtime(pc::Machine& machine) : machine_(&machine) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  pc::Machine& GetMachine() const { return *machine_; }

  crt::internal::Console console;
  graph::internal::Graphics graphics;
  dos::internal::Buffers dosBuffers;
  std::vector<ports::TraceEvent>* portTrace = nullptr;  // while set, every access is appended
  // Input Status 1 as last read cannot change before this moment (the next retrace edge).
  pc::Nanos statusSteadyUntil = 0;
  std::int32_t serviceCountdown = kServiceWork;  // work left before the next service
  pc::RunLog* runLog = nullptr;                  // the host's record of a simulator's runs

 private:
  pc::Machine* machine_;
};

// The runtime the libraries act on from now on; null detaches it.
void Attach(Runtime* runtime);

namespace internal {
extern Runtime* attached;
[[noreturn, gnu::cold]] void NoMachine();
}  // namespace internal

// Inline: every port access and console call goes through them.
inline Runtime& Rt() {
  if (!internal::attached) [[unlikely]]
    internal::NoMachine();
  return *internal::attached;
}
inline pc::Machine& Pc() {
  return Rt().GetMachine();
}

}  // namespace platform
