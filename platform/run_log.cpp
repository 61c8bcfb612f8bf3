/*
 * Keeps the log pointer in the attached runtime; without one, setting aborts but reading gives
 * null.
 */
#include "platform/run_log.h"

#include "platform/runtime.h"

namespace platform {

void AttachRunLog(pc::RunLog* log) {
  Rt().runLog = log;
}

pc::RunLog* AttachedRunLog() {
  return internal::attached ? internal::attached->runLog : nullptr;
}

}  // namespace platform
