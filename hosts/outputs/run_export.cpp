#include "hosts/outputs/run_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace hosts {

namespace {

// Room for the longest: a sign, 17 digits, a point and an exponent of four characters.
constexpr std::size_t kExactDecimalSize = 32;

// Whether the `count` digits d.ddd times 10^exponent read back as `value`.
bool ReadsBack(const char* digits, int count, int exponent, double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%c.%.*se%d", digits[0], count - 1, digits + 1, exponent);
  return std::strtod(text, nullptr) == value;
}

// Adds `step` (1 or -1) to the last of the `count` digits d.ddd times 10^exponent, keeping their
// count; false when the result has no such form (below the first digit).
bool Step(char* digits, int count, int& exponent, int step) {
  int i = count - 1;
  if (step > 0) {
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits[0] = '1';  // 9.99 + 0.01 = 1.00 times 10 more
      ++exponent;
      return true;
    }
    ++digits[i];
    return true;
  }
  while (i >= 0 && digits[i] == '0') digits[i--] = '9';
  if (i < 0) return false;
  --digits[i];
  if (digits[0] != '0') return true;
  if (count == 1) return false;
  // 1.00 - 0.01 = 0.99: one digit fewer at this exponent; the same count one place down.
  std::memmove(digits, digits + 1, static_cast<std::size_t>(count - 1));
  digits[count - 1] = '9';
  --exponent;
  return true;
}

// The shortest decimal of `value` that reads back as exactly `value`, in the form that
// std::to_chars(first, last, double) gives: the fewest digits that read back (the nearest of
// them), written in fixed or in scientific notation, whichever is shorter, fixed on a tie.
// Built on printf and strtod, which every C library here has exactly, for emscripten's libc++
// has no std::to_chars of a double.
std::size_t PutShortest(char* out, double value) {
  char* at = out;
  if (std::signbit(value)) *at++ = '-';
  const double magnitude = std::fabs(value);
  if (std::isnan(value) || std::isinf(value)) {
    const std::string_view word = std::isnan(value) ? "nan" : "inf";
    std::copy(word.begin(), word.end(), at);
    return static_cast<std::size_t>(at + word.size() - out);
  }
  if (magnitude == 0) {
    *at++ = '0';
    return static_cast<std::size_t>(at - out);
  }
  // The digits and the decimal exponent of the shortest form that reads back: at each count of
  // digits the nearest, or else one of its two neighbours, which may still read back where the
  // spacing of doubles changes.
  char digits[20];
  int count = 0;
  int exponent = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, magnitude);
    count = 0;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits[count++] = *p;
    }
    exponent = std::atoi(p + 1);
    // 17 significant digits always read back.
    if (precision == 16 || ReadsBack(digits, count, exponent, magnitude)) break;
    char up[20];
    int upExponent = exponent;
    std::memcpy(up, digits, static_cast<std::size_t>(count));
    if (Step(up, count, upExponent, 1) && ReadsBack(up, count, upExponent, magnitude)) {
      std::memcpy(digits, up, static_cast<std::size_t>(count));
      exponent = upExponent;
      break;
    }
    char down[20];
    int downExponent = exponent;
    std::memcpy(down, digits, static_cast<std::size_t>(count));
    if (Step(down, count, downExponent, -1) && ReadsBack(down, count, downExponent, magnitude)) {
      std::memcpy(digits, down, static_cast<std::size_t>(count));
      exponent = downExponent;
      break;
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  // Scientific: d[.ddd]e±XX, at least two digits of exponent.
  char sci[40];
  int sciLength = 0;
  sci[sciLength++] = digits[0];
  if (count > 1) {
    sci[sciLength++] = '.';
    std::memcpy(sci + sciLength, digits + 1, static_cast<std::size_t>(count - 1));
    sciLength += count - 1;
  }
  sciLength += std::snprintf(sci + sciLength, sizeof sci - static_cast<std::size_t>(sciLength),
                             "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  // Fixed: its length first, then the digits only when it is the shorter.
  int fixedLength = 0;
  if (exponent >= count - 1) {
    fixedLength = exponent + 1;
  } else if (exponent >= 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 2 - exponent - 1 + count;
  }
  if (sciLength < fixedLength) {
    std::memcpy(at, sci, static_cast<std::size_t>(sciLength));
    return static_cast<std::size_t>(at + sciLength - out);
  }
  if (exponent >= count - 1) {
    // A whole number: its digits all, exact, as the library writes it (the same length).
    char whole[kExactDecimalSize];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    std::memcpy(at, whole, static_cast<std::size_t>(fixedLength));
  } else if (exponent >= 0) {
    std::memcpy(at, digits, static_cast<std::size_t>(exponent + 1));
    at[exponent + 1] = '.';
    std::memcpy(at + exponent + 2, digits + exponent + 1,
                static_cast<std::size_t>(count - exponent - 1));
  } else {
    at[0] = '0';
    at[1] = '.';
    std::memset(at + 2, '0', static_cast<std::size_t>(-exponent - 1));
    std::memcpy(at + 1 - exponent, digits, static_cast<std::size_t>(count));
  }
  return static_cast<std::size_t>(at + fixedLength - out);
}

// Appends the shortest exact decimal of `value`.
void AppendExact(std::string& out, double value) {
  char buffer[kExactDecimalSize];
  out.append(buffer, PutShortest(buffer, value));
}

char* PutExact(char* at, double value) {
  return at + PutShortest(at, value);
}

}  // namespace

std::string ExactDecimal(double value) {
  std::string out;
  AppendExact(out, value);
  return out;
}

std::string RunComment(int run, const std::string& program, const pc::RunSettings& settings) {
  std::string line = "# run " + std::to_string(run) + ": " + program + " T=";
  AppendExact(line, settings.sampleTime);
  line += " TimeRange=";
  AppendExact(line, settings.timeRange);
  line += " AmpFactor=";
  AppendExact(line, settings.ampFactor);
  line += " excitation=" + settings.excitation;
  for (const pc::ModelParameter& p : settings.parameters) {
    line += " " + p.name + "=";
    AppendExact(line, p.value);
    if (p.inEffect) {
      line += " " + p.name + "InEffect=";
      AppendExact(line, *p.inEffect);
    }
  }
  return line;
}

bool CsvExport::Open(const std::string& path, std::string& error) {
  path_ = path;
  run_ = 0;
  reported_ = false;
  file_ = std::make_unique<CheckedFile>(path);
  static const char kHeader[] = "run,k,t,u,y\n";
  if (Write(kHeader, sizeof kHeader - 1, error)) return true;
  file_.reset();
  return false;
}

bool CsvExport::Write(const char* data, std::size_t size, std::string& error) {
  if (file_->Write(data, size)) return true;
  // The reason, as the file gives it at its close.
  std::string reason;
  file_->Close(reason);
  error = reason;
  reported_ = true;
  return false;
}

bool CsvExport::BeginRun(const std::string& program, const pc::RunSettings& run,
                         std::string& error) {
  ++run_;
  runField_ = std::to_string(run_) + ",";
  const std::string line = RunComment(run_, program, run) + "\n";
  return Write(line.data(), line.size(), error);
}

bool CsvExport::Row(std::int64_t k, double t, double u, double y, std::string& error) {
  char row[128];
  char* const end = row + sizeof row;
  char* at = row;
  std::memcpy(at, runField_.data(), runField_.size());
  at += runField_.size();
  at = std::to_chars(at, end, k).ptr;
  *at++ = ',';
  at = PutExact(at, t);
  *at++ = ',';
  at = PutExact(at, u);
  *at++ = ',';
  at = PutExact(at, y);
  *at++ = '\n';
  return Write(row, static_cast<std::size_t>(at - row), error);
}

bool CsvExport::Close(std::string& error) {
  if (!file_) return true;
  std::string reason;
  const bool ok = file_->Close(reason);
  file_.reset();
  if (ok || reported_) return true;
  error = reason;
  return false;
}

}  // namespace hosts
