#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/graph.h"
#include "workbench/workbench.h"

namespace {

// The vertical lines of one pixel column not drawn yet. Everything a run draws is in one
// colour, so only the union of its pixels counts: the risers and one-column treads of all
// samples that share a column merge into one vertical line, drawn once the curve moves on to
// another column. A long run with many samples per column then costs one line per column.
// The union of a column's risers is always one unbroken span: each riser starts where the
// previous one ended.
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

// The model's sample index is 32 bits wide: a run ends after 2^31 samples at the latest.
constexpr std::int64_t kLastSample = std::numeric_limits<std::int32_t>::max();

}  // namespace

void PlotResponse() {
  const Real unitHeight(RunParams.UnitHeight);
  const std::int32_t zeroRow = 2 * RunParams.UnitHeight;
  const std::int32_t bottomRow = 3 * RunParams.UnitHeight;
  const Real sampleCount = RunParams.SampleCount;
  const Real pixelStep = RunParams.PixelStep;
  const Real ampFactor = RunParams.AmpFactor;

  PendingColumn column;
  Real x(AxisX);
  std::int32_t previousRow = zeroRow;
  // Round(x) of this sample when the previous tread already computed it as its end column.
  bool haveColumn = false;
  std::int32_t columnX = 0;

  for (std::int64_t k = 0; k <= kLastSample && Real(static_cast<double>(k)) < sampleCount; ++k) {
    const Real y = ModelStep(static_cast<std::int32_t>(k));
    // 64 bits: the difference of two 32-bit values cannot overflow.
    std::int64_t row =
        static_cast<std::int64_t>(zeroRow) - sys::Round((unitHeight * y) * ampFactor);
    const Real nextX = x + pixelStep;
    bool tread = true;
    if (row > bottomRow) {
      row = bottomRow;
      tread = false;
    } else if (row < 0) {
      row = 0;
      tread = false;
    }
    const auto pinnedRow = static_cast<std::int32_t>(row);
    const bool riser = pinnedRow != 0 || previousRow != 0;
    bool haveNext = false;
    std::int32_t nextColumnX = 0;
    if (tread || riser) {
      if (!haveColumn) columnX = sys::Round(x);
      if (tread) {
        nextColumnX = sys::Round(nextX);
        haveNext = true;
        if (nextColumnX == columnX) {
          column.Add(columnX, pinnedRow, pinnedRow);
        } else {
          graph::Line(columnX, pinnedRow, nextColumnX, pinnedRow);
        }
      }
      if (riser) column.Add(columnX, previousRow, pinnedRow);
    }
    previousRow = pinnedRow;
    x = nextX;
    haveColumn = haveNext;
    columnX = nextColumnX;
  }
  column.Flush();
}
