// The emulated PC that the platform libraries of this process act on. The host's entry point
// attaches it before the program starts; programs never see it.
#pragma once

#include "pc/machine.h"

namespace platform {

void Attach(pc::Machine* machine);
pc::Machine& Pc();

}  // namespace platform
