// A run computed without drawing, for the page's comparison of a run with a finer-sampled one.
#include <array>
#include <string>

#include "pc/termination.h"
#include "workbench/model.h"
#include "workbench/model_run.h"
#include "workbench/workbench.h"

void ComputeRun(const pc::RunSettings& settings, pc::RunLog& log) {
  RunParams.SampleTime = settings.sampleTime;
  RunParams.TimeRange = settings.timeRange;
  RunParams.AmpFactor = settings.ampFactor;
  RunParams.Excitation = settings.excitation == "impulse" ? ExcitationKind::Impulse
                         : settings.excitation == "ramp"  ? ExcitationKind::Ramp
                                                          : ExcitationKind::Step;
  UpdateSampling();
  ModelInit();
  ModelSetParameters(settings.parameters);
  ModelReset();
  log.BeginRun(CurrentRunSettings());
  const double sampleTime = RunParams.SampleTime.Value();
  const SampleIndex count = SamplesOfRun(RunParams.SampleCount);
  std::array<Real, kRunBatch> outputs;
  const auto record = [&](SampleIndex k, Real y) {
    log.Sample(k, static_cast<double>(k) * sampleTime, Excite(k).Value(), y.Value());
  };
  try {
    for (SampleIndex k = 0; k < count;) {
      const SampleIndex wanted = std::min(kRunBatch, count - k);
      const SampleIndex done = ModelRun(k, wanted, outputs.data());
      for (SampleIndex i = 0; i < done; ++i) record(k + i, outputs[static_cast<std::size_t>(i)]);
      k += done;
      if (done < wanted) {
        // The sample ModelRun leaves is stepped, as a session steps it: it may end the run.
        record(k, ModelStep(k));
        ++k;
      }
    }
  } catch (const pc::Termination&) {
    // The samples before the one that would have ended the program are all there is.
  }
}
