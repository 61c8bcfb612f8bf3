// The global run state of a simulator program, shared by the workbench and the loop model.
#pragma once

#include <cstdint>

#include "platform/real.h"

using sys::Real;

enum class ExcitationKind : std::uint8_t { Impulse = 0, Ramp = 1, Step = 2 };

struct RunParamsRecord {
  std::int16_t GraphMode = 0;   // graphics mode number; always 4 (CGAHi)
  std::int16_t PlotWidth = 0;   // length of the time axis in pixels (600)
  std::int16_t UnitHeight = 0;  // pixels per amplitude unit (60); plot area 3 units high
  std::int16_t MaxX = 0;        // largest x of the graphics screen (639)
  std::int16_t MaxY = 0;        // largest y of the graphics screen (199)
  Real SampleTime;              // sampling time T in seconds
  Real TimeRange;               // displayed time range in seconds
  Real SampleCount;             // TimeRange / SampleTime
  Real PixelStep;               // (SampleTime / TimeRange) * PlotWidth: pixels per sample
  Real AmpFactor;               // the drawing scales every output value by it
  Real LoopInput;               // u(k) of the sample being computed
  Real LoopOutput;              // y(k); until ModelStep overwrites it, y(k - 1)
  bool QuitRequested = false;   // the user asked to end the program
  bool ClearBeforeRun = true;   // clear the plot area before each run (false: overlay)
  ExcitationKind Excitation = ExcitationKind::Step;
};

extern RunParamsRecord RunParams;

// The index k of a sample within a run, counted from 0. 64 bits wide, so that a run covers
// every sample of its time range however many there are.
using SampleIndex = std::int64_t;

// x of the amplitude axis and of time 0 on the time axis.
inline constexpr std::int16_t AxisX = 39;
