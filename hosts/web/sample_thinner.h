// A run's samples cut into buckets for the page, so that a run of any length reaches it as a
// bounded number of points: of each bucket only its first and last sample and those with the
// lowest and the highest u and y, in their order, each once and with its own k. A run of up to
// kWholeRun samples goes whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/run_log.h"

namespace hosts::web {

// A run of up to kWholeRun samples reaches the page whole, a longer one in at most
// kReducedBuckets buckets: more than a chart beside the PC's screen has pixel columns (the
// chart thins them again to its width when it draws), and few enough that reducing and handing
// them over costs a long run next to nothing.
constexpr std::int64_t kWholeRun = 16384;
constexpr std::int64_t kReducedBuckets = 2048;

// The fewest samples per bucket that cut a run of about `expected` samples into at most
// kReducedBuckets; 1 for a run that goes whole.
constexpr std::int64_t LeastBucket(double expected) {
  if (!(expected > static_cast<double>(kWholeRun))) return 1;
  return static_cast<std::int64_t>(expected / static_cast<double>(kReducedBuckets)) + 1;
}

// The bucket in which the plotter reduces a run of about `expected` samples for the page
// (pc::RunLog::SampleBucket), or 0 for a run that goes whole: whole batches of the model to a
// bucket, which the plotter then reduces with no pass of its own over the samples.
constexpr std::int64_t ReducedBucket(double expected) {
  const std::int64_t least = LeastBucket(expected);
  if (least == 1) return 0;
  constexpr std::int64_t batch = pc::RunLog::kRunBatch;
  return (least + batch - 1) / batch * batch;
}

struct RunPoint {
  double k, t, u, y;
};

// sink(point) takes the chosen samples in order.
template <typename Sink>
class SampleThinner {
 public:
  explicit SampleThinner(Sink sink) : sink_(sink) {}

  // A run of about `expected` samples begins (what is left of the one before goes first).
  void Begin(double expected) {
    Finish();
    size_ = LeastBucket(expected);
    buckets_ = 0;
    limit_ = kReducedBuckets;
  }

  void Add(const RunPoint& p) {
    if (size_ == 1) {
      sink_(p);
      return;
    }
    if (filled_ == 0) {
      first_ = uLow_ = uHigh_ = yLow_ = yHigh_ = p;
    } else {
      if (p.u < uLow_.u) uLow_ = p;
      if (p.u > uHigh_.u) uHigh_ = p;
      if (p.y < yLow_.y) yLow_ = p;
      if (p.y > yHigh_.y) yHigh_ = p;
    }
    last_ = p;
    if (++filled_ == size_) Finish();
  }

  // The bucket begun goes as it is.
  void Finish() {
    if (filled_ == 0) return;
    std::array<RunPoint, 6> picks{first_, uLow_, uHigh_, yLow_, yHigh_, last_};
    std::sort(picks.begin(), picks.end(),
              [](const RunPoint& a, const RunPoint& b) { return a.k < b.k; });
    double previous = -1;
    for (const RunPoint& p : picks) {
      if (p.k != previous) sink_(p);
      previous = p.k;
    }
    filled_ = 0;
    // A run longer than its settings said goes on in buckets twice as large.
    if (++buckets_ >= limit_) {
      size_ *= 2;
      limit_ += kReducedBuckets / 2;
    }
  }

 private:
  Sink sink_;
  std::int64_t size_ = 1;
  std::int64_t buckets_ = 0;
  std::int64_t limit_ = kReducedBuckets;
  std::int64_t filled_ = 0;
  RunPoint first_{}, last_{}, uLow_{}, uHigh_{}, yLow_{}, yHigh_{};
};

}  // namespace hosts::web
