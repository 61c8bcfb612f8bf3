/*
 * Holds the pointer behind Rt() and Pc(); attaching only swaps it, so the caller must keep the
 * runtime alive.
 */
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace internal {
Runtime* attached = nullptr;

void NoMachine() {
  std::fputs("internal error: no machine attached\n", stderr);
  std::abort();
}
}  // namespace internal

void Attach(Runtime* runtime) {
  internal::attached = runtime;
}

}  // namespace platform
