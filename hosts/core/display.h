// What a front end does for its session (session.h): it turns the screen into its pixels or
// cells and its input events into PC keys, and waits for those events; everything else is the
// session's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/frame.h"
#include "pc/machine.h"
#include "pc/termination.h"

namespace hosts {

class Session;

inline constexpr pc::Nanos kForever = INT64_MAX;

// What a front end does for its session.
class Display {
 public:
  virtual ~Display() = default;

  // The steady clock (true) or a virtual one.
  virtual bool RealClock() const { return false; }
  // The shortest time between two presentations while the program runs (real clock).
  virtual pc::Nanos PresentInterval() const { return pc::VgaAdapter::kFrameNanos; }
  // Virtual clock: whether every frame boundary the clock reaches is shown (FrameReached).
  virtual bool FrameByFrame() const { return false; }
  // Whether the session ends (exit status 124) when the program waits for a key, tests for one
  // or is paused with the script used up and nothing typed (nobody can type); otherwise it
  // waits for the user.
  virtual bool EndWhenScriptUsedUp() const { return false; }

  // Before the program's first statement.
  virtual void Begin(Session& /*session*/, pc::Machine& /*machine*/) {}
  // After the program's end (the final snapshot is written); a window keeps the final screen
  // here until a key or a close.
  virtual void End(Session& /*session*/, pc::Machine& /*machine*/, const pc::Termination* /*end*/,
                   int /*exitCode*/) {}
  // Brings the display up to date with the screen.
  virtual void Present(pc::Machine& /*machine*/) {}
  // A display that keeps a rendered copy of the screen: brings it up to date and returns it,
  // with `changed` set to the part that may differ from the copy returned by the call before
  // (the whole picture the first time). A capture then needs to render and compare no more.
  // nullptr for the others.
  virtual const pc::Frame* Picture(const pc::Machine& /*machine*/, pc::Rect& /*changed*/) {
    return nullptr;
  }
  // Handles the input that has arrived, without waiting: keys to Session::Type, a closed
  // window to Session::Close.
  virtual void Poll(Session& /*session*/, pc::Machine& /*machine*/) {}
  // Waits until input arrives or the session clock reaches `until` (kForever: no limit), then
  // handles it as Poll does. With a virtual clock only ever called with kForever: the program
  // waits for a key that the script does not give.
  virtual void Wait(Session& session, pc::Machine& machine, pc::Nanos until) = 0;
  // Virtual clock with FrameByFrame: the clock has reached a new frame.
  virtual void FrameReached(Session& /*session*/, pc::Machine& /*machine*/) {}
  // A line of status text, where the front end has room for one.
  virtual void ShowStatus(std::string_view /*text*/) {}
  // While the program is paused, the line that says so (`text`; empty once it goes on, after
  // which the session shows its status again). By default the status line shows it.
  virtual void ShowPaused(std::string_view text) { ShowStatus(text); }
  // A note about the session's files ("capturing to vga_scroll-001.gif"), shown beside the
  // status where the front end has room; it stands until the next note.
  virtual void ShowNote(std::string_view /*note*/) {}
  // Whether standard error is the screen this front end draws on (a terminal's): notes for it
  // then wait until the display has ended.
  virtual bool DrawsOnStandardError() const { return false; }
  // A snapshot the script asks for; false with `error` set when it cannot be written. Files
  // by default; the web page keeps the canvas instead.
  virtual bool Snapshot(pc::Machine& machine, std::string_view path, std::string& error);
};

}  // namespace hosts
