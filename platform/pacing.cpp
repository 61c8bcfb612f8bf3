/*
 * Leaves frame pacing to the attached machine's host; without a runtime, Pc() aborts.
 */
#include "platform/pacing.h"

#include "platform/runtime.h"

namespace platform {

void PaceFrame() {
  pc::Machine& machine = Pc();
  machine.GetHost().Pace(machine);
}

}  // namespace platform
