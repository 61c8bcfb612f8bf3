#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace sys {

std::uint16_t CodeLocation::Segment() const {
  if (!file) return segment;
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  std::uint32_t hash = 2166136261u;  // FNV-1a over the file's name
  for (const char* p = base; *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

std::string RunErrorMessage(int code, CodeLocation where) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X.", code, where.Segment(),
                where.offset);
  return text;
}

void RunError(int code, CodeLocation where) {
  throw Termination{EndKind::kRuntimeError, code, RunErrorMessage(code, where), {}};
}

void Halt(int exitCode, std::string message) {
  throw Termination{EndKind::kHalt, exitCode, std::move(message), {}};
}

std::int32_t Round(double value, CodeLocation where) {
  const double r = std::round(value);  // halves away from zero
  if (!(std::fabs(r) < 2147483648.0)) RunError(kInvalidFloatingPointOperation, where);
  return static_cast<std::int32_t>(r);
}

std::string FormatFixed(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  const auto pad = [width](std::string text) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
  };
  if (!std::isfinite(value)) {
    return pad(std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF"));
  }
  // The exact decimal expansion of a double ends within 1074 fractional digits, so printing
  // that many and rounding the digit string by hand rounds halves away from zero exactly; any
  // decimals beyond them are zeros.
  constexpr int kExactDigits = 1080;
  const int exactDecimals = std::min(decimals, kExactDigits - 1);
  std::vector<char> buf(400 + kExactDigits);
  std::snprintf(buf.data(), buf.size(), "%.*f", kExactDigits, std::fabs(value));
  const std::string digits(buf.data());
  const std::size_t point = digits.find('.');
  const std::string intPart = digits.substr(0, point);
  const std::string frac = digits.substr(point + 1, static_cast<std::size_t>(exactDecimals));
  const bool roundUp = digits[point + 1 + static_cast<std::size_t>(exactDecimals)] >= '5';
  std::string all = intPart + frac;
  if (roundUp) {
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
  }
  std::string text = all.substr(0, all.size() - frac.size());
  if (decimals > 0) {
    text += '.';
    text.append(all, all.size() - frac.size(), std::string::npos);
    text.append(static_cast<std::size_t>(decimals - exactDecimals), '0');
  }
  // A negative value shows its sign even where it rounds to zero; zero itself, -0 included,
  // has none.
  if (value < 0) text.insert(text.begin(), '-');
  return pad(std::move(text));
}

}  // namespace sys
