#include "platform/crt.h"
#include "platform/graph.h"
#include "workbench/workbench.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <vector>

#include "hosts/web/sample_thinner.h"
#endif

void StartUp() {
  crt::ClrScr();
  RunParams.GraphMode = graph::CGAHi;
  RunParams.UnitHeight = 60;
  RunParams.PlotWidth = 600;
  // The driver is opened once only to learn the screen's size; the dialog needs the text screen.
  std::int16_t driver = graph::CGA;
  graph::InitGraph(driver, RunParams.GraphMode, "a:\\");
  RunParams.MaxX = static_cast<std::int16_t>(graph::GetMaxX());
  RunParams.MaxY = static_cast<std::int16_t>(graph::GetMaxY());
  graph::RestoreCrtMode();
  crt::TextAttr() = 15;
}

void EnterGraphics() {
  graph::SetGraphMode(RunParams.GraphMode);
  graph::SetTextJustify(graph::LeftText, graph::BottomText);
  graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
}

int SimulatorProgram() {
  StartUp();
  AskRunParams();
  RunParams.QuitRequested = false;
  EnterGraphics();
  ModelInit();
  do {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    ReportRun();
    PlotResponse();
    CommandLoop(RunParams.QuitRequested);
  } while (!RunParams.QuitRequested);
  graph::CloseGraph();
  return 0;
}

#ifdef __EMSCRIPTEN__
// The page's finer-sampled comparison (web/pc-worker.js, "compute"): a module loaded without
// running its program computes one run of the settings in Module.compute ({ sampleTime,
// timeRange, ampFactor, excitation, parameters: [{ value }] }, the parameters in the order of
// ModelParameters) and hands its samples, thinned as the run panel's, to
// Module.compute.samples(Float64Array of k, t, u, y for each), in batches.
namespace {

// i >= 0: the value of parameter i; -1, -2, -3: the sampling time, the time range, the
// amplitude factor; -4: the excitation as 0 impulse, 1 ramp, 2 step.
EM_JS(double, JsComputeValue, (int i), {
  const c = Module.compute;
  if (i >= 0) return c.parameters[i].value;
  if (i == -4) return [ "impulse", "ramp", "step" ].indexOf(c.excitation);
  return [ c.sampleTime, c.timeRange, c.ampFactor ][-1 - i];
});
EM_JS(int, JsComputeParameterCount, (), { return Module.compute.parameters.length; });
EM_JS(void, JsComputeSamples, (const double* samples, int count),
      { Module.compute.samples(HEAPF64.subarray(samples >> 3, (samples >> 3) + count * 4)); });

class ComputedSamples final : public pc::RunLog {
 public:
  void BeginRun(const pc::RunSettings& run) override {
    thinner_.Begin(run.sampleTime > 0 ? run.timeRange / run.sampleTime + 1 : 0);
  }
  bool WantsSamples() const override { return true; }
  void Sample(std::int64_t k, double t, double u, double y) override {
    thinner_.Add({static_cast<double>(k), t, u, y});
  }
  void Finish() {
    thinner_.Finish();
    Flush();
  }

 private:
  // The kept samples go to the page in batches, and at least four times a second while the
  // run is computed, so that its line grows however few of them a long run keeps.
  struct Put {
    ComputedSamples* to;
    void operator()(const hosts::web::RunPoint& p) const {
      to->pending_.insert(to->pending_.end(), {p.k, p.t, p.u, p.y});
      if (to->pending_.size() >= 4 * kBatch || emscripten_get_now() - to->flushed_ >= kHandMs) {
        to->Flush();
      }
    }
  };
  void Flush() {
    flushed_ = emscripten_get_now();
    if (pending_.empty()) return;
    JsComputeSamples(pending_.data(), static_cast<int>(pending_.size() / 4));
    pending_.clear();
  }

  static constexpr std::size_t kBatch = 8192;
  static constexpr double kHandMs = 250;
  double flushed_ = emscripten_get_now();  // ms of the worker's clock
  hosts::web::SampleThinner<Put> thinner_{Put{this}};
  std::vector<double> pending_;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void PcComputeRun() {
  pc::RunSettings settings;
  settings.sampleTime = JsComputeValue(-1);
  settings.timeRange = JsComputeValue(-2);
  settings.ampFactor = JsComputeValue(-3);
  const char* const kinds[] = {"impulse", "ramp", "step"};
  const int kind = static_cast<int>(JsComputeValue(-4));
  settings.excitation = kinds[kind >= 0 && kind < 3 ? kind : 2];
  ModelInit();
  settings.parameters = ModelParameters();
  const int given = JsComputeParameterCount();
  for (int i = 0; i < given && i < static_cast<int>(settings.parameters.size()); ++i) {
    settings.parameters[static_cast<std::size_t>(i)].value = JsComputeValue(i);
  }
  ComputedSamples samples;
  ComputeRun(settings, samples);
  samples.Finish();
}
#endif  // __EMSCRIPTEN__
