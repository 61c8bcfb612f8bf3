// The line tracer of the graphics library, as a template so that the library and the tests
// call the plotting function directly: Bresenham's rule with exact clipping (see graph.h for
// the rule), in time proportional to the visible pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace graph::internal {

// An inclusive pixel rectangle in screen coordinates.
struct ClipBox {
  std::int64_t x1, y1, x2, y2;
};

namespace line_detail {

// The end points' differences reach 2^33 and the clipping bounds multiply two of them.
__extension__ typedef __int128 Wide;

inline Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
inline Wide CeilDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return q;
}
inline std::int64_t Clamp(Wide v, std::int64_t lo, std::int64_t hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<std::int64_t>(v);
}

// The midpoint rule in major/minor terms: p runs along the major axis from the start p0 to
// p0 + dp, and at offset u the minor coordinate is q0 + dir * s(u) with
//   s(u) = floor((2 u dq + dp) / (2 dp)),
// the nearest integer to u dq / dp with halves rounded up (towards the end point). s grows
// monotonically with u, so the offsets whose pixel lies inside the box's minor range form an
// interval whose bounds follow from s(u) >= sLo and s(u) <= sHi directly; the error term is
// then started at the first visible offset.
template <typename Plot>
void TraceMajor(std::int64_t p0, std::int64_t q0, std::int64_t dp, std::int64_t dq, int dir,
                std::int64_t pLo, std::int64_t pHi, std::int64_t qLo, std::int64_t qHi,
                Plot&& plot) {
  std::int64_t uLo = std::max<std::int64_t>(0, pLo - p0);
  std::int64_t uHi = std::min<std::int64_t>(dp, pHi - p0);
  if (uLo > uHi) return;
  const std::int64_t sLo = dir > 0 ? qLo - q0 : q0 - qHi;
  const std::int64_t sHi = dir > 0 ? qHi - q0 : q0 - qLo;
  if (sLo > sHi) return;
  if (dp == 0) {  // a single point
    if (sLo <= 0 && sHi >= 0) plot(p0, q0);
    return;
  }
  const Wide twoDp = Wide{2} * dp;
  if (dq == 0) {
    if (sLo > 0 || sHi < 0) return;
  } else {
    const Wide twoDq = Wide{2} * dq;
    // s(u) >= sLo  <=>  2 u dq >= 2 dp sLo - dp
    uLo = Clamp(CeilDiv(twoDp * sLo - dp, twoDq), uLo, uHi + 1);
    // s(u) <= sHi  <=>  2 u dq <= 2 dp (sHi + 1) - dp - 1
    uHi = Clamp(FloorDiv(twoDp * (Wide{sHi} + 1) - dp - 1, twoDq), uLo - 1, uHi);
    if (uLo > uHi) return;
  }
  const Wide start = Wide{2} * uLo * dq + dp;
  std::int64_t s = static_cast<std::int64_t>(start / twoDp);
  std::int64_t error = static_cast<std::int64_t>(start % twoDp);  // 0 <= error < 2 dp
  const std::int64_t errorLimit = 2 * dp;
  const std::int64_t errorStep = 2 * dq;
  for (std::int64_t u = uLo; u <= uHi; ++u) {
    plot(p0 + u, q0 + dir * s);
    error += errorStep;
    if (error >= errorLimit) {
      error -= errorLimit;
      ++s;
    }
  }
}

}  // namespace line_detail

// Calls `plot` for every pixel of the line from (x1, y1) to (x2, y2) that lies in `box`, in
// order along the major axis from the line's start. Work is proportional to the pixels
// delivered, however far the end points lie outside the box. Coordinates must lie within
// +-2^40.
template <typename Plot>
void TraceLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
               const ClipBox& box, Plot&& plot) {
  const std::int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const std::int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
  if (dx >= dy) {
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    line_detail::TraceMajor(x1, y1, dx, dy, y2 >= y1 ? 1 : -1, box.x1, box.x2, box.y1, box.y2,
                            [&](std::int64_t p, std::int64_t q) { plot(p, q); });
  } else {
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    line_detail::TraceMajor(y1, x1, dy, dx, x2 >= x1 ? 1 : -1, box.y1, box.y2, box.x1, box.x2,
                            [&](std::int64_t p, std::int64_t q) { plot(q, p); });
  }
}

}  // namespace graph::internal
