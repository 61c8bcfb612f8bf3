// The headless front end: no display, a virtual frame clock, keys from the script, snapshots on
// demand. The session ends with exit status 124 when the program waits or tests for input that
// the script does not give, or is paused with no key of the script left to end the pause.
#pragma once

#include "hosts/core/session.h"

namespace hosts {

class HeadlessDisplay final : public Display {
 public:
  bool EndWhenScriptUsedUp() const override { return true; }
  // Never called: the session ends instead.
  void Wait(Session&, pc::Machine&, pc::Nanos) override {}
};

}  // namespace hosts
