// Animated captures: vga_boxes headless with the key after ten seconds (600 frames of the 60 Hz
// virtual clock, a figure drawn or erased in every one) captured as a GIF by the session core.
// Reports the file's size and how many times faster than real time it is written.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#ifdef PC_HAVE_CGIF
#include <cgif.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demos/program_main.h"
#include "hosts/core/key_script.h"
#include "hosts/core/session.h"
#include "hosts/headless/headless_display.h"
#include "hosts/outputs/gif_lzw.h"
#include "pc/machine.h"
#include "platform/runtime.h"

namespace {

// The headless session as `vga_boxes --headless --keys '{frames:600}x' --capture FILE` runs it:
// the key comes after ten seconds and ends the program after the pass it falls in (at frame
// 666, 11.1 s).
void BM_CaptureBoxesTenSeconds(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "pc_gif_bench_boxes.gif").string();
  std::uintmax_t bytes = 0;
  double sessionSeconds = 0;
  for (auto _ : state) {
    hosts::KeyScript script;
    std::string error;
    if (!hosts::ParseKeyScript("{frames:600}x", script, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    hosts::Session session(std::make_unique<hosts::HeadlessDisplay>(), std::move(script),
                           "headless");
    pc::Machine machine(session);
    platform::Runtime runtime(machine);
    platform::Attach(&runtime);
    if (!session.StartCapture(machine, path, error)) {
      state.SkipWithError(error.c_str());
      platform::Attach(nullptr);
      return;
    }
    try {
      session.Begin(machine);
      ProgramMain();
    } catch (const pc::Termination& end) {
      state.SkipWithError(end.hostNote.c_str());
    }
    sessionSeconds = static_cast<double>(session.Now()) / 1e9;
    if (!session.FinishFiles(machine, error)) state.SkipWithError(error.c_str());
    platform::Attach(nullptr);
    bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["session_s"] = sessionSeconds;
  // Seconds of session per second of capturing.
  state.counters["times_real_time"] = benchmark::Counter(
      sessionSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureBoxesTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compression of one stored frame of that capture by each encoder, the floor under any
// capture of it: a figure of the middle of a pass (box with both diagonals, 400 x 240, the
// average bounding box of a pass's figures is about 125,000 pixels) as colour indices, the
// unchanged pixels transparent (index 0), written to memory. Each reports nanoseconds per
// pixel: giflib's own, the writer's (GifLzw, whose sub-blocks the writer puts in the file as
// they are), and cgif's where it is installed (Debian's libcgif-dev).
constexpr int kFigureWidth = 400;
constexpr int kFigureHeight = 240;

std::vector<std::uint8_t> FigureFrame() {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(kFigureWidth) * kFigureHeight, 0);
  auto set = [&](int x, int y) { indices[static_cast<std::size_t>(y) * kFigureWidth + x] = 1; };
  for (int x = 0; x < kFigureWidth; ++x) set(x, 0), set(x, kFigureHeight - 1);
  for (int y = 0; y < kFigureHeight; ++y) {
    set(0, y), set(kFigureWidth - 1, y);
    const int x = y * (kFigureWidth - 1) / (kFigureHeight - 1);
    set(x, y), set(kFigureWidth - 1 - x, y);
  }
  return indices;
}

void CountPixels(benchmark::State& state) {
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFigureWidth * kFigureHeight,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

int DiscardOutput(GifFileType*, const GifByteType*, int length) {
  return length;
}

void BM_GiflibCompressesFigureFrame(benchmark::State& state) {
  std::vector<GifPixelType> indices = FigureFrame();
  GifColorType colours[2] = {{0, 0, 0}, {85, 255, 255}};
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = EGifOpen(nullptr, &DiscardOutput, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 640, 480, 8, 0, nullptr);
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutImageDesc(gif, 120, 120, kFigureWidth, kFigureHeight, false, map);
    GifFreeMapObject(map);
    if (EGifPutLine(gif, indices.data(), static_cast<int>(indices.size())) == GIF_ERROR) {
      state.SkipWithError("EGifPutLine failed");
    }
    EGifCloseFile(gif, &error);
  }
  CountPixels(state);
}
BENCHMARK(BM_GiflibCompressesFigureFrame);

void BM_WriterCompressesFigureFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> indices = FigureFrame();
  hosts::GifLzw lzw;
  std::vector<std::uint8_t> blocks;
  for (auto _ : state) {
    lzw.Compress(indices.data(), indices.size(), 2, blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  CountPixels(state);
  state.counters["bytes"] = static_cast<double>(blocks.size());
}
BENCHMARK(BM_WriterCompressesFigureFrame);

#ifdef PC_HAVE_CGIF
int DiscardCgif(void*, const std::uint8_t*, const std::size_t) {
  return 0;
}

void BM_CgifCompressesFigureFrame(benchmark::State& state) {
  std::vector<std::uint8_t> indices = FigureFrame();
  std::uint8_t colours[6] = {0, 0, 0, 85, 255, 255};
  for (auto _ : state) {
    CGIF_Config config{};
    config.pWriteFn = &DiscardCgif;
    config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_GLOBAL_TABLE;
    config.width = kFigureWidth;
    config.height = kFigureHeight;
    CGIF* gif = cgif_newgif(&config);
    CGIF_FrameConfig frame{};
    frame.pLocalPalette = colours;
    frame.numLocalPaletteEntries = 2;
    frame.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE | CGIF_FRAME_ATTR_HAS_SET_TRANS;
    frame.transIndex = 0;
    frame.pImageData = indices.data();
    frame.delay = 2;
    if (!gif || cgif_addframe(gif, &frame) != CGIF_OK || cgif_close(gif) != CGIF_OK) {
      state.SkipWithError("cgif failed");
    }
  }
  CountPixels(state);
}
BENCHMARK(BM_CgifCompressesFigureFrame);
#endif

}  // namespace

BENCHMARK_MAIN();
