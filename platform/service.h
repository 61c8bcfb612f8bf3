// The host's share of a program that computes for a long time: every drawing operation, port
// access and computed sample of a run (counted per batch of samples) is one unit of work, and after
// every kServiceWork units the host is serviced (pc::Host::Service). The count is a decrement and a
// test, so that it costs nothing measurable on the hot paths.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace platform {

namespace internal {
[[gnu::cold, gnu::noinline]] void ServiceHost(Runtime& runtime);
}  // namespace internal

// `units` of work done, one by default (none counts while no runtime is attached).
inline void CountWork(std::int32_t units = 1) {
  Runtime* runtime = internal::attached;
  if (runtime && (runtime->serviceCountdown -= units) < 0) [[unlikely]]
    internal::ServiceHost(*runtime);
}

}  // namespace platform
