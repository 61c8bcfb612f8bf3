// The browser front end (WebAssembly with Asyncify): the display of a session
// (hosts/core/session.h) on a canvas, keys from the page's keyboard events, the frame clock from
// the browser's animation frames.
//
// Time is virtual, as headless, but every frame boundary that the program's clock reaches
// waits for the browser's next animation frame, so an animation paced by the retrace runs at
// the display's rate; a program waiting for a key sleeps on a promise and costs no CPU. A
// program that computes for long yields to the browser once per animation frame, so that the
// page shows its screen and stays answerable. When the page stops the session (another program,
// "Start again"), the next yield ends the program for good.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <string>

#include "hosts/core/aspect.h"
#include "hosts/core/displays.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/web/web_keys.h"
#include "pc/machine.h"

namespace hosts {

namespace {

// The frame last shown, for the page's 4:3 view (PcStretchedFrame).
const pc::Frame* gShownFrame = nullptr;

// The page's side (web/pc-web.js) provides Module.pc with these operations.
EM_JS(void, JsPresent, (const pc::Rgb* pixels, int width, int height, pc::Rgb border),
      { Module.pc.present(HEAPU32, pixels, width, height, border); });
// The oldest typed key as code | scan << 8 (or kPauseKey), or -1 when none waits.
EM_JS(int, JsTakeKey, (), { return Module.pc.takeKey(); });
// Both resolve to 1 once the page has stopped the session.
EM_ASYNC_JS(int, JsWaitKey, (), { return await Module.pc.waitKey(); });
EM_ASYNC_JS(int, JsNextFrame, (), { return await Module.pc.nextFrame(); });
// A snapshot of the script: the page keeps the canvas's pixels under the file's name.
EM_JS(void, JsSnapshot, (const char* name), { Module.pc.snapshot(UTF8ToString(name)); });
// The line under the canvas (a simulator's parameters).
EM_JS(void, JsShowStatus, (const char* text), { Module.pc.showStatus(UTF8ToString(text)); });

// What PcKeyOf gives for the Pause key, which the page hands on as it hands on every key: no
// stroke but the request to pause the program until the next key.
constexpr int kPauseKey = 0x10000;

// Real time between two yields of a computing program: one animation frame.
constexpr double kYieldMs = 1000.0 / 60;

class WebDisplay : public Display {
 public:
  ~WebDisplay() override { gShownFrame = nullptr; }

  bool FrameByFrame() const override { return true; }

  void Present(pc::Machine& machine) override {
    machine.Render(frame_);
    gShownFrame = &frame_;
    JsPresent(frame_.pixels.data(), frame_.width, frame_.height, frame_.border);
  }

  void Poll(Session& session, pc::Machine& machine) override {
    TakeKeys(session, machine);
    if (emscripten_get_now() - lastYield_ < kYieldMs) return;
    // Computing for a frame's time: show the screen and let the browser run.
    Present(machine);
    Yield(session, JsNextFrame());
    TakeKeys(session, machine);
  }

  void Wait(Session& session, pc::Machine& machine, pc::Nanos) override {
    Yield(session, JsWaitKey());
    TakeKeys(session, machine);
  }

  void FrameReached(Session& session, pc::Machine& machine) override {
    Present(machine);
    Yield(session, JsNextFrame());
    TakeKeys(session, machine);
  }

  void End(Session&, pc::Machine& machine, const pc::Termination*, int) override {
    Present(machine);
  }

  void ShowStatus(std::string_view text) override { JsShowStatus(std::string(text).c_str()); }

  bool Snapshot(pc::Machine& machine, std::string_view path, std::string&) override {
    Present(machine);
    JsSnapshot(std::string(path).c_str());
    return true;
  }

 private:
  void TakeKeys(Session& session, pc::Machine& machine) {
    for (int key = JsTakeKey(); key >= 0; key = JsTakeKey()) {
      if (key == kPauseKey) {
        session.Pause();
        continue;
      }
      session.Type(machine, pc::KeyStroke{static_cast<std::uint8_t>(key),
                                          static_cast<std::uint8_t>(key >> 8)});
    }
  }

  void Yield(Session& session, int stopped) {
    lastYield_ = emscripten_get_now();
    if (stopped) session.Close();
  }

  double lastYield_ = 0;
  pc::Frame frame_;
};

}  // namespace

std::unique_ptr<Display> MakeWindowDisplay(const Options&, const char*, std::string&) {
  return std::make_unique<WebDisplay>();
}

}  // namespace hosts

// The page asks the key table about a keydown event through this buffer: the event's code and
// its key text, each as UTF-8 ending in a zero byte, in the buffer's two halves. (A direct call
// with strings would wait for the program while it sleeps for a key.)
namespace {
constexpr std::size_t kKeyTextSize = 64;
char keyEvent[2 * kKeyTextSize];
}  // namespace

// The frame last shown at 4:3 and `zoom` ((width x zoom) x (480 x zoom) pixels, as the window's
// --aspect 4:3 shows it), for the page's 4:3 switch; null before the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE const pc::Rgb* PcStretchedFrame(int zoom) {
  static pc::Frame stretched;
  if (!hosts::gShownFrame) return nullptr;
  hosts::StretchToAspect(*hosts::gShownFrame, zoom, stretched);
  return stretched.pixels.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE char* PcKeyEventBuffer() {
  return keyEvent;
}

// The PC key of the event in the buffer with `modifiers` held: code | scan << 8, kPauseKey
// (65536) for the Pause key, or -1 when the PC has none.
extern "C" EMSCRIPTEN_KEEPALIVE int PcKeyOf(int modifiers) {
  keyEvent[kKeyTextSize - 1] = keyEvent[2 * kKeyTextSize - 1] = '\0';
  if (hosts::web::IsPauseFromBrowser(keyEvent)) return hosts::kPauseKey;
  const auto stroke = hosts::web::KeyFromBrowser(keyEvent, keyEvent + kKeyTextSize,
                                                 static_cast<unsigned>(modifiers));
  return stroke ? stroke->code | stroke->scan << 8 : -1;
}

#endif  // __EMSCRIPTEN__
