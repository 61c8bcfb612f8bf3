#include "platform/machine_access.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/ports.h"

namespace platform {

namespace {
pc::Machine* attached = nullptr;
}

void Attach(pc::Machine* machine) {
  attached = machine;
  crt::internal::ResetState();
  graph::internal::ResetState();
  dos::internal::ResetState();
  ports::internal::ResetState();
}

pc::Machine& Pc() {
  if (!attached) {
    std::fputs("internal error: no machine attached\n", stderr);
    std::abort();
  }
  return *attached;
}

}  // namespace platform
