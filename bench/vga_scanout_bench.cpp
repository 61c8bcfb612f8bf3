// The VGA adapter's hot paths: turning the displayed planar page into RGB pixels (done for every
// presented frame; goal 150 us or less for 640 x 480), and the processor's read-modify-write of
// one window byte as the drawing unit's pixel write does it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "pc/vga_adapter.h"

namespace {

using pc::VgaAdapter;

// An adapter whose displayed page holds arbitrary colours in all four planes.
std::unique_ptr<VgaAdapter> FilledAdapter() {
  auto vga = std::make_unique<VgaAdapter>();
  std::mt19937 random(1);
  for (int p = 0; p < 4; ++p) {
    vga->OutWord(VgaAdapter::kSeqIndex, static_cast<std::uint16_t>(0x02 | (1 << p) << 8));
    for (int offset = 0; offset < VgaAdapter::kPageBytes; ++offset)
      vga->WriteWindow(static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(random()));
  }
  vga->OutWord(VgaAdapter::kSeqIndex, 0x0F02);
  return vga;
}

void BM_VgaScanOut(benchmark::State& state) {
  const auto vga = FilledAdapter();
  pc::Frame frame;
  for (auto _ : state) {
    vga->ScanOut(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * VgaAdapter::kWidth * VgaAdapter::kHeight);
}
BENCHMARK(BM_VgaScanOut)->Unit(benchmark::kMicrosecond);

// Set/Reset with all planes enabled and a one-bit mask, then a read and a write per pixel
// along one scan line after another.
void BM_VgaPixelReadModifyWrite(benchmark::State& state) {
  const auto vga = FilledAdapter();
  vga->OutWord(VgaAdapter::kGcIndex, 0x0F01);
  vga->OutWord(VgaAdapter::kGcIndex, 0x0900);
  int x = 0, y = 0;
  for (auto _ : state) {
    vga->OutWord(VgaAdapter::kGcIndex, static_cast<std::uint16_t>(0x08 | (0x80 >> (x % 8)) << 8));
    const auto offset = static_cast<std::uint16_t>(y * VgaAdapter::kBytesPerLine + x / 8);
    benchmark::DoNotOptimize(vga->ReadWindow(offset));
    vga->WriteWindow(offset, 0x08);
    if (++x == VgaAdapter::kWidth) {
      x = 0;
      y = (y + 1) % VgaAdapter::kHeight;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VgaPixelReadModifyWrite);

}  // namespace
