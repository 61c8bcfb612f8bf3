// The browser front end: the display of a session (hosts/core/session.h) for a program that runs
// synchronously in a dedicated Web Worker of the page (web/pc-worker.js, which documents the
// protocol between the two and provides Module.pc).
//
// Time is virtual, as headless, but every frame boundary that the program's clock reaches
// waits until the page has drawn the frame before it at one of its animation frames, so an
// animation paced by the retrace runs at the display's rate. Where the program waits for a
// key the worker sleeps in Atomics.wait on the page's key ring and costs no CPU; while it
// computes, the screen goes to the page whenever the page has drawn the picture before, which
// it does at its animation frames. Only the rectangle of the picture that changed travels, as
// RGBA bytes that the page copies onto its canvas. The page ends a program by ending its
// worker.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hosts/core/displays.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/outputs/snapshot.h"
#include "hosts/web/sample_thinner.h"
#include "hosts/web/web_files.h"
#include "hosts/web/web_runs.h"
#include "hosts/window/window_view.h"
#include "pc/cp437.h"
#include "pc/machine.h"

namespace hosts {

namespace {

// Hands the page `count` rectangles of the picture (x, y, w, h at `rects`, in a picture of
// width x height) with their RGBA bytes at `rgba`, one after the other, and the border colour;
// the page draws them at its next animation frame.
EM_JS(void, JsPresent,
      (const std::uint8_t* rgba, const int* rects, int count, int width, int height,
       pc::Rgb border),
      { Module.pc.present(HEAPU8, HEAP32, rgba, rects, count, width, height, border); });
// What waits for the worker, without waiting: bit 0 a typed key, bit 1 the page ready for the
// next picture (it has drawn the one before, at an animation frame); or bit 2 alone: the page
// has stopped the program.
EM_JS(int, JsPoll, (), { return Module.pc.poll(); });
// The oldest typed key as code | scan << 8 (or kPauseKey), or -1 when none waits.
EM_JS(int, JsTakeKey, (), { return Module.pc.takeKey(); });
// Sleeps until a key is typed; 1 when the page has stopped the program.
EM_JS(int, JsWaitKey, (), { return Module.pc.waitKey(); });
// Sleeps until the page has drawn every picture handed over; 1 when the page has stopped the
// program.
EM_JS(int, JsAwaitPage, (), { return Module.pc.awaitPage(); });
// A snapshot of the script: the page keeps the picture under the file's name.
EM_JS(void, JsSnapshot, (const char* name), { Module.pc.snapshot(UTF8ToString(name)); });
// The line under the canvas (a simulator's parameters).
EM_JS(void, JsShowStatus, (const char* text), { Module.pc.showStatus(UTF8ToString(text)); });
// The line that says the program is paused; empty once it goes on.
EM_JS(void, JsShowPaused, (const char* text), { Module.pc.showPaused(UTF8ToString(text)); });
// The text on the screen, as lines ending in line ends, for the page's live region.
EM_JS(void, JsShowText, (const char* text), { Module.pc.showText(UTF8ToString(text)); });

// A run begins: its number, the program, its settings and the loop's parameters, the names and
// units as one string of "name unit" pairs separated by "|".
EM_JS(void, JsBeginRun,
      (int number, const char* program, double sampleTime, double timeRange, double ampFactor,
       const char* excitation, const double* values, int count, const char* names),
      {
        Module.pc.beginRun(number, UTF8ToString(program), sampleTime, timeRange, ampFactor,
                           UTF8ToString(excitation),
                           Array.from(HEAPF64.subarray(values >> 3, (values >> 3) + count)),
                           count ? UTF8ToString(names).split("|") : []);
      });
// `count` samples of run `number`: k, t, u and y, one after the other for each.
EM_JS(void, JsSamples, (int number, const double* samples, int count, int settled, int picture), {
  Module.pc.samples(number, HEAPF64.subarray(samples >> 3, (samples >> 3) + count * 4), settled > 0,
                    picture > 0);
});

EM_JS(int, JsWantsRuns, (), { return Module.pc.wantsRuns ? 1 : 0; });

// What the page's key table (PcKeyOf, hosts/web/web_page.cpp) gives for the Pause key, which
// the page hands on as it hands on every key: no stroke but the request to pause the program
// until the next key.
constexpr int kPauseKey = 0x10000;
// What the page puts into the ring for its "Record animation" (Ctrl+Alt+C): a capture starts,
// or the running one ends and the page gets its file; in the order of the keys around it.
constexpr int kCaptureKey = 0x10001;
// The capture's file in the worker's memory.
constexpr const char* kCapturePath = "/capture.gif";

constexpr int kKeyWaiting = 1;
constexpr int kPageReady = 2;
constexpr int kStopped = 4;

// The most pictures the page keeps for the script's snapshots (distinct names; a name used
// again replaces its picture), so that a long script cannot fill the tab's memory with them.
constexpr std::size_t kMaxSnapshots = 32;

class WebDisplay : public Display {
 public:
  bool FrameByFrame() const override { return true; }

  void Present(pc::Machine& machine) override { Show(machine); }

  void Poll(Session& session, pc::Machine& machine) override {
    const int waiting = JsPoll();
    if (waiting & kStopped) {
      session.Close();
      return;
    }
    if (waiting & kKeyWaiting) TakeKeys(session, machine);
    // Even an unchanged picture is handed over: the page's answer at its next animation frame
    // says when to look again. While the program computes, 20 pictures a second and the run
    // panel's samples four times a second show the run growing as well, at a third of the
    // page's work.
    if (waiting & kPageReady) {
      const double now = emscripten_get_now();
      if (now - lastComputingShow_ >= kComputingFrameMs) {
        lastComputingShow_ = now;
        if (now - lastPanelHand_ >= kPanelHandMs) {
          lastPanelHand_ = now;
          web::PanelFlush(false);
        }
        Show(machine, false);
      }
    }
  }

  void Wait(Session& session, pc::Machine& machine, pc::Nanos) override {
    if (JsWaitKey()) {
      session.Close();
      return;
    }
    TakeKeys(session, machine);
  }

  void FrameReached(Session& session, pc::Machine& machine) override {
    // The frame before is drawn first: the clock goes on at the page's animation frames.
    if (JsAwaitPage()) {
      session.Close();
      return;
    }
    Show(machine);
    TakeKeys(session, machine);
  }

  void End(Session&, pc::Machine& machine, const pc::Termination*, int) override {
    Show(machine);
    // The session has finished the capture with the program's end.
    if (capturing_) HandCapture();
  }

  void ShowStatus(std::string_view text) override { JsShowStatus(std::string(text).c_str()); }

  void ShowPaused(std::string_view text) override { JsShowPaused(std::string(text).c_str()); }

  bool Snapshot(pc::Machine& machine, std::string_view path, std::string& error) override {
    const std::string name(path);
    if (snapshots_.size() >= kMaxSnapshots && !snapshots_.contains(name)) {
      error = "the page keeps the pictures of at most " + std::to_string(kMaxSnapshots) +
              " snapshot names";
      return false;
    }
    snapshots_.insert(name);
    Show(machine);
    JsSnapshot(name.c_str());
    return true;
  }

 private:
  void TakeKeys(Session& session, pc::Machine& machine) {
    for (int key = JsTakeKey(); key >= 0; key = JsTakeKey()) {
      if (key == kPauseKey) {
        session.Pause();
        continue;
      }
      if (key == kCaptureKey) {
        ToggleCapture(session, machine);
        continue;
      }
      session.Type(machine, pc::KeyStroke{static_cast<std::uint8_t>(key),
                                          static_cast<std::uint8_t>(key >> 8)});
    }
  }

  void ToggleCapture(Session& session, pc::Machine& machine) {
    std::string error;
    if (capturing_) {
      if (!session.StopCapture(machine, error)) {
        throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, error};
      }
      HandCapture();
      return;
    }
    if (!session.StartCapture(machine, kCapturePath, error)) {
      throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, error};
    }
    capturing_ = true;
  }

  // The finished capture to the page; the worker's memory keeps no copy.
  void HandCapture() {
    capturing_ = false;
    web::HandFileToPage(kCapturePath);
    std::remove(kCapturePath);
  }

  // Renders the screen and hands the page what changed since the picture before, also when
  // nothing did (the page then still answers at its next animation frame).
  void Show(const pc::Machine& machine, bool withSamples = true) {
    if (withSamples) web::PanelFlush(true);
    Refresh(machine);
    std::size_t pixels = 0;
    for (const pc::Rect& r : spans_) pixels += static_cast<std::size_t>(r.w) * r.h;
    rgba_.resize(pixels * 4);
    rects_.clear();
    std::uint8_t* out = rgba_.data();
    for (const pc::Rect& r : spans_) {
      rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
      for (int y = r.y; y < r.y + r.h; ++y) {
        const pc::Rgb* row = &shown_.pixels[static_cast<std::size_t>(y) * shown_.width + r.x];
        for (int x = 0; x < r.w; ++x, out += 4) {
          out[0] = static_cast<std::uint8_t>(row[x] >> 16);
          out[1] = static_cast<std::uint8_t>(row[x] >> 8);
          out[2] = static_cast<std::uint8_t>(row[x]);
          out[3] = 255;
        }
      }
    }
    JsPresent(rgba_.data(), rects_.data(), static_cast<int>(spans_.size()), shown_.width,
              shown_.height, shown_.border);
    ShowText(machine);
  }

  // The screen's text, when it changed: the text screen's lines as its .txt snapshot has them;
  // on a graphics screen the lines of the characters that the program drew as text (its labels),
  // from the top, each line's characters from the left, a space where a character's width or
  // more lies between two.
  void ShowText(const pc::Machine& machine) {
    std::string text;
    if (machine.Mode() == pc::VideoMode::kText) {
      text = TextSnapshot(machine.Text());
      textFromDrawn_ = false;
    } else {
      if (textFromDrawn_ && machine.DrawnText() == drawn_) return;
      drawn_ = machine.DrawnText();
      text = DrawnLines(drawn_);
      textFromDrawn_ = true;
    }
    if (text == text_) return;
    text_ = text;
    JsShowText(text_.c_str());
  }

  static std::string DrawnLines(std::vector<pc::DrawnChar> chars) {
    std::sort(chars.begin(), chars.end(), [](const pc::DrawnChar& a, const pc::DrawnChar& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    constexpr int kCharWidth = 8;
    std::string text;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const bool first = i == 0 || chars[i].y != chars[i - 1].y;
      if (!first && chars[i].x - chars[i - 1].x >= 2 * kCharWidth) text += ' ';
      pc::AppendUtf8(text, pc::Cp437ToUnicode(chars[i].code));
      if (i + 1 == chars.size() || chars[i + 1].y != chars[i].y) text += '\n';
    }
    return text;
  }

  // Brings shown_ up to date with the screen and sets spans_ to the rectangles in which it
  // changed: the whole picture when its size did or nothing was shown yet; otherwise the
  // window's spans, so that the thin lines of the VGA figures travel as lines, not as the
  // rectangle around them.
  void Refresh(const pc::Machine& machine) {
    // Only the pieces of rows that the screen reports changed are rendered, as the window does;
    // what they showed before is kept aside to compare them with.
    const bool inPlace = shown_.width > 0 && machine.ChangedPieces(mark_, pieces_);
    if (inPlace) changed_.KeepPieces(shown_, pieces_, kept_);
    const int width = shown_.width;
    const int height = shown_.height;
    machine.RenderChanges(shown_, mark_, pieces_);
    spans_.clear();
    if (!inPlace || shown_.width != width || shown_.height != height) {
      changed_.Reset(shown_.width, shown_.height);
      spans_.push_back({0, 0, shown_.width, shown_.height});
      return;
    }
    changed_.Clear();
    if (changed_.MarkDifferences(kept_, shown_, pieces_)) changed_.Spans(spans_);
  }

  pc::Frame shown_;  // the picture as the page has it once it has drawn what was posted
  pc::Machine::ScreenMark mark_;
  std::vector<pc::PieceMask> pieces_;
  std::vector<pc::Rgb> kept_;
  window::ChangedTiles changed_;
  std::vector<pc::Rect> spans_;     // what changed, as Refresh found it
  std::vector<int> rects_;          // the same as x, y, w, h for the page
  std::vector<std::uint8_t> rgba_;  // their pixels, one rectangle after the other
  std::set<std::string, std::less<>> snapshots_;
  std::vector<pc::DrawnChar> drawn_;  // the drawn characters that text_ was made of
  std::string text_;                  // the screen's text as last handed over
  bool textFromDrawn_ = false;        // text_ is made of drawn_ (a graphics screen's)
  bool capturing_ = false;            // the page's capture runs
  // While the program computes: when a picture and the samples last went to the page (ms of
  // the worker's clock), and how often they go.
  static constexpr double kComputingFrameMs = 1000.0 / 20;
  static constexpr double kPanelHandMs = 250;
  double lastComputingShow_ = -1e9;
  double lastPanelHand_ = -1e9;
};

// The run panel's share of the worker: the current run's samples (a long one reduced by the
// plotter to buckets, pc::RunLog::SampleBucket) and what waits for the page.
class Panel {
 public:
  void BeginRun(const std::string& program, const pc::RunSettings& s) {
    Hand(false, false);
    ++number_;
    const double expected = s.sampleTime > 0 ? s.timeRange / s.sampleTime + 1 : 0;
    bucket_ = web::ReducedBucket(expected);
    thinner_.Begin(expected);
    std::vector<double> values;
    std::string names;
    for (const pc::ModelParameter& p : s.parameters) {
      values.push_back(p.value);
      if (!names.empty()) names += '|';
      names += p.name + " " + p.unit;
    }
    JsBeginRun(number_, program.c_str(), s.sampleTime, s.timeRange, s.ampFactor,
               s.excitation.c_str(), values.data(), static_cast<int>(values.size()), names.c_str());
  }

  std::int64_t Bucket() const { return bucket_; }

  void Sample(std::int64_t k, double t, double u, double y, bool reduced) {
    if (number_ == 0) return;
    const web::RunPoint p{static_cast<double>(k), t, u, y};
    if (reduced) {
      Put(p);
    } else {
      thinner_.Add(p);
    }
  }

  // What waits goes to the page, a bucket begun as it is; `settled`: the program has stopped
  // computing for now, which the page hears even when no sample waits; `picture`: with the
  // picture handed over next.
  void Hand(bool settled, bool picture) {
    thinner_.Finish();
    Flush(settled, picture);
  }

 private:
  void Flush(bool settled, bool picture) {
    if (filled_ == 0 && (!settled || settledSent_ || number_ == 0)) return;
    JsSamples(number_, pending_.data(), static_cast<int>(filled_ / 4), settled ? 1 : 0,
              picture ? 1 : 0);
    settledSent_ = settled;
    filled_ = 0;
  }

  void Put(const web::RunPoint& p) {
    double* at = pending_.data() + filled_;
    at[0] = p.k;
    at[1] = p.t;
    at[2] = p.u;
    at[3] = p.y;
    filled_ += 4;
    if (filled_ == pending_.size()) Flush(false, false);
  }

  struct ToPage {
    Panel* panel;
    void operator()(const web::RunPoint& p) const { panel->Put(p); }
  };

  // The most samples that wait for the page before they go without a picture.
  static constexpr std::size_t kBatch = 16384;

  int number_ = 0;
  bool settledSent_ = false;  // the last samples went with `settled`
  std::int64_t bucket_ = 0;
  web::SampleThinner<ToPage> thinner_{ToPage{this}};
  std::array<double, kBatch * 4> pending_{};  // k, t, u, y of each sample that waits
  std::size_t filled_ = 0;                    // of pending_
};

Panel panel;

}  // namespace

void web::PanelBeginRun(const std::string& program, const pc::RunSettings& settings) {
  panel.BeginRun(program, settings);
}

void web::PanelSample(std::int64_t k, double t, double u, double y, bool reduced) {
  panel.Sample(k, t, u, y, reduced);
}

std::int64_t web::PanelBucket() {
  return panel.Bucket();
}

bool web::PanelWanted() {
  return JsWantsRuns() != 0;
}

void web::PanelFlush(bool settled) {
  panel.Hand(settled, true);
}

std::unique_ptr<Display> MakeWindowDisplay(const Options&, const char*, std::string&) {
  return std::make_unique<WebDisplay>();
}

}  // namespace hosts

#endif  // __EMSCRIPTEN__
