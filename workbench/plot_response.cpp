#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graph.h"
#include "workbench/model_run.h"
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

// Rounds as sys::Round does (to the nearest integer, halves away from zero), with the common
// case inline: the plotter rounds two or three values per sample. Values near or beyond the
// 32-bit range (and NaN) go to sys::Round, which ends the program with runtime error 207.
std::int32_t RoundPixel(Real value) {
  const double v = value.Value();
  if (!(std::fabs(v) < 2147483647.0)) [[unlikely]]
    return sys::Round(value);
  const auto whole = static_cast<std::int32_t>(v);     // toward zero
  const double rest = v - static_cast<double>(whole);  // exact
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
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

// The staircase of one run, drawn sample by sample: the tread and the riser of every output in
// turn.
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
};

}  // namespace

void PlotResponse() {
  Staircase curve;
  // The host's record of every sample, when it keeps one (--export).
  pc::RunLog* sampleLog = platform::AttachedRunLog();
  if (sampleLog && !sampleLog->WantsSamples()) sampleLog = nullptr;
  const double sampleTime = RunParams.SampleTime.Value();
  // The model computes the samples in batches with its state kept in locals; they are drawn in
  // order, and a sample that ends the program does so after the samples before it are drawn.
  StepSamples(0, SamplesOfRun(RunParams.SampleCount),
              [&](SampleIndex first, const Real* y, SampleIndex n) {
                for (SampleIndex i = 0; i < n; ++i) {
                  const SampleIndex k = first + i;
                  if (sampleLog) [[unlikely]] {
                    // u(k) is Excite(k), which the model has just formed without fault for
                    // this sample.
                    sampleLog->Sample(k, static_cast<double>(k) * sampleTime, Excite(k).Value(),
                                      y[i].Value());
                  }
                  curve.Add(y[i]);
                }
              });
  curve.Finish();
}
