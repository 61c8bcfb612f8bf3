#include "platform/service.h"

#include <exception>

namespace platform {

namespace internal {

void ServiceHost(Runtime& runtime) {
  runtime.serviceCountdown = kServiceWork;
  // A host may end the session from here by throwing; never while an end is already on its way
  // (drawing left over by a destructor during the unwinding).
  if (std::uncaught_exceptions() > 0) return;
  pc::Machine& machine = runtime.GetMachine();
  machine.GetHost().Service(machine);
}

}  // namespace internal

}  // namespace platform
