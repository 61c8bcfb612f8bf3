// The run log through which a simulator program reports its runs to the host (pc/run_log.h);
// the host's entry point attaches it.
#pragma once

#include "pc/run_log.h"

namespace platform {

// The host's run log for the attached runtime, or none (null); a fresh runtime has none, and
// without a runtime there is none.
void AttachRunLog(pc::RunLog* log);
pc::RunLog* AttachedRunLog();

}  // namespace platform
