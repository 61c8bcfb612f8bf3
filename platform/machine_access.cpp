/*
 * Holds the process-wide machine pointer behind Pc(); each attach also resets the console,
 * graphics, DOS and port libraries and the service countdown.
 */
#include "platform/machine_access.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/ports.h"
#include "platform/service.h"

namespace platform {

namespace internal {
pc::Machine* attached = nullptr;

void NoMachine() {
  std::fputs("internal error: no machine attached\n", stderr);
  std::abort();
}
}  // namespace internal

void Attach(pc::Machine* machine) {
  internal::attached = machine;
  // Pc() already refers to the new machine while these resets run.
  crt::internal::ResetState();
  graph::internal::ResetState();
  dos::internal::ResetState();
  ports::internal::ResetState();
  internal::serviceCountdown = kServiceWork;
}

}  // namespace platform
