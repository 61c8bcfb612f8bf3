#include "platform/service.h"

#include <exception>

#include "platform/machine_access.h"

namespace platform {

namespace internal {

std::int32_t serviceCountdown = kServiceWork;

void ServiceHost() {
  serviceCountdown = kServiceWork;
  // A host may end the session from here by throwing; never while an end is already on its way
  // (drawing left over by a destructor during the unwinding).
  if (!attached || std::uncaught_exceptions() > 0) return;
  attached->GetHost().Service(*attached);
}

}  // namespace internal

}  // namespace platform
