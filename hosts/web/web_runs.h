// A simulator's runs on the page's run panel (web/run-panel.js): each run's settings as it
// begins, then its samples in batches that travel with the pictures (web/pc-worker.js, the
// messages "run" and "samples"). A run longer than kWholeRun samples is reduced in the
// worker to at most kReducedBuckets buckets (hosts/web/sample_thinner.h), by the plotter
// (pc::RunLog::SampleBucket), so that the page's memory stays bounded: of each bucket only the
// first and the last sample and those with the lowest and the highest y travel, each with its
// own k.
#pragma once

#include <cstdint>
#include <string>

#include "pc/run_log.h"

namespace hosts::web {

// A run of `program` begins with `settings`; what is left of the run before goes first.
void PanelBeginRun(const std::string& program, const pc::RunSettings& settings);
// The current run's bucket for pc::RunLog::SampleBucket: 0 for a run of up to kWholeRun
// samples, which reaches the page whole; for a longer one, the samples per bucket that cut it
// into at most kReducedBuckets, a multiple of the model's batch.
std::int64_t PanelBucket();
// Sample k of the current run: of a long run, `reduced`: only those the plotter's buckets keep;
// otherwise every sample, which the panel then reduces itself.
void PanelSample(std::int64_t k, double t, double u, double y, bool reduced);
// Whether the page wants the samples (its start message's `runs`; the page's ?panel=off does
// without), asked at each run's beginning.
bool PanelWanted();
// Hands the page what waits, with the picture that the display hands over next (in its
// message); `settled`: the program has stopped computing for now.
void PanelFlush(bool settled);

}  // namespace hosts::web
