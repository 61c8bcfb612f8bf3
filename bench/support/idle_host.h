// A host for benchmarks that only draw, present or look: it never waits and its clock stands
// still.
#pragma once

#include "pc/host.h"
#include "pc/machine.h"

namespace bench_support {

class IdleHost : public pc::Host {
 public:
  void WaitInput(pc::Machine&, pc::InputWait) override {}
  void AwaitEdge(pc::Machine&, pc::Nanos) override {}
  void Pace(pc::Machine&) override {}
  pc::Nanos Now() const override { return 0; }
};

}  // namespace bench_support
