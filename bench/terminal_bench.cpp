// The terminal front end's work per presented frame: a graphics screen turned into braille
// cells and the changed cells written out; the text screen compared with what the terminal
// shows; and the decoding of typed keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/support/idle_host.h"
#include "hosts/terminal/terminal_graphics.h"
#include "hosts/terminal/terminal_keys.h"
#include "hosts/terminal/terminal_painter.h"
#include "pc/machine.h"

namespace {

using bench_support::IdleHost;

// A VGA screen of lines in all colours, as the demonstrations draw.
void DrawLines(pc::Machine& m, unsigned seed) {
  m.SetMode(pc::VideoMode::kVga640x480);
  std::mt19937 random(seed);
  for (int i = 0; i < 60; ++i) {
    const int x0 = static_cast<int>(random() % 640), y0 = static_cast<int>(random() % 480);
    const int x1 = static_cast<int>(random() % 640), y1 = static_cast<int>(random() % 480);
    const auto colour = static_cast<std::uint8_t>(1 + random() % 15);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int s = 0; s < steps; ++s) {
      m.Vga().SetPixel(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps, colour);
    }
  }
}

// The whole way from the displayed VGA page to terminal bytes, for a terminal of
// range(0) x range(1) cells, with the picture changing every frame (as an animation does).
void BM_PresentVgaGraphics(benchmark::State& state) {
  IdleHost host;
  pc::Machine a(host), b(host);
  DrawLines(a, 1);
  DrawLines(b, 2);
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  hosts::TerminalPainter painter;
  hosts::TerminalPicture picture;
  pc::Frame frame;
  hosts::PixelGrid grid;
  std::vector<hosts::BrailleCell> cells;
  std::string out;
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    const pc::Machine& m = flip ? a : b;
    flip = !flip;
    m.Render(frame);
    hosts::GridFromFrame(frame, m.Vga().ColourRgb(0), grid);
    const hosts::GraphicsLayout layout = hosts::FitGraphics(columns, rows);
    hosts::ScaleToBraille(grid, layout, cells);
    hosts::ComposeGraphics(cells, layout, 0, columns, rows, picture);
    out.clear();
    painter.Paint(picture, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PresentVgaGraphics)->Args({100, 40})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// The scaling alone, for the CGA screen in a 100 x 40 terminal.
void BM_ScaleCgaToBraille(benchmark::State& state) {
  IdleHost host;
  pc::Machine m(host);
  m.SetMode(pc::VideoMode::kCga640);
  for (int x = 0; x < 640; ++x) m.Cga().Set(x, x * 199 / 639, 1);
  pc::Frame frame;
  m.Render(frame);
  hosts::PixelGrid grid;
  hosts::GridFromFrame(frame, 0, grid);
  const hosts::GraphicsLayout layout = hosts::FitGraphics(100, 40);
  std::vector<hosts::BrailleCell> cells;
  for (auto _ : state) {
    hosts::ScaleToBraille(grid, layout, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_ScaleCgaToBraille)->Unit(benchmark::kMicrosecond);

// A present of the text screen: unchanged (range(0) = 0) or with one line rewritten.
void BM_PresentText(benchmark::State& state) {
  pc::TextScreen text;
  for (int i = 0; i < 25 * 80 - 1; ++i) text.Put(static_cast<std::uint8_t>('A' + i % 26), 0x1E);
  hosts::TerminalPainter painter;
  hosts::TerminalPicture picture;
  std::string out;
  hosts::ComposeText(text, 100, 40, picture);
  painter.Paint(picture, out);
  const bool change = state.range(0) != 0;
  std::uint8_t c = 'a';
  for (auto _ : state) {
    if (change) {
      for (int x = 0; x < 80; ++x) text.At(x, 12).ch = c;
      c = c == 'z' ? 'a' : static_cast<std::uint8_t>(c + 1);
    }
    hosts::ComposeText(text, 100, 40, picture);
    out.clear();
    painter.Paint(picture, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PresentText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeKeys(benchmark::State& state) {
  const std::string typed = "Hallo \xc3\xa4\r\x1b[A\x1b[15~\x1bOP\x1b[1;5C\x7f";
  hosts::TerminalKeyDecoder decoder;
  std::vector<pc::KeyStroke> keys;
  for (auto _ : state) {
    keys.clear();
    for (const char ch : typed) decoder.Feed(static_cast<std::uint8_t>(ch), keys);
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * typed.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
