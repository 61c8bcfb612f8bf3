// The runtime conventions every program relies on: how a program ends (normally, by a runtime
// error, by the graphics library's fatal error, or because its host ended the session), the
// rounding of reals to integers, and fixed-point number formatting.
#pragma once

#include <cstdint>
#include <string>

#include "pc/termination.h"

namespace sys {

// Where a runtime error was raised, shown as SSSS:OOOO: the segment is a 16-bit hash of the
// source file's name, the offset its line. The same program and input always give the same text.
// Taking a location costs nothing; the hash is formed only when a message is written.
struct CodeLocation {
  std::uint16_t segment = 0;  // used when `file` is null
  std::uint16_t offset = 0;
  const char* file = nullptr;  // the source file whose name gives the segment
  static constexpr CodeLocation Here(const char* file = __builtin_FILE(),
                                     int line = __builtin_LINE()) {
    return {0, static_cast<std::uint16_t>(line), file};
  }
  std::uint16_t Segment() const;
};

// How a program ends, as the hosts see it (pc/termination.h).
using EndKind = pc::EndKind;
using Termination = pc::Termination;

// Runtime error numbers.
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kDivisionByZero = 200;
inline constexpr int kHeapOverflow = 203;
inline constexpr int kFloatingPointOverflow = 205;
inline constexpr int kInvalidFloatingPointOperation = 207;

// Ends the program with runtime error `code`.
[[noreturn]] void RunError(int code, CodeLocation where = CodeLocation::Here());
// Ends the program with `exitCode`, writing `message` (if any) to the console first.
[[noreturn]] void Halt(int exitCode, std::string message = {});

// "Runtime error 200 at 1A2B:0042."
std::string RunErrorMessage(int code, CodeLocation where);

// The nearest integer, halves away from zero, as a 32-bit signed value; runtime error 207 when
// the magnitude rounds to 2^31 or more (or the value is not a number).
std::int32_t Round(double value, CodeLocation where = CodeLocation::Here());

// Fixed-point text of `value` with exactly `decimals` decimals (no decimal point for 0),
// rounded halves away from zero on the exact binary value, "-" for negatives, padded with
// leading blanks to at least `width` characters. A value that no Real holds (infinite or not a
// number) gives "INF", "-INF" or "NAN".
std::string FormatFixed(double value, int width, int decimals);

}  // namespace sys
