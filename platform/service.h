// The host's share of a program that computes for a long time: every drawing operation, port
// access and computed sample of a run counts one unit of work, and after every kServiceWork
// units the host is serviced (pc::Host::Service). The count is a decrement and a test, so
// that it costs nothing measurable on the hot paths.
#pragma once

#include "platform/machine_access.h"

namespace platform {

namespace internal {
[[gnu::cold, gnu::noinline]] void ServiceHost(Runtime& runtime);
}  // namespace internal

// One unit of work done (none counts while no runtime is attached).
inline void CountWork() {
  Runtime* runtime = internal::attached;
  if (runtime && --runtime->serviceCountdown < 0) [[unlikely]]
    internal::ServiceHost(*runtime);
}

}  // namespace platform
