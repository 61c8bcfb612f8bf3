// Fuzzes the graphics library's line clipping. For any end points (near the box or up to 2^40
// away) and any box, the clipped trace delivers only pixels inside the box, one per step of
// the major axis in order, the same pixels as the unclipped line within the box, and the same
// set from either end; Line on the CGA screen lights exactly those pixels of its viewport and
// nothing outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/graph.h"
#include "platform/line_trace.h"
#include "tests/support/test_host.h"

namespace {

using graph::internal::ClipBox;
using Pixels = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct Input : fuzz_support::FuzzInput {
  // A coordinate: mostly near the box, sometimes far away (up to 2^40).
  std::int64_t Coordinate() {
    const std::uint8_t kind = Byte();
    const std::int64_t near = static_cast<std::int16_t>(Word()) % 2048;
    if (kind < 200) return near;
    const std::int64_t far = (std::int64_t{Word()} << 24) | (std::int64_t{Word()} << 8) | Byte();
    return kind & 1 ? far : -far;
  }
};

Pixels Trace(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
             const ClipBox& box) {
  Pixels out;
  graph::internal::TraceLine(x1, y1, x2, y2, box,
                             [&](std::int64_t x, std::int64_t y) { out.emplace_back(x, y); });
  return out;
}

bool Inside(const ClipBox& b, std::int64_t x, std::int64_t y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

void CheckTrace(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                const ClipBox& box) {
  const Pixels pixels = Trace(x1, y1, x2, y2, box);
  const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto [x, y] = pixels[i];
    if (!Inside(box, x, y)) __builtin_trap();
    if (i == 0) continue;
    // One pixel per step of the major axis, the minor one moving by at most one.
    const std::int64_t major = xMajor ? x - pixels[i - 1].first : y - pixels[i - 1].second;
    const std::int64_t minor = xMajor ? y - pixels[i - 1].second : x - pixels[i - 1].first;
    if (std::llabs(major) != 1 || std::llabs(minor) > 1) __builtin_trap();
  }
  // The same set from the other end.
  const Pixels back = Trace(x2, y2, x1, y1, box);
  if (std::set(pixels.begin(), pixels.end()) != std::set(back.begin(), back.end()))
    __builtin_trap();
  // Near the box, the unclipped line (traced in a box around it all) gives the same pixels.
  const std::int64_t limit = 4096;
  if (std::llabs(x1) < limit && std::llabs(y1) < limit && std::llabs(x2) < limit &&
      std::llabs(y2) < limit) {
    Pixels whole;
    for (const auto& p : Trace(x1, y1, x2, y2, {-limit, -limit, limit, limit})) {
      if (Inside(box, p.first, p.second)) whole.push_back(p);
    }
    if (whole != pixels) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  // A box of at most 1024 x 1024 pixels, anywhere near the origin.
  ClipBox box{};
  box.x1 = static_cast<std::int16_t>(in.Word()) % 2048;
  box.y1 = static_cast<std::int16_t>(in.Word()) % 2048;
  box.x2 = box.x1 + in.Word() % 1024;
  box.y2 = box.y1 + in.Word() % 1024;
  const std::int64_t x1 = in.Coordinate(), y1 = in.Coordinate();
  const std::int64_t x2 = in.Coordinate(), y2 = in.Coordinate();
  CheckTrace(x1, y1, x2, y2, box);

  // Line on the 640 x 200 screen through a viewport, clipped to it or only to the screen.
  // One machine for all inputs: InitGraph clears the screen and resets every setting.
  static testing_support::AttachedMachine pc;
  std::int16_t driver = graph::CGA, mode = graph::CGAHi;
  graph::InitGraph(driver, mode, "");
  const std::int32_t vx1 = in.Word() % 640, vy1 = in.Word() % 200;
  const std::int32_t vx2 = vx1 + in.Word() % (640 - vx1), vy2 = vy1 + in.Word() % (200 - vy1);
  const bool clip = in.Byte() & 1;
  graph::SetViewPort(vx1, vy1, vx2, vy2, clip);
  graph::SetColor(1);
  const auto Clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  const std::int32_t lx1 = Clamp(x1), ly1 = Clamp(y1), lx2 = Clamp(x2), ly2 = Clamp(y2);
  graph::Line(lx1, ly1, lx2, ly2);
  const ClipBox drawBox = clip ? ClipBox{vx1, vy1, vx2, vy2} : ClipBox{0, 0, 639, 199};
  std::vector<bool> expected(640 * 200);
  for (const auto& [x, y] : Trace(std::int64_t{vx1} + lx1, std::int64_t{vy1} + ly1,
                                  std::int64_t{vx1} + lx2, std::int64_t{vy1} + ly2, drawBox)) {
    expected[static_cast<std::size_t>(y * 640 + x)] = true;
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      if ((pc.machine->Cga().Get(x, y) != 0) != expected[static_cast<std::size_t>(y * 640 + x)])
        __builtin_trap();
    }
  }
  return 0;
}
