// The framework operations of the simulation workbench: program flow, run-parameter dialog,
// plot frame, response plotter, command loop and view scaling. The model interface and the
// main program flow that every simulator hands to its host are in workbench/model.h.
#pragma once

#include <cstdint>
#include <string>

#include "workbench/model.h"

// Opens the graphics screen once to learn its size and returns to the text screen.
void StartUp();
// The run-parameter dialog on the text screen: SampleTime, TimeRange, SampleCount, PixelStep,
// AmpFactor, Excitation and ClearBeforeRun.
void AskRunParams();
// Switches to graphics for the runs, with bottom-left text placement and 8 x 8 characters.
void EnterGraphics();
// Sets the plot area as viewport, clears it when `clear`, draws the axes, ticks and labels.
void DrawFrame(bool clear);
// One run: steps the model over every sample of the time range and draws the staircase curve.
void PlotResponse();
// The number of samples of a run: the k = 0, 1, 2, ... with k < `sampleCount`; none when
// `sampleCount` is 0 or less.
SampleIndex SamplesOfRun(Real sampleCount);
// Tells the host's run log (if any) what the coming run is drawn with.
void ReportRun();
// The settings of the coming run as the host's run log gets them.
pc::RunSettings CurrentRunSettings();
// The run of `settings` computed as a session computes it, without drawing: the model's
// defaults, then the settings' parameters; every sample's k, t, u(k) and y(k) to `log`
// (BeginRun first), up to the end of the time range or to a sample that would end the program,
// which is left out. Changes the model's records and RunParams: for a program that runs no
// session (the page's finer-sampled comparison).
void ComputeRun(const pc::RunSettings& settings, pc::RunLog& log);
// Shows the status line, waits for one accepted key and applies it; `quit` becomes true for
// the end keys e, E and Ctrl-C.
void CommandLoop(bool& quit);
// Applies the view change of an arrow key; `handled` becomes false for any code that is
// neither an arrow key nor F1..F10.
void ViewKey(std::uint8_t key, bool& handled);

// SampleCount and PixelStep from SampleTime, TimeRange and PlotWidth, after every change of
// TimeRange.
void UpdateSampling();

// The label texts of the plot frame: the time at the right end of the time axis ("t=10.0s")
// and the output value of the amplitude axis' main tick.
std::string TimeLabel(Real timeRange);
std::string AmpLabel(Real ampFactor);
