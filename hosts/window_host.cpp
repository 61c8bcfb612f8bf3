// The window host: the emulated screen in a desktop window through SDL2, keys from the
// keyboard, and the frame clock in real time.
//
// The display of a session (hosts/session.h) on the program's thread. The session presents the
// screen at most once per frame of the frame clock, also while the program computes, and has
// the window wait for its events: a waiting program blocks on the event queue, waking only for
// events and the cursor blink; a program polling the retrace sleeps until the edge. After the
// program's end the final screen stays, the title saying so, until a key or a close.
#include <SDL.h>
#include <SDL_syswm.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define PC_TITLE_THROUGH_XLIB 1
#endif

#include <algorithm>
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

#include "hosts/session.h"
#include "hosts/snapshot.h"
#include "hosts/window_keys.h"
#include "hosts/window_module.h"
#include "hosts/window_view.h"
#include "hosts/x11_errors.h"
#include "pc/machine.h"

namespace hosts {

namespace {

using Clock = std::chrono::steady_clock;
using window::Cursor;
using window::Rect;

constexpr pc::Nanos kMilli = 1'000'000;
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

bool IsModifier(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) ||
         code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR ||
         code == SDL_SCANCODE_SCROLLLOCK || code == SDL_SCANCODE_MODE;
}

class WindowHost final : public Display {
 public:
  WindowHost(std::string name, const Options& options)
      : name_(std::move(name)), options_(options) {}
  ~WindowHost() override { Close(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool Open(std::string& error);

  bool RealClock() const override { return true; }
  void End(Session& session, pc::Machine& machine, const pc::Termination* end,
           int exitCode) override;
  void Present(pc::Machine& machine) override;
  void Poll(Session& session, pc::Machine& machine) override;
  void Wait(Session& session, pc::Machine& machine, pc::Nanos until) override;
  void ShowStatus(std::string_view text) override;

 private:
  void Close();

  // Events.
  void HandleEvent(Session& session, pc::Machine& machine, const SDL_Event& event);
  void OnKeyDown(Session& session, pc::Machine& machine, const SDL_KeyboardEvent& key);
  void DrainEvents(Session& session, pc::Machine& machine);

  // PrintScreen (and Ctrl+Alt+S).
  void RequestSave(pc::Machine& machine);
  // Ctrl+Alt+C: a capture into PROGRAM-NNN.gif starts, or the running one ends.
  void ToggleCapture(Session& session, pc::Machine& machine);
  std::string capturePath_;
  void TakePendingSave(pc::Machine& machine);
  void SaveScreen(pc::Machine& machine);

  // Presentation. Show() brings the window up to date with `shown_` and the cursor; Refresh()
  // renders the screen into `shown_` first.
  void Show(pc::Machine& machine);
  void Refresh(const pc::Machine& machine);
  bool EnsureTexture();
  void PresentStretched(const std::optional<Cursor>& cursor);
  void Upload(const Rect& rect);
  void UploadCell(const Cursor& cell);
  void ToggleFullscreen();

  std::string name_;
  Options options_;

  bool sdlUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // --aspect 4:3: the stretched picture and its texture.
  pc::Frame stretchSource_;
  pc::Frame stretched_;
  SDL_Texture* stretchTexture_ = nullptr;
  int stretchWidth_ = 0;
  int stretchHeight_ = 0;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool softwareRenderer_ = false;  // the window keeps its pixels between presents
  bool fullscreen_ = false;
  bool ended_ = false;  // the program is over: keys only dismiss the final screen

  bool savePending_ = false;  // PrintScreen waits for the keys typed before it to be taken
  bool keyPressed_ = false;   // a key went down (dismisses the final screen)
  std::vector<pc::KeyStroke> typed_;
  bool dropText_ = false;  // the last key-down was Alt+E or the like, whose text is not a key

  // The picture: `shown_` is the last rendered screen; its tiles in `changed_` are not in the
  // texture and the window yet, the others are (apart from the cursor).
  pc::Frame shown_;
  pc::Frame scratch_;
  pc::Machine::ScreenMark scratchMark_;       // the picture scratch_ holds
  std::vector<pc::PieceMask> scratchPieces_;  // the pieces its last look rendered, per row
  window::ChangedTiles changed_;
  std::vector<Rect> spans_;
  bool redraw_ = true;  // the window needs the whole picture again (exposed, resized)
  std::optional<Cursor> drawnCursor_;
  Rect lastPicture_;
};

bool WindowHost::Open(std::string& error) {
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
  // The software renderer starts fast and needs no GPU; the environment may choose another.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const std::string where =
      chosen ? std::string("SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER")
      : x11  ? std::string("DISPLAY=") + std::getenv("DISPLAY")
             : std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
  if (x11) TolerateEventsToGoneWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = "cannot open a window on " + where + " (" + SDL_GetError() + "); run with --headless";
    return false;
  }
  sdlUp_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    error = "no display for a window (" + where + " shows nothing); run with --headless";
    return false;
  }
#ifdef PC_HAVE_XLIB
  if (std::strcmp(driver, "x11") == 0) WatchX11Connection();
#endif

  int zoom = options_.scale;
  std::optional<Rect> avail;
  SDL_Rect usable;
  if (zoom == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    avail = Rect{0, 0, usable.w, usable.h - kDecorationHeight};
  }
  if (zoom == 0) zoom = avail ? window::FitZoom(avail->w, avail->h) : 1;
  const Rect size = window::WindowSize(zoom, avail);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = options_.fullscreen;
  window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, flags);
  if (!window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, window::kCanvasWidth / 4, window::kCanvasHeight / 4);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    // Some video drivers give the software renderer no window surface: take what they offer.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (!renderer_) {
    error =
        std::string("cannot draw into the window (") + SDL_GetError() + "); run with --headless";
    return false;
  }
  SDL_RendererInfo info;
  softwareRenderer_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_StartTextInput();
  return true;
}

void WindowHost::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (stretchTexture_) SDL_DestroyTexture(stretchTexture_);
  stretchTexture_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlUp_) SDL_Quit();
  sdlUp_ = false;
}

// ---- Events ----

void WindowHost::HandleEvent(Session& session, pc::Machine& machine, const SDL_Event& event) {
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

void WindowHost::OnKeyDown(Session& session, pc::Machine& machine, const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
      (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (code == SDL_SCANCODE_PRINTSCREEN) {
    if (!key.repeat) RequestSave(machine);
    return;
  }
  // Ctrl+Alt+S saves the screen as PrintScreen does (which desktops often keep for
  // themselves); Ctrl+Alt+C starts and stops a capture. Neither reaches the program.
  if ((key.keysym.mod & KMOD_CTRL) && (key.keysym.mod & KMOD_ALT) &&
      (code == SDL_SCANCODE_S || code == SDL_SCANCODE_C)) {
    dropText_ = window::DropsFollowingText(key.keysym);
    if (key.repeat) return;
    if (code == SDL_SCANCODE_S) {
      RequestSave(machine);
    } else {
      ToggleCapture(session, machine);
    }
    return;
  }
  if (!key.repeat && !IsModifier(code)) keyPressed_ = true;
  dropText_ = window::DropsFollowingText(key.keysym);
  if (ended_) return;
  // Held keys repeat: SDL sends the key-down (and text) events again.
  if (const auto stroke = window::KeyFromKeyDown(key.keysym)) session.Type(machine, *stroke);
}

void WindowHost::DrainEvents(Session& session, pc::Machine& machine) {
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

void WindowHost::Poll(Session& session, pc::Machine& machine) {
  DrainEvents(session, machine);
  TakePendingSave(machine);
}

void WindowHost::Wait(Session& session, pc::Machine& machine, pc::Nanos until) {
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
    } else if (left > 4 * kMilli) {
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
  TakePendingSave(machine);
  // An exposed or resized window, or the cursor's blink, needs no new picture of the screen.
  if (redraw_ || window::CursorAt(machine, machine.Now()) != drawnCursor_) Show(machine);
}

// ---- PrintScreen ----

void WindowHost::ToggleCapture(Session& session, pc::Machine& machine) {
  std::string error;
  if (session.Capturing()) {
    if (!session.StopCapture(machine, error)) {
      throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, name_ + ": " + error};
    }
    std::fprintf(stderr, "%s: captured %s\n", name_.c_str(), capturePath_.c_str());
    return;
  }
  // The first PROGRAM-NNN.gif that does not exist yet.
  for (int n = 1;; ++n) {
    char name[512];
    std::snprintf(name, sizeof name, "%s-%03d.gif", name_.c_str(), n);
    if (FILE* f = std::fopen(name, "rb")) {
      std::fclose(f);
      continue;
    }
    capturePath_ = name;
    break;
  }
  if (!session.StartCapture(machine, capturePath_, error)) {
    throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, name_ + ": " + error};
  }
  std::fprintf(stderr, "%s: capturing into %s\n", name_.c_str(), capturePath_.c_str());
}

void WindowHost::RequestSave(pc::Machine& machine) {
  savePending_ = true;
  TakePendingSave(machine);
}

void WindowHost::TakePendingSave(pc::Machine& machine) {
  // The keys typed before PrintScreen are part of what the user wants to see.
  if (!savePending_ || (!ended_ && !machine.Keys().Empty())) return;
  savePending_ = false;
  SaveScreen(machine);
}

void WindowHost::SaveScreen(pc::Machine& machine) {
  pc::Frame frame;
  machine.Render(frame);
  const std::string path = FreshPngName(name_);
  std::string error;
  if (WritePng(path, frame, error)) {
    std::fprintf(stderr, "%s: screen saved as %s\n", name_.c_str(), path.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), error.c_str());
  }
}

// ---- Presentation ----

// Renders the screen and notes where it differs from the picture shown.
void WindowHost::Refresh(const pc::Machine& machine) {
  // Only the pieces of rows the screen reports changed since the last look are rendered into
  // scratch_, which holds the same picture as shown_ between two looks; only they are compared
  // and copied.
  machine.RenderChanges(scratch_, scratchMark_, scratchPieces_);
  if (scratch_.width != shown_.width || scratch_.height != shown_.height ||
      scratch_.border != shown_.border) {
    shown_ = scratch_;
    changed_.Reset(shown_.width, shown_.height);
    changed_.MarkAll();
    redraw_ = true;
    return;
  }
  if (!changed_.MarkDifferences(shown_, scratch_, scratchPieces_)) return;
  const int width = shown_.width;
  for (std::size_t y = 0; y < scratchPieces_.size(); ++y) {
    pc::ForEachPieceRun(scratchPieces_[y] & pc::AllPieces(width), [&](int first, int count) {
      const int x = first * pc::kPieceWidth;
      const int n = std::min(count * pc::kPieceWidth, width - x);
      const std::size_t at = y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      std::memcpy(&shown_.pixels[at], &scratch_.pixels[at],
                  sizeof(pc::Rgb) * static_cast<std::size_t>(n));
    });
  }
}

bool WindowHost::EnsureTexture() {
  if (texture_ && textureWidth_ == shown_.width && textureHeight_ == shown_.height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               shown_.width, shown_.height);
  textureWidth_ = shown_.width;
  textureHeight_ = shown_.height;
  changed_.MarkAll();
  redraw_ = true;
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

// Copies a rectangle of `shown_` into the texture.
void WindowHost::Upload(const Rect& r) {
  const SDL_Rect rect{r.x, r.y, r.w, r.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
  for (int y = 0; y < r.h; ++y) {
    std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                &shown_.pixels[static_cast<std::size_t>(r.y + y) * shown_.width + r.x],
                sizeof(pc::Rgb) * static_cast<std::size_t>(r.w));
  }
  SDL_UnlockTexture(texture_);
}

// Copies one 8 x 16 text cell of `shown_` into the texture, with the cursor if it is there.
void WindowHost::UploadCell(const Cursor& cell) {
  const Rect rect = CellRect(cell);
  Upload(rect);
  if (drawnCursor_ != cell) return;
  const SDL_Rect cellRect{rect.x, rect.y, rect.w, rect.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &cellRect, &pixels, &pitch) != 0) return;
  window::DrawCursor(cell, static_cast<pc::Rgb*>(pixels),
                     pitch / static_cast<int>(sizeof(pc::Rgb)));
  SDL_UnlockTexture(texture_);
}

void WindowHost::Present(pc::Machine& machine) {
  Refresh(machine);
  Show(machine);
}

void WindowHost::Show(pc::Machine& machine) {
  const pc::Nanos now = machine.Now();
  std::optional<Cursor> cursor = window::CursorAt(machine, now);
  if (shown_.height != pc::TextScreen::kRows * window::kCellHeight) cursor.reset();
  if (shown_.width == 0 || (changed_.Count() == 0 && !redraw_ && cursor == drawnCursor_)) return;
  if (options_.aspect43 && shown_.height != window::kCanvasHeight) {
    PresentStretched(cursor);
    return;
  }
  if (!EnsureTexture()) return;

  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  const Rect picture = window::PictureRect(
      shown_.width, shown_.height * window::RowRepeat(shown_.height), outWidth, outHeight);
  // The software renderer keeps the window's pixels, so a change needs only its own tiles;
  // other renderers, a new size or place of the picture, and a change of most of it take the
  // whole picture.
  const bool whole = redraw_ || !softwareRenderer_ || !(picture == lastPicture_) ||
                     picture.w % shown_.width != 0 || picture.h % shown_.height != 0 ||
                     changed_.Count() * 2 > changed_.Total();
  const std::optional<Cursor> oldCursor = drawnCursor_;
  drawnCursor_ = cursor;
  changed_.Spans(spans_);
  for (const Rect& span : spans_) Upload(span);
  // The cursor's cells after the tiles, which carry no cursor.
  if (oldCursor) UploadCell({oldCursor->column, oldCursor->row, 0});
  if (cursor) UploadCell(*cursor);

  if (whole) {
    const pc::Rgb border = shown_.border;
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(border >> 16),
                           static_cast<Uint8>(border >> 8), static_cast<Uint8>(border), 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dst{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else {
    const int zoom = picture.w / shown_.width;
    const int rowZoom = picture.h / shown_.height;
    const auto copy = [&](const Rect& r) {
      const SDL_Rect src{r.x, r.y, r.w, r.h};
      const SDL_Rect dst{picture.x + r.x * zoom, picture.y + r.y * rowZoom, r.w * zoom,
                         r.h * rowZoom};
      SDL_RenderCopy(renderer_, texture_, &src, &dst);
    };
    for (const Rect& span : spans_) copy(span);
    if (oldCursor) copy(CellRect(*oldCursor));
    if (cursor) copy(CellRect(*cursor));
  }
  SDL_RenderPresent(renderer_);
  lastPicture_ = picture;
  changed_.Clear();
  redraw_ = false;
}

// With --aspect 4:3 the 400- and 200-line screens are stretched to 4:3 on the CPU, whole, and
// shown at 1:1 (shrunk only in a window too small for zoom 1).
void WindowHost::PresentStretched(const std::optional<Cursor>& cursor) {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  stretchSource_ = shown_;
  if (cursor) window::DrawCursor(*cursor, stretchSource_.pixels.data(), stretchSource_.width);
  window::StretchToAspect(stretchSource_, window::AspectZoom(outWidth, outHeight), stretched_);
  if (!stretchTexture_ || stretchWidth_ != stretched_.width ||
      stretchHeight_ != stretched_.height) {
    if (stretchTexture_) SDL_DestroyTexture(stretchTexture_);
    stretchTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          stretched_.width, stretched_.height);
    stretchWidth_ = stretched_.width;
    stretchHeight_ = stretched_.height;
    if (!stretchTexture_) return;
    SDL_SetTextureScaleMode(stretchTexture_, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(stretchTexture_, nullptr, stretched_.pixels.data(),
                    stretched_.width * static_cast<int>(sizeof(pc::Rgb)));
  const Rect picture =
      window::PictureRect(stretched_.width, stretched_.height, outWidth, outHeight);
  const pc::Rgb border = shown_.border;
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(border >> 16),
                         static_cast<Uint8>(border >> 8), static_cast<Uint8>(border), 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{picture.x, picture.y, picture.w, picture.h};
  SDL_RenderCopy(renderer_, stretchTexture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  drawnCursor_ = cursor;
  lastPicture_ = Rect{};  // the square picture, when it comes back, is drawn whole
  changed_.Clear();
  redraw_ = false;
}

void WindowHost::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  redraw_ = true;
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

void WindowHost::ShowStatus(std::string_view text) {
  if (!window_) return;
  const std::string title(text);
  SDL_SetWindowTitle(window_, title.c_str());
  SetUtf8TitleOnX11(window_, title);
}

void WindowHost::End(Session& session, pc::Machine& machine, const pc::Termination*, int exitCode) {
  if (session.Closed() || !window_) return Close();
  ended_ = true;
  // The screen as the program left it, for a PrintScreen still waiting for its keys.
  TakePendingSave(machine);
  // The final screen stays until a key is pressed or the window is closed.
  ShowStatus(name_ + " - ended, exit status " + std::to_string(exitCode));
  Present(machine);
  keyPressed_ = false;
  while (!keyPressed_ && !session.Closed()) Wait(session, machine, kForever);
  Close();
}

}  // namespace

}  // namespace hosts

// The module's entry point (hosts/window_module.h), called by the program's window loader.
extern "C" __attribute__((visibility("default"))) hosts::Display* PcMakeWindowDisplay(
    const hosts::Options& options, const char* name, std::string& error) {
  auto host = std::make_unique<hosts::WindowHost>(name, options);
  if (!host->Open(error)) return nullptr;
  return host.release();
}
