// A run's samples cut into buckets for the page, so that a run of any length reaches it as a
// bounded number of points: of each bucket only its first and last sample and those with the
// lowest and the highest u and y, in their order, each once and with its own k. A run of up to
// kThinnedBuckets samples goes whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace hosts::web {

constexpr std::int64_t kThinnedBuckets = 16384;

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
    size_ = 1;
    if (expected > static_cast<double>(kThinnedBuckets)) {
      size_ = static_cast<std::int64_t>(expected / static_cast<double>(kThinnedBuckets)) + 1;
    }
    buckets_ = 0;
    limit_ = kThinnedBuckets;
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
      limit_ += kThinnedBuckets / 2;
    }
  }

 private:
  Sink sink_;
  std::int64_t size_ = 1;
  std::int64_t buckets_ = 0;
  std::int64_t limit_ = kThinnedBuckets;
  std::int64_t filled_ = 0;
  RunPoint first_{}, last_{}, uLow_{}, uHigh_{}, yLow_{}, yHigh_{};
};

}  // namespace hosts::web
