#include "hosts/core/session.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "hosts/core/end_signals.h"
#include "hosts/outputs/snapshot.h"

namespace hosts {

namespace {

constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;
// Real clock: tests for a waiting key in quick succession (none finding one, each soon after
// the last) after which the session naps until the next frame, so that a program doing nothing
// but poll the keyboard costs little while one that works between its tests never waits.
constexpr int kQuickPollsBeforeNap = 20;
constexpr pc::Nanos kQuickPollNanos = 50'000;
// Real clock: how often a computing program's session looks at the clock's business (input,
// presentation, the script).
constexpr pc::Nanos kServiceNanos = 2'000'000;

// The first frame boundary at or after `t`.
pc::Nanos BoundaryFrom(pc::Nanos t) {
  return (t + kFrame - 1) / kFrame * kFrame;
}

// The boundary a retrace wait or a pacing point waits for, for the time of its call.
class MeetTarget {
 public:
  MeetTarget(pc::Nanos& target, pc::Nanos boundary) : target_(target) { target_ = boundary; }
  ~MeetTarget() { target_ = -1; }
  MeetTarget(const MeetTarget&) = delete;
  MeetTarget& operator=(const MeetTarget&) = delete;

 private:
  pc::Nanos& target_;
};

}  // namespace

Session::Session(std::unique_ptr<Display> display, KeyScript script, std::string name,
                 std::unique_ptr<Clock> clock)
    : display_(std::move(display)),
      script_(std::move(script)),
      name_(std::move(name)),
      clock_(clock ? std::move(clock) : MakeClock(display_->RealClock())),
      real_(clock_->Real()) {}

Session::~Session() = default;

pc::Nanos Session::Elapsed() const {
  return clock_->Elapsed();
}

pc::Nanos Session::Now() const {
  if (paused_) return pausedAt_;
  return real_ ? Elapsed() - heldBack_ : Elapsed();
}

bool Session::Type(pc::Machine& machine, pc::KeyStroke key) {
  if (paused_) {
    // The key that ends a pause is consumed, as the PC's keyboard handler consumes it.
    paused_ = false;
    return true;
  }
  if (typedCount_ == 0 && !machine.Keys().Full()) {
    Deliver(machine, key);
    return true;
  }
  if (typedCount_ == kTypeAhead) return false;
  typed_[static_cast<std::size_t>((typedHead_ + typedCount_) % kTypeAhead)] = key;
  ++typedCount_;
  return true;
}

void Session::Deliver(pc::Machine& machine, pc::KeyStroke key) {
  machine.Keys().Push(key);
  if (recorder_) {
    const pc::Nanos moment = meetTarget_ >= 0 ? meetTarget_ : Now() / kFrame * kFrame;
    std::string error;
    if (!recorder_->Key(key, moment, timingSeen_, error)) {
      throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, name_ + ": " + error};
    }
    timingSeen_ = false;
  }
}

void Session::PresentNow(pc::Machine& machine) {
  PresentAt(machine, Now());
}

void Session::PresentAt(pc::Machine& machine, pc::Nanos at) {
  presentPending_ = false;
  if (real_) nextPresent_ = at + display_->PresentInterval();
  display_->Present(machine);
  // The frame just shown; nothing has run since that could change the screen.
  if (real_ && capture_ && begun_) {
    std::string error;
    if (!CaptureFrame(machine, at, error)) CaptureLost(error);
  }
}

bool Display::Snapshot(pc::Machine& machine, std::string_view path, std::string& error) {
  return WriteSnapshot(std::string(path), machine, error);
}

bool Session::CaptureFrame(pc::Machine& machine, pc::Nanos at, std::string& error) {
  // The display's own copy of the screen when it keeps one: no second rendering, and only the
  // part that it saw change to compare.
  pc::Rect changed;
  const pc::Frame* frame = display_->Picture(machine, changed);
  if (!frame) {
    machine.Render(captureFrame_);
    frame = &captureFrame_;
    changed = pc::Rect{0, 0, frame->width, frame->height};
  }
  lastCaptureAt_ = std::max(lastCaptureAt_, at);
  if (capture_->AddFrame(*frame, lastCaptureAt_, error, &changed)) return true;
  capture_.reset();
  return false;
}

bool Session::CaptureFrames(pc::Machine& machine, pc::Nanos upTo, std::string& error) {
  // Every frame from the first not captured yet up to `upTo` shows the screen as it is: the
  // program has not met the clock since they began.
  if (nextCaptureFrame_ * kFrame > upTo) return true;
  if (!CaptureFrame(machine, nextCaptureFrame_ * kFrame, error)) return false;
  nextCaptureFrame_ = upTo / kFrame + 1;
  return true;
}

void Session::CaptureLost(const std::string& error) {
  // A capture of the user's key ends alone; the one of --capture is the session's output.
  if (std::exchange(captureByKey_, false)) return Note(error);
  throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, name_ + ": " + error};
}

bool Session::StartCapture(pc::Machine& machine, const std::string& path, std::string& error) {
  std::unique_ptr<Capture> capture = OpenCapture(path, error);
  if (!capture) return false;
  capture_ = std::move(capture);
  capturePath_ = path;
  lastCaptureAt_ = Now();
  // A capture that starts with the session takes its first frame where the program first
  // shows something, as the virtual clock's does: the screen before the program's first
  // statement would set the animation's size to that of the text screen.
  if (real_) {
    if (begun_) return CaptureFrame(machine, Now(), error);
  } else {
    nextCaptureFrame_ = (Now() + kFrame - 1) / kFrame;
  }
  return true;
}

bool Session::StopCapture(pc::Machine& machine, std::string& error) {
  if (!capture_) return true;
  // The screen as it stands now, the last frame.
  if (real_ ? !CaptureFrame(machine, Now(), error)
            : !CaptureFrames(machine, Now(), error) || !CaptureFrame(machine, Now(), error)) {
    return false;
  }
  std::unique_ptr<Capture> capture = std::move(capture_);
  return capture->Close(std::max(Now(), lastCaptureAt_), error);
}

bool Session::FinishFiles(pc::Machine& machine, std::string& error) {
  bool ok = true;
  std::string captureError;
  const std::string capturePath = capturePath_;
  const bool byKey = Capturing() && captureByKey_;
  if (StopCapture(machine, captureError)) {
    if (byKey) Note("captured " + capturePath);
    captureByKey_ = false;
  } else {
    // The loss of a capture of the user's key is told, not the session's failure.
    if (std::exchange(captureByKey_, false)) {
      Note(captureError);
    } else {
      ok = false;
      error = captureError;
    }
  }
  std::string recordError;
  if (recorder_ && !recorder_->Close(recordError) && ok) {
    ok = false;
    error = recordError;
  }
  return ok;
}

void Session::TakeSnapshot(pc::Machine& machine, std::string_view path) {
  std::string error;
  if (!display_->Snapshot(machine, path, error)) {
    throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, name_ + ": " + error};
  }
  if (onSnapshot_) onSnapshot_(std::string(path));
}

void Session::Meet(pc::Machine& machine, bool atInput) {
  const pc::Nanos now = Now();
  // A frame is captured as a {shot:} of it would be: when the program first meets the clock at
  // or after the frame's start.
  if (capture_ && !real_) {
    std::string error;
    if (!CaptureFrames(machine, now, error)) CaptureLost(error);
  }
  pc::Keyboard& keys = machine.Keys();
  while (next_ < script_.Size()) {
    const KeyScript::Item item = script_.At(next_);
    switch (item.kind) {
      case KeyScript::Kind::kKey:
        if (keys.Full()) goto played;
        Deliver(machine, item.key);
        reachedAt_ = now;
        break;
      case KeyScript::Kind::kPause:
        ++next_;
        reachedAt_ = now;
        BeginPause();
        HoldPaused(machine);
        continue;
      case KeyScript::Kind::kSnap:
        // The keys before it taken, and the program asking again.
        if (!atInput || !keys.Empty()) goto played;
        TakeSnapshot(machine, item.path);
        reachedAt_ = now;
        break;
      case KeyScript::Kind::kFrames:
      case KeyScript::Kind::kShot: {
        const pc::Nanos due = NextDue();
        if (now < due) goto played;
        if (item.kind == KeyScript::Kind::kShot) TakeSnapshot(machine, item.path);
        // Counted from the moment it was due, however late the clock came by.
        reachedAt_ = due;
        break;
      }
    }
    ++next_;
  }
played:
  while (typedCount_ > 0 && !keys.Full()) {
    Deliver(machine, typed_[static_cast<std::size_t>(typedHead_)]);
    typedHead_ = (typedHead_ + 1) % kTypeAhead;
    --typedCount_;
  }
}

pc::Nanos Session::NextDue() const {
  if (next_ == script_.Size()) return kForever;
  const KeyScript::Item item = script_.At(next_);
  if (item.kind == KeyScript::Kind::kFrames) return reachedAt_ + item.frames * kFrame;
  if (item.kind == KeyScript::Kind::kShot) return BoundaryFrom(reachedAt_);
  return kForever;
}

bool Session::Closed() const {
  return closed_ || PendingEndSignal() != 0;
}

void Session::CheckClosed() {
  // Never a second end while one is on its way.
  if (std::uncaught_exceptions() != 0) return;
  // A signal to end: the files are finished on the way out, as at any end.
  if (const int signal = PendingEndSignal(); signal != 0) {
    throw pc::Termination{pc::EndKind::kSessionEnd, kSignalStatusBase + signal, {}, {}};
  }
  if (closed_) throw pc::Termination{pc::EndKind::kSessionEnd, 0, {}, {}};
}

void Session::AfterEvents(pc::Machine& machine) {
  CheckClosed();
  if (paused_ && std::uncaught_exceptions() == 0) HoldPaused(machine);
}

void Session::Pause() {
  BeginPause();
}

void Session::BeginPause() {
  if (paused_) return;
  pausedAt_ = Now();
  pauseStart_ = Elapsed();
  paused_ = true;
}

void Session::HoldPaused(pc::Machine& machine) {
  // The program's clock stands at the moment of the pause; the pause has a clock of its own,
  // on which the script's holds pass (the user waiting before the next key).
  const pc::Nanos start = pauseStart_;
  const std::size_t itemAtPause = next_;
  pc::Nanos pauseNow = 0;
  // The pause time at which the script reached its current item: a hold that the pause
  // interrupts has only what is left of it to go.
  pc::Nanos reached = reachedAt_ - pausedAt_;
  display_->ShowPaused(name_ + " - paused");
  PresentNow(machine);
  while (paused_) {
    CheckClosed();
    if (real_) pauseNow = Elapsed() - start;
    // The script plays up to the key that ends the pause, which is consumed.
    pc::Nanos due = kForever;
    while (paused_ && next_ < script_.Size()) {
      const KeyScript::Item item = script_.At(next_);
      if (item.kind == KeyScript::Kind::kSnap) break;  // for the program's next request
      if (item.kind == KeyScript::Kind::kFrames) {
        due = reached + item.frames * kFrame;
        if (pauseNow < due) break;
        reached = due;
        due = kForever;
      }
      if (item.kind == KeyScript::Kind::kShot) TakeSnapshot(machine, item.path);
      if (item.kind == KeyScript::Kind::kKey) paused_ = false;
      ++next_;
    }
    if (!paused_) break;
    if (!real_ && due != kForever) {
      pauseNow = due;  // nothing can happen before then
      continue;
    }
    if (!real_ && due == kForever && display_->EndWhenScriptUsedUp()) {
      throw pc::Termination{pc::EndKind::kSessionEnd,
                            124,
                            {},
                            name_ + ": the key script is used up and the program is paused"};
    }
    // Waits in the program's clock, which stands still: the time left of the hold.
    display_->Wait(*this, machine,
                   real_ && due != kForever ? pausedAt_ + (due - pauseNow) : kForever);
    CheckClosed();
  }
  // The items reached in the pause count from the program's moment of the pause; a hold that
  // the pause interrupted goes on where it stood.
  if (next_ != itemAtPause) reachedAt_ = pausedAt_;
  if (real_) heldBack_ += Elapsed() - start;
  display_->ShowPaused({});
  display_->ShowStatus(status_);
  presentPending_ = true;
}

bool Session::FrameSynced() const {
  return Now() - frameMetAt_ < kComputingNanos;
}

void Session::PresentIfDue(pc::Machine& machine) {
  if (presentPending_ && Now() >= nextPresent_) PresentNow(machine);
}

void Session::PresentBoundary(pc::Machine& machine, pc::Nanos until) {
  const pc::Nanos boundary = until / kFrame * kFrame;
  if (presentPending_ && boundary >= Now() && boundary >= nextPresent_) {
    PresentAt(machine, boundary);
  }
}

void Session::AdvanceTo(pc::Machine& machine, pc::Nanos t, bool meetAtEnd) {
  while (Now() < t) {
    pc::Nanos step = std::min(t, NextDue());
    bool boundary = false;
    if (display_->FrameByFrame()) {
      const pc::Nanos next = (Now() / kFrame + 1) * kFrame;
      if (next <= step) {
        step = next;
        boundary = true;
      }
    }
    clock_->MoveTo(step);
    if (meetAtEnd || Now() < t) Meet(machine, false);
    if (boundary) {
      presentPending_ = true;
      display_->FrameReached(*this, machine);
      AfterEvents(machine);
    }
  }
}

void Session::SleepUntil(pc::Machine& machine, pc::Nanos until) {
  for (;;) {
    display_->Poll(*this, machine);
    AfterEvents(machine);
    Meet(machine, false);
    // Present while there is time before `until`: once there, the program goes on at once.
    if (Now() >= until) return;
    PresentBoundary(machine, until);
    if (Now() >= until) return;
    display_->Wait(*this, machine, std::min(until, NextDue()));
  }
}

void Session::WaitInput(pc::Machine& machine, pc::InputWait wait) {
  presentPending_ = true;
  pc::Keyboard& keys = machine.Keys();
  for (;;) {
    display_->Poll(*this, machine);
    AfterEvents(machine);
    Meet(machine, true);
    if (!keys.Empty()) {
      quickPolls_ = 0;
      if (wait == pc::InputWait::kBlocking) frameMetAt_ = Now();
      return;
    }
    const pc::Nanos due = NextDue();
    if (wait == pc::InputWait::kPoll) timingSeen_ = true;
    if (!real_) {
      if (due == kForever && typedCount_ == 0 && display_->EndWhenScriptUsedUp()) {
        // Nobody can type: the program would wait for ever, testing or not.
        throw pc::Termination{
            pc::EndKind::kSessionEnd,
            124,
            {},
            name_ + (wait == pc::InputWait::kPoll ? ": the key script is used up and the program "
                                                    "tests for a key"
                                                  : ": the key script is used up and the program "
                                                    "waits for input")};
      }
      if (wait == pc::InputWait::kPoll) {
        // What comes due at the end of the test is found by the next one.
        AdvanceTo(machine, std::min(Now() + kPollNanos, due), false);
        return;
      }
      if (due != kForever) {
        AdvanceTo(machine, due);  // nothing can happen before then
        continue;
      }
      PresentNow(machine);
      display_->Wait(*this, machine, kForever);
      continue;
    }
    if (wait == pc::InputWait::kPoll) {
      // A program drawing in step with the frame clock is shown at its waits for it.
      if (!FrameSynced()) PresentIfDue(machine);
      const pc::Nanos now = Now();
      quickPolls_ = now - lastPoll_ < kQuickPollNanos ? quickPolls_ + 1 : 0;
      if (quickPolls_ >= kQuickPollsBeforeNap) {
        quickPolls_ = 0;
        const pc::Nanos until = std::min((now / kFrame + 1) * kFrame, due);
        PresentBoundary(machine, until);
        display_->Wait(*this, machine, until);
        AfterEvents(machine);
        Meet(machine, true);
        frameMetAt_ = Now();
      }
      lastPoll_ = Now();
      return;
    }
    PresentIfDue(machine);
    display_->Wait(*this, machine, std::min(due, presentPending_ ? nextPresent_ : kForever));
  }
}

void Session::AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) {
  presentPending_ = true;
  quickPolls_ = 0;
  timingSeen_ = true;
  // A retrace ends just after a boundary: keys during the wait for it count from that boundary.
  const MeetTarget target(meetTarget_, nextEdge / kFrame * kFrame);
  if (!real_) {
    AdvanceTo(machine, nextEdge);
    return;
  }
  SleepUntil(machine, nextEdge);
  // Late past the state after the edge too: hold the clock back so the program sees it.
  const pc::Nanos now = Now();
  if (now >= pc::VgaAdapter::NextEdge(nextEdge)) heldBack_ += now - nextEdge;
  frameMetAt_ = Now();
}

void Session::Pace(pc::Machine& machine) {
  presentPending_ = true;
  quickPolls_ = 0;
  timingSeen_ = true;
  if (!real_) {
    const pc::Nanos until = Now() + kFrame;
    const MeetTarget target(meetTarget_, BoundaryFrom(until));
    AdvanceTo(machine, until);
    return;
  }
  // The step just drawn is the picture of the next frame boundary, presented at once (unless
  // the display's interval leaves that frame out); then the step lasts until that boundary.
  const pc::Nanos until = (Now() / kFrame + 1) * kFrame;
  const MeetTarget target(meetTarget_, until);
  SleepUntil(machine, until);
  frameMetAt_ = Now();
}

void Session::Service(pc::Machine& machine) {
  if (!real_) {
    // Computing takes no virtual time; a browser still wants its page answered.
    display_->Poll(*this, machine);
    AfterEvents(machine);
    return;
  }
  const pc::Nanos now = Now();
  if (now < nextService_) return;
  nextService_ = now + kServiceNanos;
  presentPending_ = true;
  display_->Poll(*this, machine);
  AfterEvents(machine);
  Meet(machine, false);
  // Drawing in step with the frame clock is shown at the waits for it, never half done; a
  // program computing for long is shown as it stands.
  if (!FrameSynced()) PresentIfDue(machine);
}

void Session::Begin(pc::Machine& machine) {
  display_->Begin(*this, machine);
  PresentNow(machine);
  begun_ = true;
}

void Session::End(pc::Machine& machine, const pc::Termination* end, int exitCode) {
  display_->End(*this, machine, end, exitCode);
  std::fputs(std::exchange(heldNotes_, {}).c_str(), stderr);
}

}  // namespace hosts
