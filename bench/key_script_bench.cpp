// The key-script parser against a simple tokenizer of the same text, the floor for any parser
// of the language: one pass that splits the text into bytes and brace groups and stores a
// 16-bit entry for each, checking nothing. Each parser benchmark times that tokenizer on its
// own text in the same run and reports its own time per byte as a multiple of the tokenizer's
// (`x_tokenizer`), and the most heap memory that the parse held at once per byte of the text
// (`bytes_per_byte`, the text itself not counted).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/key_script.h"
#include "hosts/core/options.h"

namespace {

// The heap in use, counted by the allocation functions below while `counting` is set.
std::atomic<bool> counting{false};
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> mostInUse{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    const std::size_t now = inUse += malloc_usable_size(p);
    std::size_t most = mostInUse.load();
    while (now > most && !mostInUse.compare_exchange_weak(most, now)) {
    }
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  if (counting.load(std::memory_order_relaxed)) inUse -= malloc_usable_size(p);
  std::free(p);
}

std::vector<std::uint16_t> tokens;

// The floor: characters and brace groups, one 16-bit entry each, nothing checked.
std::size_t Tokenize(std::string_view text) {
  tokens.resize(text.size());
  std::uint16_t* out = tokens.data();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p != '{') {
      *out++ = static_cast<unsigned char>(*p++);
      continue;
    }
    const auto* close = static_cast<const char*>(std::memchr(p, '}', end - p));
    if (!close) break;
    *out++ = static_cast<std::uint16_t>(close - p);
    p = close + 1;
  }
  return static_cast<std::size_t>(out - tokens.data());
}

// The fastest of several passes of `run` over `text`, in nanoseconds per byte.
template <typename Run>
double NanosPerByte(std::string_view text, Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(text.size());
}

// About `bytes` of text made of `piece` over and over.
std::string Repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

constexpr std::size_t kBytes = 256u << 10;

// What a recording holds: answers, function and cursor keys, holds, modified keys, snapshots.
const std::string& Recorded() {
  static const std::string text = Repeated(
      "0.5{Enter}10{Enter}1{Enter}sn{frames:12}{F3}{Left}{Left}{Alt-e}{shot:a/s.png}"
      "{frames:1}j{Ctrl-Left}{{}x{Enter}",
      kBytes);
  return text;
}
// Plain text, also beyond ASCII.
const std::string& Text() {
  static const std::string text = Repeated(
      "The quick brown fox jumps over the lazy dog; \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x96\x91 ",
      kBytes);
  return text;
}
// A key file of one answer per line.
const std::string& KeyFile() {
  static const std::string text = Repeated("0.5\n10\n1\r\nsn{F3}\n", kBytes);
  return text;
}
// Directives only, the densest items.
const std::string& Holds() {
  static const std::string text = Repeated("{frames:0}{shot:a.png}", kBytes);
  return text;
}

template <typename Parse>
void RunParser(benchmark::State& state, const std::string& text, Parse parse) {
  hosts::KeyScript items;
  std::string error;
  for (auto _ : state) {
    if (!parse(text, items, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(items.Size());
  }
  // The parser and the tokenizer in turns, the fastest pass of each.
  double parser = 1e9;
  double tokenizer = 1e9;
  for (int i = 0; i < 100; ++i) {
    tokenizer =
        std::min(tokenizer, NanosPerByte(text, [&] { benchmark::DoNotOptimize(Tokenize(text)); }));
    parser = std::min(
        parser, NanosPerByte(text, [&] { benchmark::DoNotOptimize(parse(text, items, error)); }));
  }
  // One more parse with the heap counted, into a script that holds nothing yet.
  items.Clear();
  hosts::KeyScript fresh;
  inUse = 0;
  mostInUse = 0;
  counting = true;
  parse(text, fresh, error);
  counting = false;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["ns_per_byte"] = parser;
  state.counters["tokenizer_ns_per_byte"] = tokenizer;
  state.counters["x_tokenizer"] = parser / tokenizer;
  state.counters["bytes_per_byte"] =
      static_cast<double>(mostInUse.load()) / static_cast<double>(text.size());
}

bool ParseScript(const std::string& text, hosts::KeyScript& items, std::string& error) {
  return hosts::ParseKeyScript(text, items, error);
}
// As --keys-file takes a file: its content to a script.
bool ParseFile(const std::string& text, hosts::KeyScript& items, std::string& error) {
  return hosts::ParseKeyFile(text, items, error);
}

void BM_ParseRecordedScript(benchmark::State& state) {
  RunParser(state, Recorded(), ParseScript);
}
BENCHMARK(BM_ParseRecordedScript)->Unit(benchmark::kMillisecond);

void BM_ParseText(benchmark::State& state) {
  RunParser(state, Text(), ParseScript);
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_ParseKeyFile(benchmark::State& state) {
  RunParser(state, KeyFile(), ParseFile);
}
BENCHMARK(BM_ParseKeyFile)->Unit(benchmark::kMillisecond);

void BM_ParseHolds(benchmark::State& state) {
  RunParser(state, Holds(), ParseScript);
}
BENCHMARK(BM_ParseHolds)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}

BENCHMARK_MAIN();
