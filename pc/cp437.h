// Code page 437, the PC's character set, and its mapping to Unicode.
#pragma once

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

// UTF-8 text to code page 437; characters without a code page 437 form become '?'.
std::string Utf8ToCp437(std::string_view text);

}  // namespace pc
