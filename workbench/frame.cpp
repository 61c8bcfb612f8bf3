#include "platform/graph.h"
#include "workbench/workbench.h"

void DrawFrame(bool clear) {
  const std::int32_t h = RunParams.UnitHeight;
  const std::int32_t w = RunParams.PlotWidth;
  const std::int32_t zero = 2 * h;  // row of the time axis

  graph::SetViewPort(0, 0, RunParams.MaxX, 3 * h, graph::ClipOn);
  if (clear) graph::ClearViewPort();

  graph::Line(0, zero, RunParams.MaxX, zero);
  // Short ticks at the odd tenths of the time range, medium ones at the fifths, a long one at
  // its end; time 0 needs none, the amplitude axis stands there.
  for (std::int32_t i = 1; i <= 5; ++i) {
    const std::int32_t x = AxisX + (w / 10) * (2 * i - 1);
    graph::Line(x, zero - 2, x, zero + 2);
  }
  for (std::int32_t i = 1; i <= 4; ++i) {
    const std::int32_t x = AxisX + (w / 5) * i;
    graph::Line(x, zero - 3, x, zero + 3);
  }
  graph::Line(AxisX + w, zero - 4, AxisX + w, zero + 4);

  // The time label ends exactly at the end tick, whatever its length.
  const std::string time = TimeLabel(RunParams.TimeRange);
  graph::OutTextXY(AxisX + w - 8 * static_cast<std::int32_t>(time.size()), zero + 15, time);

  graph::Line(AxisX, 0, AxisX, 3 * h);
  graph::Line(AxisX - 2, h / 2, AxisX + 2, h / 2);
  graph::Line(AxisX - 3, h, AxisX + 3, h);
  graph::Line(AxisX - 2, (3 * h) / 2, AxisX + 2, (3 * h) / 2);
  graph::Line(AxisX - 2, (5 * h) / 2, AxisX + 2, (5 * h) / 2);

  graph::OutTextXY(23, 8, "y");
  // The value at the main tick, right-aligned five pixels left of the axis.
  const std::string amp = AmpLabel(RunParams.AmpFactor);
  graph::OutTextXY(34 - 8 * static_cast<std::int32_t>(amp.size()), h + 4, amp);
}
