#include "platform/run_log.h"

namespace platform {

namespace {
pc::RunLog* attachedLog = nullptr;
}  // namespace

void AttachRunLog(pc::RunLog* log) {
  attachedLog = log;
}

pc::RunLog* AttachedRunLog() {
  return attachedLog;
}

}  // namespace platform
