#include "platform/pacing.h"

#include "platform/machine_access.h"

namespace platform {

void PaceFrame() {
  pc::Machine& machine = Pc();
  machine.GetHost().Pace(machine);
}

}  // namespace platform
