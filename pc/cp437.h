// Code page 437, the PC's character set, and its mapping to Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that code page 437 character `c` shows (0 is shown as a blank,
// the other control codes as their graphic symbols, e.g. 1 as U+263A).
char32_t Cp437ToUnicode(std::uint8_t c);

// The code page 437 character for Unicode `u`, or -1 when there is none. ASCII maps to itself.
int UnicodeToCp437(char32_t u);

// Decodes one UTF-8 character from `text` at `pos`, advancing `pos`; returns U+FFFD for a
// malformed sequence (consuming one byte).
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 encoding of `u`.
void AppendUtf8(std::string& out, char32_t u);

namespace detail {
// The code page 437 character of each Unicode character below U+0800 and of each from U+2000
// to U+26FF (where all the others lie), 0 for none (no character but ASCII's blank has code 0).
inline constexpr char32_t kSymbolsFirst = 0x2000;
extern const std::array<std::uint8_t, 0x800> kCp437BelowU800;
extern const std::array<std::uint8_t, 0x700> kCp437OfSymbols;
}  // namespace detail

// The code page 437 character of the UTF-8 character that starts at `p` (before `end`), with
// the number of its bytes in `length`; 0 when the bytes there are no well-formed character or
// one without a code page 437 form (ASCII maps to itself, so NUL gives 0 too). The same as
// UnicodeToCp437(DecodeUtf8(...)), inline for loops over long texts.
inline int Cp437OfUtf8(const unsigned char* p, const unsigned char* end, int& length) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    length = 1;
    return static_cast<int>(b0);
  }
  if ((b0 & 0xE0) == 0xC0) {
    if (end - p < 2 || (p[1] & 0xC0) != 0x80) return 0;
    length = 2;
    // Overlong forms come out below U+0080, where the table holds 0.
    return detail::kCp437BelowU800[((b0 & 0x1F) << 6) | (p[1] & 0x3Fu)];
  }
  if ((b0 & 0xF0) == 0xE0) {
    if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
    const char32_t u = ((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    // Overlong forms and surrogates lie outside the symbols' range.
    if (u - detail::kSymbolsFirst >= detail::kCp437OfSymbols.size()) return 0;
    length = 3;
    return detail::kCp437OfSymbols[u - detail::kSymbolsFirst];
  }
  return 0;  // a four-byte character (none has a code page 437 form) or no lead byte
}

// UTF-8 text to code page 437; characters without a code page 437 form become '?'.
std::string Utf8ToCp437(std::string_view text);

}  // namespace pc
