// The browser front end (WebAssembly with Asyncify): the emulated screen on a canvas, keys from
// the page's keyboard events, the frame clock from the browser's animation frames.
//
// Time is virtual, as headless, but every frame boundary that the program's clock crosses waits
// for the browser's next animation frame, so an animation paced by the retrace runs at the
// display's rate; a program waiting for a key sleeps on a promise and costs no CPU.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstddef>
#include <memory>

#include "hosts/front_end.h"
#include "hosts/web_keys.h"
#include "hosts/window_view.h"
#include "pc/machine.h"

namespace hosts {

namespace {

// The frame last shown, for the page's 4:3 view (PcStretchedFrame).
const pc::Frame* gShownFrame = nullptr;

// The page's side (web/pc-web.js) provides Module.pc with these operations.
EM_JS(void, JsPresent, (const pc::Rgb* pixels, int width, int height, pc::Rgb border),
      { Module.pc.present(HEAPU32, pixels, width, height, border); });
// The oldest typed key as code | scan << 8, or -1 when none waits.
EM_JS(int, JsTakeKey, (), { return Module.pc.takeKey(); });
EM_ASYNC_JS(void, JsWaitKey, (), { await Module.pc.waitKey(); });
EM_ASYNC_JS(void, JsNextFrame, (), { await Module.pc.nextFrame(); });

class WebHost : public FrontEnd {
 public:
  ~WebHost() override { gShownFrame = nullptr; }

  void Begin(pc::Machine& machine) override { Present(machine); }

  void WaitInput(pc::Machine& machine, pc::InputWait wait) override {
    TakeKeys(machine);
    if (wait == pc::InputWait::kPoll) {
      if (machine.Keys().Empty()) AdvanceTo(machine, now_ + kPollNanos);
      return;
    }
    while (machine.Keys().Empty()) {
      Present(machine);
      JsWaitKey();
      TakeKeys(machine);
    }
  }

  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override {
    if (nextEdge > now_) AdvanceTo(machine, nextEdge);
  }

  void Pace(pc::Machine& machine) override {
    AdvanceTo(machine, now_ + pc::VgaAdapter::kFrameNanos);
  }

  pc::Nanos Now() const override { return now_; }

  void End(pc::Machine& machine, const pc::Termination*) override { Present(machine); }

 private:
  static constexpr pc::Nanos kPollNanos = 1'000'000;

  void TakeKeys(pc::Machine& machine) {
    while (!machine.Keys().Full()) {
      const int key = JsTakeKey();
      if (key < 0) break;
      machine.Keys().Push(
          pc::KeyStroke{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8)});
    }
  }

  // Moves the clock to `t`; crossing into a new frame shows the screen and waits for the
  // browser's next animation frame.
  void AdvanceTo(pc::Machine& machine, pc::Nanos t) {
    if (t / pc::VgaAdapter::kFrameNanos > now_ / pc::VgaAdapter::kFrameNanos) {
      Present(machine);
      JsNextFrame();
    }
    now_ = t;
  }

  void Present(pc::Machine& machine) {
    machine.Render(frame_);
    gShownFrame = &frame_;
    JsPresent(frame_.pixels.data(), frame_.width, frame_.height, frame_.border);
  }

  pc::Nanos now_ = 0;
  pc::Frame frame_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const Options&, const char*, std::string&) {
  return std::make_unique<WebHost>();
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
  hosts::window::StretchToAspect(*hosts::gShownFrame, zoom, stretched);
  return stretched.pixels.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE char* PcKeyEventBuffer() {
  return keyEvent;
}

// The PC key of the event in the buffer with `modifiers` held: code | scan << 8, or -1 when the
// PC has none.
extern "C" EMSCRIPTEN_KEEPALIVE int PcKeyOf(int modifiers) {
  keyEvent[kKeyTextSize - 1] = keyEvent[2 * kKeyTextSize - 1] = '\0';
  const auto stroke = hosts::web::KeyFromBrowser(keyEvent, keyEvent + kKeyTextSize,
                                                 static_cast<unsigned>(modifiers));
  return stroke ? stroke->code | stroke->scan << 8 : -1;
}

#endif  // __EMSCRIPTEN__
