// The host's share of a program that computes for a long time: every drawing operation, port
// access and computed sample of a run counts one unit of work, and after every kServiceWork
// units the host is serviced (pc::Host::Service). The count is a decrement and a test, so
// that it costs nothing measurable on the hot paths.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int32_t kServiceWork = 1024;

namespace internal {
extern std::int32_t serviceCountdown;
[[gnu::cold, gnu::noinline]] void ServiceHost();
}  // namespace internal

// One unit of work done.
inline void CountWork() {
  if (--internal::serviceCountdown < 0) [[unlikely]]
    internal::ServiceHost();
}

}  // namespace platform
