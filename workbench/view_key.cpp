/*
 * Scales the view by factors of two: up and down change the amplitude factor, left and right the
 * time range, from which the sampling values then follow.
 */
#include "platform/crt.h"
#include "workbench/workbench.h"

namespace {

using crt::kDown;
using crt::kF1;
using crt::kF10;
using crt::kLeft;
using crt::kRight;
using crt::kUp;

}  // namespace

void UpdateSampling() {
  // With T = 0.1 s, a range of 10 s gives 100 samples 6 pixels apart; 20 s gives 200, 3 apart.
  RunParams.SampleCount = RunParams.TimeRange / RunParams.SampleTime;
  RunParams.PixelStep = (RunParams.SampleTime / RunParams.TimeRange) * Real(RunParams.PlotWidth);
}

void ViewKey(std::uint8_t key, bool& handled) {
  switch (key) {
    case kUp:
      RunParams.AmpFactor = RunParams.AmpFactor * Real(2.0);
      break;
    case kDown:
      RunParams.AmpFactor = RunParams.AmpFactor / Real(2.0);
      break;
    case kLeft:
      RunParams.TimeRange = RunParams.TimeRange * Real(2.0);
      break;
    case kRight:
      // Compared before halving: a range just above the sampling time still halves once.
      if (RunParams.TimeRange > RunParams.SampleTime) {
        RunParams.TimeRange = RunParams.TimeRange / Real(2.0);
      }
      break;
    default:
      // The flag is only ever cleared here, so the caller must set it true first.
      if (key < kF1 || key > kF10) handled = false;
      break;
  }
  if (key == kLeft || key == kRight) UpdateSampling();
}
