#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graph.h"
#include "workbench/model_run.h"
#include "workbench/output_range.h"
#include "workbench/pixel_steps.h"
#include "workbench/workbench.h"

namespace {

// The vertical lines of one pixel column not drawn yet. Everything a run draws is in one
// colour, so only the union of its pixels counts: the risers and one-column treads of all
// samples that share a column merge into one vertical line, drawn once the curve moves on to
// another column. A long run with many samples per column then costs one line per column.
// What a column gets is always one unbroken span: each riser starts where the previous one
// ended (the riser left out, from row 0 to row 0, joins nothing).
class PendingColumn {
 public:
  PendingColumn() = default;
  PendingColumn(const PendingColumn&) = delete;
  PendingColumn& operator=(const PendingColumn&) = delete;
  // Also on a runtime error in the middle of a run, so that the curve up to the failing
  // sample stays on the screen.
  ~PendingColumn() { Flush(); }

  void Add(std::int32_t x, std::int32_t rowA, std::int32_t rowB) {
    const std::int32_t top = std::min(rowA, rowB);
    const std::int32_t bottom = std::max(rowA, rowB);
    if (pending_ && x == x_) {
      top_ = std::min(top_, top);
      bottom_ = std::max(bottom_, bottom);
      return;
    }
    Flush();
    pending_ = true;
    x_ = x;
    top_ = top;
    bottom_ = bottom;
  }

  void Flush() {
    if (!pending_) return;
    pending_ = false;
    graph::Line(x_, top_, x_, bottom_);
  }

 private:
  bool pending_ = false;
  std::int32_t x_ = 0;
  std::int32_t top_ = 0;
  std::int32_t bottom_ = 0;
};

// Rounds as sys::Round does (runtime error 207 from 2^31 on), with the common case inline.
std::int32_t RoundPixel(Real value) {
  if (std::int32_t pixel = 0; sys::CheckedRound(value.Value(), pixel)) [[likely]]
    return pixel;
  return sys::Round(value);
}

// Round(x) for the rising columns of a run. Rounding (halves away from zero) gives the same
// column c for every x from c - 0.5 up to c + 0.5, so a new rounding is needed only once x has
// reached the next column; the x of a run never falls.
class ColumnOf {
 public:
  std::int32_t operator()(Real x) {
    if (x.Value() < nextColumnStart_) return column_;
    column_ = RoundPixel(x);
    nextColumnStart_ = static_cast<double>(column_) + 0.5;
    return column_;
  }

 private:
  std::int32_t column_ = 0;
  double nextColumnStart_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

SampleIndex SamplesOfRun(Real sampleCount) {
  // k < SampleCount holds for the whole k below the count rounded up. The 64-bit index counts
  // far beyond any run that can finish: only a count from 2^63 on, a run of centuries, is
  // held at the largest index.
  constexpr double kBeyondIndex = 9223372036854775808.0;  // 2^63
  const double count = sampleCount.Value();
  if (!(count > 0)) return 0;
  if (count >= kBeyondIndex) return std::numeric_limits<SampleIndex>::max();
  return static_cast<SampleIndex>(std::ceil(count));
}

namespace {

// The staircase of one run: the tread and the riser of every output in turn, drawn sample by
// sample (Add), or reduced pixel column by pixel column to the same pixels (AddBatch). Both
// keep the same state between samples (x, the previous row, the pending column), so that a
// batch may hand any of its samples over to Add. A runtime error of the drawing is always
// raised by Add, at the sample that meets it and at the statement that computes it; AddBatch
// leaves such a sample to it, with the samples after it, and draws only what cannot end the
// program.
class Staircase {
 public:
  Staircase()
      : unitHeight_(RunParams.UnitHeight),
        zeroRow_(2 * RunParams.UnitHeight),
        bottomRow_(3 * RunParams.UnitHeight),
        pixelStep_(RunParams.PixelStep),
        ampFactor_(RunParams.AmpFactor),
        previousRow_(zeroRow_) {}

  // The output y of the next sample.
  void Add(Real y) {
    // 64 bits: the difference of two 32-bit values cannot overflow.
    std::int64_t row =
        static_cast<std::int64_t>(zeroRow_) - RoundPixel((unitHeight_ * y) * ampFactor_);
    const Real nextX = x_ + pixelStep_;
    bool tread = true;
    if (row > bottomRow_) {
      row = bottomRow_;
      tread = false;
    } else if (row < 0) {
      row = 0;
      tread = false;
    }
    const auto pinnedRow = static_cast<std::int32_t>(row);
    const bool riser = pinnedRow != 0 || previousRow_ != 0;
    // The columns are rounded only for what is drawn, as a column beyond the 32-bit range is a
    // runtime error only then.
    if (tread || riser) {
      const std::int32_t from = columnOf_(x_);
      if (tread) {
        const std::int32_t to = columnOf_(nextX);
        if (to == from) {
          column_.Add(from, pinnedRow, pinnedRow);
        } else {
          graph::Line(from, pinnedRow, to, pinnedRow);
        }
      }
      if (riser) column_.Add(from, previousRow_, pinnedRow);
    }
    previousRow_ = pinnedRow;
    x_ = nextX;
  }

  // The outputs y[0 .. n - 1] of the next n samples, drawn as Add draws them one by one. A
  // single sample (the one that a model's ModelRun leaves to ModelStep) goes to Add itself.
  // Before any of them is drawn, each sample or stretch of samples goes to
  // observe(offset, count, range), in order: y[offset .. offset + count - 1] with its least
  // and greatest output, which the plotter works out for its columns anyway.
  template <typename Observe>
  void AddBatch(const Real* y, SampleIndex n, Observe&& observe) {
    SampleIndex done = 0;
    if (byColumns_ && n > 1) done = AddByColumns(y, n, observe);
    for (; done < n; ++done) {
      const double value = y[done].Value();
      observe(done, SampleIndex{1}, OutputRange{value, value});
      Add(y[done]);
    }
  }
  void AddBatch(const Real* y, SampleIndex n) {
    AddBatch(y, n, [](SampleIndex, SampleIndex, const OutputRange&) {});
  }

  void Finish() { column_.Flush(); }

 private:
  const Real unitHeight_;
  const std::int32_t zeroRow_;
  const std::int32_t bottomRow_;
  const Real pixelStep_;
  const Real ampFactor_;
  PendingColumn column_;
  ColumnOf columnOf_;
  Real x_{AxisX};
  std::int32_t previousRow_;
  // Below one pixel per sample, the samples of a column are reduced to its pixels (the x of a
  // run stays far below the columns that cannot be rounded).
  const bool byColumns_ = pixelStep_.Value() >= 0.0 && pixelStep_.Value() < 1.0;
  const PixelSteps steps_{pixelStep_.Value()};

  // A sample's row before it is pinned to the plot area, as Add forms it; false where Add would
  // end the program (an overflow of the scaling, a value too large to round).
  [[nodiscard]] bool RawRow(double y, std::int64_t& row) const {
    double scaled = 0.0;
    double value = 0.0;
    std::int32_t rounded = 0;
    if (!sys::CheckedProduct(unitHeight_.Value(), y, scaled) ||
        !sys::CheckedProduct(scaled, ampFactor_.Value(), value) ||
        !sys::CheckedRound(value, rounded)) {
      return false;
    }
    row = static_cast<std::int64_t>(zeroRow_) - rounded;
    return true;
  }
  [[nodiscard]] std::int32_t Pinned(std::int64_t row) const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, bottomRow_));
  }

  // AddBatch below one pixel per sample: the samples of one column at a time, which draw
  //   - their risers, each from the row before to its own, one unbroken span from the least to
  //     the greatest row of the column's samples and of the sample before them, unless all of
  //     these rows are 0 (a riser from row 0 to row 0 is left out);
  //   - their treads within the column, pixels of that span; with no span, a pixel on row 0 for
  //     a sample standing exactly there;
  //   - the tread of the column's last sample, when the next sample's x lies in the next
  //     column: a line over both columns.
  // The scaled row of an output rises or falls with the output, so the least and the greatest
  // rows are those of the least and the greatest output, and a sample that cannot be drawn
  // (whose scaling overflows or whose row cannot be rounded, each the worse the larger the
  // output's magnitude) shows in one of those two. Returns the samples done: all of them, or
  // those before a column holding such a sample, which Add then draws one by one and where it
  // ends the program at that sample, after the samples before it.
  template <typename Observe>
  SampleIndex AddByColumns(const Real* y, SampleIndex n, Observe& observe) {
    constexpr double kFarColumn = 1073741824.0;  // 2^30
    SampleIndex done = 0;
    while (done < n && x_.Value() < kFarColumn) {
      const std::int32_t column = columnOf_(x_);
      const double columnEnd = static_cast<double>(column) + 0.5;
      double x = x_.Value();
      const SampleIndex samples = steps_.Advance(x, columnEnd, n - done);
      const OutputRange range = OutputRangeOf(y + done, samples);
      std::int64_t least = 0;
      std::int64_t greatest = 0;
      std::int64_t last = 0;
      if (!RawRow(range.least, least) || !RawRow(range.greatest, greatest) ||
          !RawRow(y[done + samples - 1].Value(), last)) {
        break;
      }
      observe(done, samples, range);
      const std::int32_t lastRow = Pinned(last);
      const std::int32_t top = std::min({previousRow_, Pinned(least), Pinned(greatest)});
      const std::int32_t bottom = std::max({previousRow_, Pinned(least), Pinned(greatest)});
      if (bottom != 0) {
        column_.Add(column, top, bottom);
      } else if (std::max(least, greatest) == 0) {
        column_.Add(column, 0, 0);
      }
      if (x >= columnEnd && last == lastRow) {
        graph::Line(column, lastRow, columnOf_(Real(x)), lastRow);
      }
      previousRow_ = lastRow;
      x_ = x;
      done += samples;
    }
    return done;
  }
};

}  // namespace

namespace {

// A long run for a run log that wants it reduced to buckets of `bucket` samples
// (pc::RunLog::SampleBucket): of each bucket (k from a multiple of `bucket` on), its first and
// its last sample and the first with the least and with the greatest y(k), in their order, each
// once. The samples come in order, in stretches with their least and greatest output as the
// plotter has worked them out, so that a stretch costs a comparison of those two with the
// bucket's and a search only where one of them is beaten. A bucket goes to the log once its
// last sample is in, the one begun at the run's end, also when the program ends in the run.
class BucketLog {
  static_assert(pc::RunLog::kRunBatch == kRunBatch);

 public:
  // No log: the run is not reduced, and the bucket log takes nothing.
  BucketLog(pc::RunLog* log, SampleIndex bucket, double sampleTime)
      : log_(log), bucket_(bucket), sampleTime_(sampleTime) {}
  BucketLog(const BucketLog&) = delete;
  BucketLog& operator=(const BucketLog&) = delete;
  // A program that ends in the run leaves through here: what it has computed reaches the log
  // first. A log that cannot take it then changes nothing of that end.
  ~BucketLog() {
    try {
      Flush();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the end under way stands
    }
  }

  bool Active() const { return log_ != nullptr; }

  // Samples first .. first + n - 1 with the outputs y, their least and greatest being `range`.
  void Add(SampleIndex first, const Real* y, SampleIndex n, const OutputRange& range) {
    const SampleIndex room = bucket_ - first % bucket_;  // samples left in first's bucket
    if (n < room) {
      AddWithin(first, y, n, range);
      return;
    }
    // The stretch fills its first bucket, and may go on into others.
    for (SampleIndex i = 0; i < n;) {
      const SampleIndex part = std::min(n - i, bucket_ - (first + i) % bucket_);
      AddWithin(first + i, y + i, part, part == n ? range : OutputRangeOf(y + i, part));
      i += part;
      if ((first + i) % bucket_ == 0) Flush();
    }
  }

  // The bucket begun goes to the log as it is.
  void Flush() {
    if (!open_) return;
    open_ = false;
    // The bucket's first sample comes first and its last last; the least and the greatest lie
    // between, in their order. A sample that is more than one of them goes once.
    const bool leastFirst = least_.k <= greatest_.k;
    const std::array<const Pick*, 4> picks{&first_, leastFirst ? &least_ : &greatest_,
                                           leastFirst ? &greatest_ : &least_, &last_};
    SampleIndex previous = -1;
    for (const Pick* p : picks) {
      if (p->k == previous) continue;
      previous = p->k;
      log_->Sample(p->k, static_cast<double>(p->k) * sampleTime_, Excite(p->k).Value(), p->y);
    }
  }

 private:
  struct Pick {
    SampleIndex k = 0;
    double y = 0;
  };

  // The first sample of y[0 .. n - 1] whose output is `value`, one of them.
  static Pick Find(SampleIndex first, const Real* y, SampleIndex n, double value) {
    const SampleIndex i = FirstIndexOf(y, n, value);
    return {first + i, y[i].Value()};
  }

  // A stretch within one bucket.
  void AddWithin(SampleIndex first, const Real* y, SampleIndex n, const OutputRange& range) {
    if (!open_) {
      open_ = true;
      first_ = {first, y[0].Value()};
      least_ = Find(first, y, n, range.least);
      greatest_ = Find(first, y, n, range.greatest);
    } else {
      if (range.least < least_.y) least_ = Find(first, y, n, range.least);
      if (range.greatest > greatest_.y) greatest_ = Find(first, y, n, range.greatest);
    }
    last_ = {first + n - 1, y[n - 1].Value()};
  }

  pc::RunLog* const log_;
  const SampleIndex bucket_;
  const double sampleTime_;
  bool open_ = false;
  Pick first_, least_, greatest_, last_;
};

}  // namespace

void PlotResponse() {
  Staircase curve;
  // The host's record of every sample, when it keeps one (--export).
  pc::RunLog* sampleLog = platform::AttachedRunLog();
  if (sampleLog && !sampleLog->WantsSamples()) sampleLog = nullptr;
  const SampleIndex bucket = sampleLog ? sampleLog->SampleBucket() : 0;
  const double sampleTime = RunParams.SampleTime.Value();
  BucketLog buckets(bucket > 1 ? sampleLog : nullptr, bucket, sampleTime);
  // The model computes the samples in batches with its state kept in locals; they are drawn in
  // order, and a sample that ends the program does so after the samples before it are drawn.
  StepSamples(0, SamplesOfRun(RunParams.SampleCount),
              [&](SampleIndex first, const Real* y, SampleIndex n) {
                if (!sampleLog) [[likely]] {
                  curve.AddBatch(y, n);
                  return;
                }
                if (buckets.Active()) {
                  // Each stretch reaches the reduction before it is drawn.
                  curve.AddBatch(
                      y, n, [&](SampleIndex offset, SampleIndex count, const OutputRange& range) {
                        buckets.Add(first + offset, y + offset, count, range);
                      });
                  return;
                }
                // Each sample reaches the record before it is drawn, so that one that cannot be
                // drawn ends the program after its record too.
                for (SampleIndex i = 0; i < n; ++i) {
                  const SampleIndex k = first + i;
                  // u(k) is Excite(k), which the model has just formed without fault for this
                  // sample.
                  sampleLog->Sample(k, static_cast<double>(k) * sampleTime, Excite(k).Value(),
                                    y[i].Value());
                  curve.Add(y[i]);
                }
              });
  buckets.Flush();
  curve.Finish();
}
