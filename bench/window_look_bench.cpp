// The window's look at an animated VGA screen: the changed parts of the displayed page scanned
// out, compared with the picture shown and copied into it, after each step of a figure like
// vga_boxes' (a box outline with both diagonals, drawn and erased under XOR). Whole rows, as a
// look that knows only which rows changed does it, against 32-pixel pieces of rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/idle_host.h"
#include "hosts/window/window_view.h"
#include "pc/machine.h"

namespace {

using pc::VgaAdapter;

using bench_support::IdleHost;

// One pixel inverted in colour `colour` through the window, as a drawing unit does under XOR
// with Set/Reset: the bit mask selects the pixel, a read loads the latches, a write combines.
void XorPixel(VgaAdapter& vga, int x, int y) {
  vga.OutWord(VgaAdapter::kGcIndex, static_cast<std::uint16_t>(0x08 | (0x80 >> (x % 8)) << 8));
  const auto offset = static_cast<std::uint16_t>(y * VgaAdapter::kBytesPerLine + x / 8);
  vga.ReadWindow(offset);
  vga.WriteWindow(offset, 0xFF);
}

void XorLine(VgaAdapter& vga, int x0, int y0, int x1, int y1) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int s = 0; s <= steps; ++s) {
    XorPixel(vga, x0 + (x1 - x0) * s / std::max(steps, 1), y0 + (y1 - y0) * s / std::max(steps, 1));
  }
}

// Figure k of a pass: the box from (2k, 2k) to (639 - 2k, 479 - 2k) and its diagonals.
void XorFigure(VgaAdapter& vga, int k) {
  const int x0 = 2 * k, y0 = 2 * k, x1 = 639 - 2 * k, y1 = 479 - 2 * k;
  XorLine(vga, x0, y0, x1, y0);
  XorLine(vga, x0, y0, x0, y1);
  XorLine(vga, x0, y1, x1, y1);
  XorLine(vga, x1, y0, x1, y1);
  XorLine(vga, x0, y0, x1, y1);
  XorLine(vga, x0, y1, x1, y0);
}

// The window's picture: what it shows, the scratch frame the screen renders into, and the
// tiles that differ.
struct Window {
  pc::Frame shown;
  pc::Frame scratch;
  pc::Machine::ScreenMark mark;
  std::vector<pc::PieceMask> pieces;
  hosts::window::ChangedTiles tiles;

  // Compares and copies the pieces given; the presentation clears the tiles.
  void CompareAndCopy() {
    tiles.Clear();
    if (!tiles.MarkDifferences(shown, scratch, pieces)) return;
    for (std::size_t y = 0; y < pieces.size(); ++y) {
      pc::ForEachPieceRun(pieces[y], [&](int first, int count) {
        const std::size_t at = y * 640 + static_cast<std::size_t>(first) * pc::kPieceWidth;
        std::memcpy(&shown.pixels[at], &scratch.pixels[at],
                    sizeof(pc::Rgb) * static_cast<std::size_t>(count) * pc::kPieceWidth);
      });
    }
  }
};

// range(0) = 0: whole rows, every row with a change scanned out, compared and copied whole;
// 1: only the changed pieces (Machine::RenderChanges) into a scratch frame, compared with the
// picture shown and copied into it; 2: as the window looks, the changed pieces rendered into
// the picture shown itself, what they showed kept aside and compared. range(1) = 1: the caches
// filled with other data before each look, as the window's scaling of its whole picture leaves them
// between two frames; 0: a look right after the last.
void BM_WindowLookAfterXorFigure(benchmark::State& state) {
  const bool wholeRows = state.range(0) == 0;
  const bool inPlace = state.range(0) == 2;
  std::vector<pc::Rgb> kept;
  const bool cold = state.range(1) != 0;
  std::vector<std::uint32_t> evict(cold ? 16u << 20 : 0u);  // 64 MiB, more than the caches
  IdleHost host;
  pc::Machine machine(host);
  machine.SetMode(pc::VideoMode::kVga640x480);
  VgaAdapter& vga = machine.Vga();
  vga.OutWord(VgaAdapter::kGcIndex, 0x0C00);  // Set/Reset colour 12
  vga.OutWord(VgaAdapter::kGcIndex, 0x0F01);  // from Set/Reset in all planes
  vga.OutWord(VgaAdapter::kGcIndex, 0x1803);  // XOR
  Window window;
  machine.RenderChanges(window.scratch, window.mark, window.pieces);
  window.shown = window.scratch;
  window.tiles.Reset(640, 480);
  std::uint32_t since = vga.MarkChanges();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    XorFigure(vga, (step / 2) % 111);  // drawn, then erased, as the program does
    ++step;
    if (cold) {
      for (std::size_t i = 0; i < evict.size(); i += 16) evict[i] += 1;
      benchmark::DoNotOptimize(evict.data());
    }
    state.ResumeTiming();
    if (wholeRows) {
      const std::uint32_t next = vga.MarkChanges();
      vga.ScanOutRows(window.scratch, [&](int y) {
        const pc::PieceMask row = vga.PiecesChangedSince(y, since) != 0 ? pc::AllPieces(640) : 0;
        window.pieces[static_cast<std::size_t>(y)] = row;
        return row;
      });
      since = next;
    } else if (inPlace) {
      window.tiles.Clear();
      machine.ChangedPieces(window.mark, window.pieces);
      window.tiles.KeepPieces(window.shown, window.pieces, kept);
      machine.RenderChanges(window.shown, window.mark, window.pieces);
      window.tiles.MarkDifferences(kept, window.shown, window.pieces);
    } else {
      machine.RenderChanges(window.scratch, window.mark, window.pieces);
    }
    if (!inPlace) window.CompareAndCopy();
    benchmark::DoNotOptimize(window.shown.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(wholeRows ? "whole rows"
                             : inPlace ? "32-pixel pieces in place"
                                       : "32-pixel pieces") +
                 (cold ? ", cold caches" : ""));
}
BENCHMARK(BM_WindowLookAfterXorFigure)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
