#include "hosts/headless_host.h"

#include <algorithm>

#include "hosts/snapshot.h"
#include "pc/machine.h"

namespace hosts {

void HeadlessHost::WaitInput(pc::Machine& machine, pc::InputWait wait) {
  pc::Keyboard& keys = machine.Keys();
  for (;;) {
    // The keys up to the next directive enter the buffer, as far as it has room.
    while (next_ < script_.size() && script_[next_].kind == ScriptItem::Kind::kKey &&
           keys.Push(script_[next_].key)) {
      ++next_;
    }
    if (next_ < script_.size() && script_[next_].kind == ScriptItem::Kind::kKey) return;
    if (next_ == script_.size()) {
      if (keys.Empty()) {
        throw sys::Termination{sys::EndKind::kSessionEnd,
                               124,
                               {},
                               "headless: the key script is used up and the program waits for "
                               "input"};
      }
      return;
    }
    const ScriptItem& item = script_[next_];
    if (item.kind == ScriptItem::Kind::kSnap) {
      if (!keys.Empty()) return;
      std::string error;
      if (!WriteSnapshot(item.path, machine, error)) {
        throw sys::Termination{sys::EndKind::kSessionEnd, 2, {}, "headless: " + error};
      }
      ++next_;
      continue;
    }
    // {frames:N}
    if (!holdUntil_) holdUntil_ = now_ + item.frames * pc::VgaAdapter::kFrameNanos;
    if (now_ >= *holdUntil_) {
      holdUntil_.reset();
      ++next_;
      continue;
    }
    if (!keys.Empty()) return;
    if (wait == pc::InputWait::kPoll) {
      now_ = std::min(now_ + kPollNanos, *holdUntil_);
      return;
    }
    now_ = *holdUntil_;  // nothing can happen before then
  }
}

void HeadlessHost::AwaitEdge(pc::Machine&, pc::Nanos nextEdge) {
  now_ = std::max(now_, nextEdge);
}

void HeadlessHost::Pace(pc::Machine&) {
  now_ += pc::VgaAdapter::kFrameNanos;
}

}  // namespace hosts
