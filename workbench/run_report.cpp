// What the workbench tells the host of each run: its settings and the model's parameters.
#include "platform/run_log.h"
#include "workbench/workbench.h"

pc::RunSettings CurrentRunSettings() {
  pc::RunSettings run;
  run.sampleTime = RunParams.SampleTime.Value();
  run.timeRange = RunParams.TimeRange.Value();
  run.ampFactor = RunParams.AmpFactor.Value();
  switch (RunParams.Excitation) {
    case ExcitationKind::Impulse:
      run.excitation = "impulse";
      break;
    case ExcitationKind::Ramp:
      run.excitation = "ramp";
      break;
    case ExcitationKind::Step:
      run.excitation = "step";
      break;
  }
  run.parameters = ModelParameters();
  return run;
}

void ReportRun() {
  if (pc::RunLog* log = platform::AttachedRunLog()) log->BeginRun(CurrentRunSettings());
}
