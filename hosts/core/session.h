// The session core shared by every front end: the key-script player, the frame clock with its
// retrace-edge and pacing rules, the one bounded type-ahead queue and the snapshot triggers.
// A front end is a Display: it turns the screen into its pixels or cells and its input events
// into PC keys, and waits for those events; everything else is here, once.
//
// The clock (hosts/core/clock.h) is virtual (headless, web: computing takes no time, a wait for
// the retrace or a pacing point moves the clock on) or the steady clock (window, terminal: waits
// sleep).
//
// What a display shows is the screen as scanned at a frame boundary, as a monitor shows it: with
// the steady clock the screen is presented where the program waits through a boundary (a
// retrace wait, a pacing point, a key wait), never from the middle of a drawing between them;
// only a program that computes for several frames without meeting the frame clock (a long run)
// is presented as it stands while it computes, so that it is seen growing.
//
// Pause (the PC's Pause key, {Pause} in a script) suspends the program until the next key,
// which is consumed; meanwhile the program's clock stands still and the status says so.
//
// Hook points, for features built on the session:
//   - every key that enters the keyboard buffer goes through Deliver(): the script's keys and
//     the type-ahead queue's (Type()), in the order the program gets them;
//   - every presentation of the screen goes through PresentAt() (the display's Present()),
//     with the moment whose picture it is (a frame boundary the program waits for, or now);
//   - every snapshot (the script's {snap:}/{shot:}) goes through TakeSnapshot();
//   - --record takes the keys at Deliver(), --capture the frames as the program meets the
//     virtual clock (Meet(), where {shot:} is taken) or the presentations (PresentAt());
//   - Display::ShowStatus() shows a line of status text where the front end has room for one
//     (the window's title); the session uses it for the end of the program, and
//     Display::ShowPaused() for the pause;
//   - Pause() is the one way into a pause, for every front end's Pause key.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/core/clock.h"
#include "hosts/core/display.h"
#include "hosts/core/key_script.h"
#include "hosts/outputs/capture.h"
#include "hosts/outputs/key_recorder.h"
#include "pc/machine.h"

namespace hosts {

class Session final : public pc::Host {
 public:
  // Keys typed ahead of a full keyboard buffer; more are dropped, as a PC's full buffer drops
  // them.
  static constexpr int kTypeAhead = 16;
  // Virtual time that a test for a waiting key costs when none waits, so that a program
  // polling only the keyboard still sees time pass.
  static constexpr pc::Nanos kPollNanos = 1'000'000;

  // Real clock: how long a program may compute without waiting on the frame clock (a retrace
  // wait, a pacing point, a key wait) before the screen is presented as it stands.
  static constexpr pc::Nanos kComputingNanos = 3 * pc::VgaAdapter::kFrameNanos;

  // `name` prefixes the notes on standard error. Without `clock`, the display's choice
  // (Display::RealClock).
  Session(std::unique_ptr<Display> display, KeyScript script, std::string name,
          std::unique_ptr<Clock> clock = nullptr);
  ~Session() override;

  // pc::Host
  void WaitInput(pc::Machine& machine, pc::InputWait wait) override;
  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override;
  void Pace(pc::Machine& machine) override;
  void Service(pc::Machine& machine) override;
  pc::Nanos Now() const override;
  // Before the program's first statement.
  void Begin(pc::Machine& machine);
  // After the program has ended, by returning (`end` is null) or by a termination, with
  // `exitCode`. The final snapshot is already written. A window keeps showing the screen here.
  void End(pc::Machine& machine, const pc::Termination* end, int exitCode);

  // For the display: a key the user typed. It enters the keyboard buffer at once when the
  // buffer has room and nothing waits before it, as the PC's keyboard interrupt enters it;
  // otherwise it waits in the type-ahead queue. False when that is full and the key dropped.
  bool Type(pc::Machine& machine, pc::KeyStroke key);
  // For the display: the user closed the window or the page. The program ends at its next
  // contact with the session, with exit status 0.
  void Close() { closed_ = true; }
  // Closed, or a signal asks the process to end (end_signals.h): no display waits any more.
  bool Closed() const;
  // For the display: the user pressed Pause. The program stops at its next contact with the
  // session until the next key, which ends the pause and is consumed; the clock stands still
  // meanwhile. Pause while paused changes nothing.
  void Pause();
  bool Paused() const { return paused_; }

  // The hook points (see the top of this file).
  void Deliver(pc::Machine& machine, pc::KeyStroke key);
  void PresentNow(pc::Machine& machine);  // PresentAt(Now())
  void TakeSnapshot(pc::Machine& machine, std::string_view path);

  // A simulator's parameters, shown as the display's status line.
  void ShowParameters(const std::string& line) {
    status_ = line;
    display_->ShowStatus(line);
  }

  // --record: every key that enters the keyboard buffer is written to `recorder`.
  void Record(std::unique_ptr<KeyRecorder> recorder) { recorder_ = std::move(recorder); }
  // --report: told the name of every snapshot the script has had written.
  void OnSnapshot(std::function<void(const std::string& path)> taken) {
    onSnapshot_ = std::move(taken);
  }
  // --capture (and the window's capture key): an animated GIF of the session from now on: with
  // a virtual clock every frame the clock passes, with the steady clock every presentation.
  // False with `error` ("NAME: reason") when the file cannot be written.
  bool StartCapture(pc::Machine& machine, const std::string& path, std::string& error);
  // Ends the capture with the screen as it is; false with `error` set when the file could not
  // be finished.
  bool StopCapture(pc::Machine& machine, std::string& error);
  bool Capturing() const { return capture_ != nullptr; }
  // The file of the running capture.
  const std::string& CapturePath() const { return capturePath_; }
  // After the program's end: the capture and the record finished; false with `error` set when
  // one of them could not be written.
  bool FinishFiles(pc::Machine& machine, std::string& error);

  // The user's keys for files (output_keys.cpp), in a window or a terminal: the screen saved
  // as the first free PROGRAM-NNN.png, and a capture into the first free PROGRAM-NNN.gif
  // started or the running one ended. What happened is a note (Note()); a file that cannot be
  // written is reported so and the session goes on.
  void SaveScreen(pc::Machine& machine);
  void ToggleCapture(pc::Machine& machine);
  // A note about the session's files ("saved vga_scroll-001.png"): shown by the display where
  // it has room (Display::ShowNote) and written to standard error as "NAME: note", once the
  // display has given standard error back when it draws on it.
  void Note(const std::string& text);
  // The display's connection is gone: notes go to standard error only.
  void DisplayLost() { displayLost_ = true; }

 private:
  pc::Nanos Elapsed() const;
  // The program has met the clock: the script plays what is due, the type-ahead fills the
  // buffer. Snapshots of {snap:} only when the program asks for input (`atInput`).
  void Meet(pc::Machine& machine, bool atInput);
  // The time of the script's next timed item ({frames:N}, {shot:}); kForever when none is next.
  pc::Nanos NextDue() const;
  void CheckClosed();
  // After the display has handled its events: a close ends the session, a Pause holds it.
  void AfterEvents(pc::Machine& machine);
  // The pause: the script plays on in the pause's own time, and the next key ends it.
  void HoldPaused(pc::Machine& machine);
  void BeginPause();
  // Real clock: whether the program has met the frame clock lately (it draws in step with it).
  bool FrameSynced() const;
  void PresentIfDue(pc::Machine& machine);
  // Real clock: the program waits until `until` without touching the screen, so the screen is
  // the picture of the last frame boundary up to `until`; presented if that frame is due.
  void PresentBoundary(pc::Machine& machine, pc::Nanos until);
  // Presents the screen as the picture of moment `at`.
  void PresentAt(pc::Machine& machine, pc::Nanos at);
  // Virtual clock: moves it to `t`, stopping at every scripted moment (and, frame by frame, at
  // every frame boundary) on the way; the script plays at `t` too unless `meetAtEnd` is false.
  void AdvanceTo(pc::Machine& machine, pc::Nanos t, bool meetAtEnd = true);
  // Real clock: handles input and presents until the clock reaches `until`.
  void SleepUntil(pc::Machine& machine, pc::Nanos until);

  std::unique_ptr<Display> display_;
  KeyScript script_;
  std::string name_;
  std::unique_ptr<Clock> clock_;
  const bool real_;
  std::string status_;  // the status line the program's side last showed

  // The script player.
  std::size_t next_ = 0;     // the next item
  pc::Nanos reachedAt_ = 0;  // when the script reached it

  // The clock.
  // How far the real frame clock is behind the steady clock: when a sleep towards a retrace
  // edge wakes so late that the awaited state is over again, the clock is held back to the
  // edge, so that a program polling the short retrace never misses it.
  pc::Nanos heldBack_ = 0;
  int quickPolls_ = 0;
  pc::Nanos lastPoll_ = 0;
  pc::Nanos nextService_ = 0;
  // Real clock: when the program last waited on the frame clock (a retrace wait, a pacing point,
  // a key wait) or began.
  pc::Nanos frameMetAt_ = 0;
  // The pause.
  bool paused_ = false;
  pc::Nanos pausedAt_ = 0;    // the program's clock while paused
  pc::Nanos pauseStart_ = 0;  // the session clock when the pause began

  // The type-ahead queue, a ring.
  std::array<pc::KeyStroke, kTypeAhead> typed_{};
  int typedHead_ = 0;
  int typedCount_ = 0;

  // Presentation.
  bool presentPending_ = true;  // the program may have changed the screen since it was shown
  pc::Nanos nextPresent_ = 0;   // real clock: presentation allowed from then on

  bool closed_ = false;

  // Recording and capture.
  // Virtual clock: the frames that began up to `upTo` show the screen as it is. False with
  // `error` set, and the capture dropped, when the file cannot be written.
  bool CaptureFrames(pc::Machine& machine, pc::Nanos upTo, std::string& error);
  bool CaptureFrame(pc::Machine& machine, pc::Nanos at, std::string& error);
  // The capture failed while the program ran.
  void CaptureLost(const std::string& error);
  std::unique_ptr<KeyRecorder> recorder_;
  std::function<void(const std::string& path)> onSnapshot_;
  // The frame boundary the program waits for in a retrace wait or a pacing point, or -1: a key
  // entering the buffer meanwhile counts as entered then, as a replay gives it.
  pc::Nanos meetTarget_ = -1;
  // The program has met the clock (key test, retrace, pacing) since the last key recorded.
  bool timingSeen_ = false;
  std::unique_ptr<Capture> capture_;
  std::string capturePath_;
  bool captureByKey_ = false;  // started by the user's key: a failure ends only the capture
  std::string heldNotes_;      // notes for standard error while the display draws on it
  bool displayLost_ = false;
  std::int64_t nextCaptureFrame_ = 0;  // virtual clock: the first frame not captured yet
  pc::Nanos lastCaptureAt_ = 0;
  pc::Frame captureFrame_;
  bool begun_ = false;  // Begin has shown the first screen (real clock: presents are captured)
};

}  // namespace hosts
