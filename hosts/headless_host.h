// The headless host: no display, a virtual frame clock, keys from a script, snapshots on demand.
#pragma once

#include <optional>
#include <vector>

#include "hosts/front_end.h"
#include "hosts/key_script.h"

namespace hosts {

class HeadlessHost : public FrontEnd {
 public:
  explicit HeadlessHost(std::vector<ScriptItem> script) : script_(std::move(script)) {}

  void WaitInput(pc::Machine& machine, pc::InputWait wait) override;
  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override;
  void Pace(pc::Machine& machine) override;
  pc::Nanos Now() const override { return now_; }

  // Virtual time that a test for a waiting key costs when none waits, so that a program
  // polling only the keyboard still sees time pass.
  static constexpr pc::Nanos kPollNanos = 1'000'000;

 private:
  std::vector<ScriptItem> script_;
  std::size_t next_ = 0;
  pc::Nanos now_ = 0;
  std::optional<pc::Nanos> holdUntil_;  // the end of the {frames:N} being waited out
};

}  // namespace hosts
