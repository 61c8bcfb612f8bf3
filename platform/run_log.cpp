#include "platform/run_log.h"

namespace platform {

namespace {
RunLog* attachedLog = nullptr;
}  // namespace

void AttachRunLog(RunLog* log) {
  attachedLog = log;
}

RunLog* AttachedRunLog() {
  return attachedLog;
}

}  // namespace platform
