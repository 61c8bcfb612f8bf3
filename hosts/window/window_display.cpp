// The window host: the emulated screen in a desktop window through SDL2, keys from the
// keyboard, and the frame clock in real time.
//
// The display of a session (hosts/core/session.h) on the program's thread. The session presents the
// screen at most once per frame of the frame clock, as it stands at a frame boundary (also
// while a program computes for long), and has the window wait for its events: a waiting or
// paused program blocks on the event queue, waking only for events and the cursor blink; a
// program polling the retrace sleeps until the edge. After the program's end the final screen
// stays, the title saying so, until a key or a close.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define PC_TITLE_THROUGH_XLIB 1
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/core/aspect.h"
#include "hosts/core/displays.h"
#include "hosts/core/end_signals.h"
#include "hosts/core/message_item.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/outputs/snapshot.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_module.h"
#include "hosts/window/window_view.h"
#include "hosts/window/x11_connection.h"
#include "hosts/window/x11_errors.h"
#include "pc/machine.h"

namespace hosts {

namespace {

using window::Cursor;
using window::Rect;

constexpr pc::Nanos kMilli = 1'000'000;
// Waits up to a frame's length are plain sleeps, the events taken after them: a program
// pacing itself by the retrace wakes twice a frame, and waiting on the event queue then costs
// SDL's looks into the X connection besides. Longer waits wait on the queue, so that keys
// and a close come at once.
constexpr pc::Nanos kEventWaitNanos = 20 * kMilli;
// Room left on the desktop for the window's title bar.
constexpr int kDecorationHeight = 48;

bool HaveEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

Rect CellRect(const Cursor& cell) {
  return {cell.column * window::kCellWidth, cell.row * window::kCellHeight, window::kCellWidth,
          window::kCellHeight};
}

// A signal to end the session wakes a window waiting on SDL's event queue, which a signal does
// not interrupt: the handler writes to a pipe, and a thread reading it posts an event.
class SignalWaker {
 public:
  SignalWaker() = default;
  ~SignalWaker() { Stop(); }
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

  void Start() {
    if (::pipe(pipe_) != 0) return;
    for (const int fd : pipe_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Watch(); });
    SetEndSignalWakeFd(pipe_[1]);
  }

  void Stop() {
    if (pipe_[1] < 0) return;
    SetEndSignalWakeFd(-1);
    if (thread_.joinable()) {
      const char quit = 'q';
      while (::write(pipe_[1], &quit, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    for (int& fd : pipe_) {
      ::close(fd);
      fd = -1;
    }
  }

 private:
  void Watch() const {
    for (;;) {
      char why = 0;
      const ssize_t n = ::read(pipe_[0], &why, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || why == 'q') return;
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);  // the session sees the signal when the wait returns
    }
  }

  int pipe_[2] = {-1, -1};
  std::thread thread_;
};

bool IsModifier(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) ||
         code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR ||
         code == SDL_SCANCODE_SCROLLLOCK || code == SDL_SCANCODE_MODE;
}

class WindowDisplay final : public Display {
 public:
  WindowDisplay(std::string name, const Options& options)
      : name_(std::move(name)), options_(options) {}
  ~WindowDisplay() override { Close(); }
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  bool Open(std::string& error);

  bool RealClock() const override { return true; }
  void End(Session& session, pc::Machine& machine, const pc::Termination* end,
           int exitCode) override;
  void Present(pc::Machine& machine) override;
  const pc::Frame* Picture(const pc::Machine& machine, Rect& changed) override;
  void Poll(Session& session, pc::Machine& machine) override;
  void Wait(Session& session, pc::Machine& machine, pc::Nanos until) override;
  void ShowStatus(std::string_view text) override;
  void ShowNote(std::string_view note) override;

 private:
  void Close();

  // Events.
  void HandleEvent(Session& session, pc::Machine& machine, const SDL_Event& event);
  void OnKeyDown(Session& session, pc::Machine& machine, const SDL_KeyboardEvent& key);
  void DrainEvents(Session& session, pc::Machine& machine);

  // PrintScreen (and Ctrl+Alt+S): the screen saved once the keys typed before are taken.
  void RequestSave(Session& session, pc::Machine& machine);
  void TakePendingSave(Session& session, pc::Machine& machine);
  // The title: the status, and the note about the files after it.
  void ShowTitle();

  // Presentation. Show() brings the window up to date with `shown_` and the cursor; Refresh()
  // renders the screen into `shown_` first.
  void Show(pc::Machine& machine);
  void Refresh(const pc::Machine& machine);
  // The window's pixels to draw into (false when the window has none now), and handing the
  // rectangles drawn to the display.
  bool BeginDrawing(window::Pixels& out);
  void EndDrawing();
  void DrawStretched(const std::optional<Cursor>& cursor, const window::Pixels& out);
  void DrawCell(const Cursor& cell, const Rect& picture, const window::Pixels& out);
  void ToggleFullscreen();
  void SetFullscreen(bool on);

  std::string name_;
  Options options_;
  std::string status_;  // the title's status: the program's name, or a simulator's parameters
  std::string note_;    // the last note about the session's files

  bool sdlUp_ = false;
  SignalWaker waker_;
  SDL_Window* window_ = nullptr;
  // The window's surface while drawing, and its size when last drawn (a new size needs the
  // whole picture).
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  // A surface of another pixel format than 0x00RRGGBB words: drawn here first, then converted.
  std::vector<std::uint32_t> converted_;
  std::vector<SDL_Rect> updates_;  // the window rectangles drawn since BeginDrawing
  // --aspect 4:3: the stretched picture.
  pc::Frame stretchSource_;
  pc::Frame stretched_;
  bool fullscreen_ = false;
  // Fullscreen is the window's own work (no window manager takes it): the window then covers
  // its display, and `windowed_` is where it was before.
  bool ownFullscreen_ = false;
  SDL_Rect windowed_{};
  bool ended_ = false;  // the program is over: keys only dismiss the final screen

  bool savePending_ = false;  // PrintScreen waits for the keys typed before it to be taken
  bool keyPressed_ = false;   // a key went down (dismisses the final screen)
  std::vector<pc::KeyStroke> typed_;
  bool dropText_ = false;  // the last key-down was Alt+E or the like, whose text is not a key

  // The picture: `shown_` is the last rendered screen; its tiles in `changed_` are not in the
  // window yet, the others are (apart from the cursor).
  pc::Frame shown_;
  pc::Machine::ScreenMark pictureMark_;  // the picture shown_ holds
  std::vector<pc::PieceMask> pieces_;    // the pieces its last look rendered, per row
  std::vector<pc::Rgb> kept_;            // what those pieces showed before the look
  window::ChangedTiles changed_;
  std::vector<Rect> spans_;
  Rect pictureChanged_;  // where `shown_` may differ from what Picture() returned last
  bool redraw_ = true;   // the window needs the whole picture again (exposed, resized)
  std::optional<Cursor> drawnCursor_;
  Rect lastPicture_;
};

bool WindowDisplay::Open(std::string& error) {
  const bool x11 = HaveEnv("DISPLAY");
  const bool wayland = HaveEnv("WAYLAND_DISPLAY");
  const bool chosen = HaveEnv("SDL_VIDEODRIVER");
  if (!chosen && !x11 && !wayland) {
    error =
        "no display for a window (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless";
    return false;
  }
#ifdef __linux__
  // Wake from sleeps within a microsecond or so: the retrace lasts only 64 microseconds.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
  // Only the display that the environment names, never SDL's invisible fallbacks; the
  // environment's SDL_VIDEODRIVER may still choose another.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                          x11 && wayland ? "x11,wayland"
                          : x11          ? "x11"
                                         : "wayland",
                          SDL_HINT_DEFAULT);
  // Ctrl-C in the window is a key for the program, not a request to quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const std::string where =
      chosen ? "SDL_VIDEODRIVER=" + MessageItem(std::getenv("SDL_VIDEODRIVER"))
      : x11  ? "DISPLAY=" + MessageItem(std::getenv("DISPLAY"))
             : "WAYLAND_DISPLAY=" + MessageItem(std::getenv("WAYLAND_DISPLAY"));
  if (x11) TolerateEventsToGoneWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = "cannot open a window on " + where + " (" + SDL_GetError() + "); run with --headless";
    return false;
  }
  sdlUp_ = true;
  waker_.Start();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    error = "no display for a window (" + where + " shows nothing); run with --headless";
    return false;
  }
#ifdef PC_HAVE_XLIB
  if (std::strcmp(driver, "x11") == 0) WatchX11Connection();
#endif
  // The window draws its zoomed picture itself into the window's surface and hands only the
  // changed rectangles to the display. On X11 that surface is the server's own shared image,
  // which needs no GPU and copies only those rectangles; other drivers may offer nothing but a
  // texture under the surface, which SDL then makes. The environment may choose otherwise.
  if (std::strcmp(driver, "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }

  // The zoom asked for, or the largest at which the screen fits the desktop; an asked one that
  // does not fit gives way to that, which the user is told.
  std::optional<Rect> avail;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    avail = Rect{0, 0, usable.w, usable.h - kDecorationHeight};
  }
  const int fitting = avail ? window::FitZoom(avail->w, avail->h) : 1;
  int zoom = options_.scale == 0 ? fitting : options_.scale;
  if (avail && zoom > fitting) {
    std::fprintf(stderr,
                 "%s: --scale %d needs %d \u00d7 %d, more than the %d \u00d7 %d free on the "
                 "screen: zoom %d\n",
                 name_.c_str(), zoom, zoom * window::kCanvasWidth, zoom * window::kCanvasHeight,
                 avail->w, avail->h, fitting);
    zoom = fitting;
  }
  const Rect size = window::WindowSize(zoom, avail);
  window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, window::kCanvasWidth / 4, window::kCanvasHeight / 4);
  if (!SDL_GetWindowSurface(window_)) {
    error =
        std::string("cannot draw into the window (") + SDL_GetError() + "); run with --headless";
    return false;
  }
#ifdef PC_HAVE_XLIB
  if (std::strcmp(driver, "x11") == 0) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ownFullscreen_ = SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
                     !ManagerTakesFullscreen(info.info.x11.display);
  }
#endif
  if (options_.fullscreen) SetFullscreen(true);
  SDL_StartTextInput();
  return true;
}

void WindowDisplay::Close() {
  waker_.Stop();
  // The window's surface goes with the window.
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  if (sdlUp_) SDL_Quit();
  sdlUp_ = false;
}

// ---- Events ----

void WindowDisplay::HandleEvent(Session& session, pc::Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      session.Close();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          session.Close();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      OnKeyDown(session, machine, event.key);
      break;
    case SDL_TEXTINPUT:
      if (std::exchange(dropText_, false)) break;  // the text of Alt+E and the like
      typed_.clear();
      window::KeysFromText(event.text.text, typed_);
      if (ended_) break;
      for (const pc::KeyStroke& key : typed_) session.Type(machine, key);  // dropped when full
      break;
    default:
      break;
  }
}

void WindowDisplay::OnKeyDown(Session& session, pc::Machine& machine,
                              const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
      (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (code == SDL_SCANCODE_PRINTSCREEN) {
    if (!key.repeat) RequestSave(session, machine);
    return;
  }
  // Ctrl+Alt+S saves the screen as PrintScreen does (which desktops often keep for
  // themselves); Ctrl+Alt+C starts and stops a capture. Neither reaches the program.
  if ((key.keysym.mod & KMOD_CTRL) && (key.keysym.mod & KMOD_ALT) &&
      (code == SDL_SCANCODE_S || code == SDL_SCANCODE_C)) {
    dropText_ = window::DropsFollowingText(key.keysym);
    if (key.repeat) return;
    if (code == SDL_SCANCODE_S) {
      RequestSave(session, machine);
    } else {
      session.ToggleCapture(machine);
    }
    return;
  }
  if (!key.repeat && !IsModifier(code)) keyPressed_ = true;
  dropText_ = window::DropsFollowingText(key.keysym);
  if (ended_) return;
  if (window::IsPauseKey(key.keysym)) {
    if (!key.repeat) session.Pause();
    return;
  }
  // Held keys repeat: SDL sends the key-down (and text) events again.
  if (const auto stroke = window::KeyFromKeyDown(key.keysym)) session.Type(machine, *stroke);
}

void WindowDisplay::DrainEvents(Session& session, pc::Machine& machine) {
  SDL_Event event;
  while (!savePending_ && SDL_PollEvent(&event)) HandleEvent(session, machine, event);
  if (savePending_) {
    // The events after PrintScreen stay queued until the screen is saved; closing still works.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_SYSWMEVENT) > 0) {
      HandleEvent(session, machine, event);
    }
  }
}

void WindowDisplay::Poll(Session& session, pc::Machine& machine) {
  DrainEvents(session, machine);
  TakePendingSave(session, machine);
}

void WindowDisplay::Wait(Session& session, pc::Machine& machine, pc::Nanos until) {
  // The text screen's cursor blinks on its own.
  const pc::Nanos now = machine.Now();
  if (machine.Mode() == pc::VideoMode::kText) {
    until = std::min(until, window::NextCursorToggle(now));
  }
  const pc::Nanos left = until == kForever ? kForever : until - now;
  if (left > 0) {
    SDL_Event event;
    if (savePending_) {
      // The queue must stay untouched: plain sleep, and a look for a close again soon.
      SDL_Delay(static_cast<Uint32>(std::clamp<pc::Nanos>(left / kMilli, 0, 10)));
    } else if (left == kForever) {
      if (SDL_WaitEvent(&event)) HandleEvent(session, machine, event);
    } else if (left > kEventWaitNanos) {
      // Coarse part: on the event queue in whole milliseconds, which SDL may overrun by one,
      // ending well before `until` for the precise part.
      if (SDL_WaitEventTimeout(&event, static_cast<int>(left / kMilli - 3))) {
        HandleEvent(session, machine, event);
      }
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
  }
  DrainEvents(session, machine);
  TakePendingSave(session, machine);
  // An exposed or resized window, or the cursor's blink, needs no new picture of the screen.
  if (redraw_ || window::CursorAt(machine, machine.Now()) != drawnCursor_) Show(machine);
}

// ---- PrintScreen ----

void WindowDisplay::RequestSave(Session& session, pc::Machine& machine) {
  savePending_ = true;
  TakePendingSave(session, machine);
}

void WindowDisplay::TakePendingSave(Session& session, pc::Machine& machine) {
  // The keys typed before PrintScreen are part of what the user wants to see.
  if (!savePending_ || (!ended_ && !machine.Keys().Empty())) return;
  savePending_ = false;
  session.SaveScreen(machine);
}

// ---- Presentation ----

// Renders the screen and notes where it differs from the picture shown.
void WindowDisplay::Refresh(const pc::Machine& machine) {
  // Only the pieces of rows the screen reports changed since the last look are rendered, into
  // shown_ itself; what they showed before is kept aside to compare them with. So a look
  // touches those pieces of one picture only, which stay in the caches for the drawing after.
  const bool inPlace = shown_.width > 0 && machine.ChangedPieces(pictureMark_, pieces_);
  if (inPlace) changed_.KeepPieces(shown_, pieces_, kept_);
  const pc::Rgb border = shown_.border;
  const int width = shown_.width;
  const int height = shown_.height;
  machine.RenderChanges(shown_, pictureMark_, pieces_);
  if (!inPlace || shown_.width != width || shown_.height != height || shown_.border != border) {
    changed_.Reset(shown_.width, shown_.height);
    changed_.MarkAll();
    pictureChanged_ = Rect{0, 0, shown_.width, shown_.height};
    redraw_ = true;
    return;
  }
  if (!changed_.MarkDifferences(kept_, shown_, pieces_)) return;
  pictureChanged_ = window::Union(pictureChanged_, changed_.Bounds());
}

bool WindowDisplay::BeginDrawing(window::Pixels& out) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w < 1 || surface->h < 1) return false;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) redraw_ = true;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  surface_ = surface;
  updates_.clear();
  const SDL_PixelFormat& format = *surface->format;
  const bool direct = format.BytesPerPixel == 4 && format.Rmask == 0xFF0000u &&
                      format.Gmask == 0xFF00u && format.Bmask == 0xFFu && surface->pitch % 4 == 0;
  out.width = surface->w;
  out.height = surface->h;
  if (direct) {
    out.data = static_cast<std::uint32_t*>(surface->pixels);
    out.pitch = surface->pitch / 4;
    out.opaque = format.Amask;
  } else {
    converted_.resize(static_cast<std::size_t>(surface->w) * surface->h);
    out.data = converted_.data();
    out.pitch = surface->w;
    out.opaque = 0;
  }
  return true;
}

void WindowDisplay::EndDrawing() {
  SDL_Surface* surface = surface_;
  if (!converted_.empty() && surface->pixels != nullptr &&
      static_cast<std::size_t>(surface->w) * surface->h == converted_.size()) {
    for (const SDL_Rect& r : updates_) {
      const int bytes = surface->format->BytesPerPixel;
      SDL_ConvertPixels(
          r.w, r.h, SDL_PIXELFORMAT_RGB888,
          &converted_[static_cast<std::size_t>(r.y) * surface->w + static_cast<std::size_t>(r.x)],
          surface->w * 4, surface->format->format,
          static_cast<char*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
              static_cast<std::ptrdiff_t>(r.x) * bytes,
          surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!updates_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
  }
  updates_.clear();
}

// Draws text cell `cell` of `shown_` into the window, with the cursor if it is there.
void WindowDisplay::DrawCell(const Cursor& cell, const Rect& picture, const window::Pixels& out) {
  const Rect rect = CellRect(cell);
  window::DrawScaled(shown_, rect, picture, out);
  if (drawnCursor_ == cell) {
    const Rect line{rect.x, rect.y + window::kCellHeight - window::kCursorRows, rect.w,
                    window::kCursorRows};
    window::Fill(out, window::WindowRect(line, shown_.width, shown_.height, picture), cell.colour);
  }
  const Rect drawn = window::WindowRect(rect, shown_.width, shown_.height, picture);
  updates_.push_back(SDL_Rect{drawn.x, drawn.y, drawn.w, drawn.h});
}

void WindowDisplay::Present(pc::Machine& machine) {
  Refresh(machine);
  Show(machine);
}

const pc::Frame* WindowDisplay::Picture(const pc::Machine& machine, Rect& changed) {
  Refresh(machine);
  changed = std::exchange(pictureChanged_, Rect{});
  return &shown_;
}

void WindowDisplay::Show(pc::Machine& machine) {
  const pc::Nanos now = machine.Now();
  std::optional<Cursor> cursor = window::CursorAt(machine, now);
  if (shown_.height != pc::TextScreen::kRows * window::kCellHeight) cursor.reset();
  if (shown_.width == 0 || (changed_.Count() == 0 && !redraw_ && cursor == drawnCursor_)) return;
  window::Pixels out;
  if (!BeginDrawing(out)) return;
  const std::optional<Cursor> oldCursor = drawnCursor_;
  drawnCursor_ = cursor;
  if (options_.aspect43 && shown_.height != window::kCanvasHeight) {
    DrawStretched(cursor, out);
    lastPicture_ = Rect{};  // the square picture, when it comes back, is drawn whole
  } else {
    const Rect picture = window::PictureRect(
        shown_.width, shown_.height * window::RowRepeat(shown_.height), out.width, out.height);
    // The window keeps its pixels, so a change needs only its own tiles; a new size or place of
    // the picture, and a change of most of it, take the whole window.
    const bool whole =
        redraw_ || !(picture == lastPicture_) || changed_.Count() * 2 > changed_.Total();
    if (whole) {
      window::Fill(out, Rect{0, 0, out.width, out.height}, shown_.border);
      window::DrawScaled(shown_, Rect{0, 0, shown_.width, shown_.height}, picture, out);
      updates_.push_back(SDL_Rect{0, 0, out.width, out.height});
    } else {
      changed_.Spans(spans_);
      for (const Rect& span : spans_) {
        window::DrawScaled(shown_, span, picture, out);
        const Rect drawn = window::WindowRect(span, shown_.width, shown_.height, picture);
        updates_.push_back(SDL_Rect{drawn.x, drawn.y, drawn.w, drawn.h});
      }
    }
    // The cursor's cells after the tiles, which carry no cursor.
    if (oldCursor && !whole) DrawCell({oldCursor->column, oldCursor->row, 0}, picture, out);
    if (cursor) DrawCell(*cursor, picture, out);
    lastPicture_ = picture;
  }
  EndDrawing();
  changed_.Clear();
  redraw_ = false;
}

// With --aspect 4:3 the 400- and 200-line screens are stretched to 4:3 on the CPU, whole, and
// shown at 1:1 (shrunk only in a window too small for zoom 1).
void WindowDisplay::DrawStretched(const std::optional<Cursor>& cursor, const window::Pixels& out) {
  stretchSource_ = shown_;
  if (cursor) window::DrawCursor(*cursor, stretchSource_.pixels.data(), stretchSource_.width);
  StretchToAspect(stretchSource_, AspectZoom(out.width, out.height), stretched_);
  const Rect picture =
      window::PictureRect(stretched_.width, stretched_.height, out.width, out.height);
  window::Fill(out, Rect{0, 0, out.width, out.height}, shown_.border);
  window::DrawScaled(stretched_, Rect{0, 0, stretched_.width, stretched_.height}, picture, out);
  updates_.push_back(SDL_Rect{0, 0, out.width, out.height});
}

void WindowDisplay::ToggleFullscreen() {
  SetFullscreen(!fullscreen_);
}

void WindowDisplay::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  fullscreen_ = on;
  redraw_ = true;
  if (!ownFullscreen_) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // Without a window manager the X server places and sizes the window as asked: over the
  // whole display, and back.
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) {
      fullscreen_ = false;
      return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  }
}

// ---- The end ----

namespace {

// Sets the title's UTF-8 name (_NET_WM_NAME) on X11 itself: SDL converts the title through the
// process's locale, which is "C" here, so a title with "—" or "·" would not arrive.
void SetUtf8TitleOnX11(SDL_Window* window, const std::string& text) {
#ifdef PC_TITLE_THROUGH_XLIB
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Xlib is loaded already, under SDL.
  static void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using InternAtom = Atom (*)(::Display*, const char*, Bool);
  using ChangeProperty =
      int (*)(::Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  using Flush = int (*)(::Display*);
  const auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  const auto change = reinterpret_cast<ChangeProperty>(dlsym(x11, "XChangeProperty"));
  const auto flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
  if (!intern || !change || !flush) return;
  ::Display* display = info.info.x11.display;
  const Atom utf8 = intern(display, "UTF8_STRING", False);
  change(display, info.info.x11.window, intern(display, "_NET_WM_NAME", False), utf8, 8,
         PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
         static_cast<int>(text.size()));
  flush(display);
#else
  (void)window, (void)text;
#endif
}

}  // namespace

void WindowDisplay::ShowStatus(std::string_view text) {
  status_ = text;
  ShowTitle();
}

void WindowDisplay::ShowNote(std::string_view note) {
  note_ = note;
  ShowTitle();
}

void WindowDisplay::ShowTitle() {
  if (!window_) return;
  // No status: the program's name, as the window opened.
  std::string title = status_.empty() ? name_ : status_;
  if (!note_.empty()) title += " \u2014 " + note_;
  SDL_SetWindowTitle(window_, title.c_str());
  SetUtf8TitleOnX11(window_, title);
}

void WindowDisplay::End(Session& session, pc::Machine& machine, const pc::Termination*,
                        int exitCode) {
  if (session.Closed() || !window_) return Close();
  ended_ = true;
  // The screen as the program left it, for a PrintScreen still waiting for its keys.
  TakePendingSave(session, machine);
  // The final screen stays until a key is pressed or the window is closed; the notes of the
  // session are over (standard error keeps them).
  note_.clear();
  ShowStatus(name_ + " - ended, exit status " + std::to_string(exitCode));
  Present(machine);
  keyPressed_ = false;
  while (!keyPressed_ && !session.Closed()) Wait(session, machine, kForever);
  Close();
}

}  // namespace

}  // namespace hosts

// The module's entry point (hosts/window/window_module.h), called by the program's window loader.
extern "C" __attribute__((visibility("default"))) hosts::Display* PcMakeWindowDisplay(
    const hosts::Options& options, const char* name, std::string& error) {
  auto host = std::make_unique<hosts::WindowDisplay>(name, options);
  if (!host->Open(error)) return nullptr;
  return host.release();
}
