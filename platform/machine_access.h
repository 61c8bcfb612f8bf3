// The emulated PC that the platform libraries of this process act on. The host's entry point
// attaches it before the program starts; programs never see it.
#pragma once

#include "pc/machine.h"

namespace platform {

void Attach(pc::Machine* machine);

namespace internal {
extern pc::Machine* attached;
[[noreturn, gnu::cold]] void NoMachine();
}  // namespace internal

// Inline: every port access and console call goes through it.
inline pc::Machine& Pc() {
  if (!internal::attached) [[unlikely]]
    internal::NoMachine();
  return *internal::attached;
}

}  // namespace platform
