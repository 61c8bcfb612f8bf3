// The entry point's parts of a native build (entry_variant.h).
#include <unistd.h>

#include "hosts/core/entry_variant.h"

namespace hosts {

bool StartedFromTerminal() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

bool ScriptSnapshotsAreFiles() {
  return true;
}

void KeepSessionKeys(Session&, const Options&) {}

}  // namespace hosts
