// Crt: the text console and keyboard library.
//
// Texts are given in UTF-8 and reach the screen in code page 437 (so "ä" is character 132).
// In a graphics mode, console output is drawn onto the graphics screen in white character
// cells, as the video BIOS's teletype output does.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard.h"
#include "platform/real.h"

namespace crt {

void ClrScr();
// Column and row counted from 1; a position off the screen is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// Deletes the cursor's row; the rows below move up and a blank row enters at the bottom.
void DelLine();
// The attribute of later console output (15: bright white on black). Starts at 7.
std::uint8_t& TextAttr();

// The second codes of the extended keys that programs take (ReadKey gives 0 first).
inline constexpr std::uint8_t kF1 = pc::scan::kF1;
inline constexpr std::uint8_t kF2 = kF1 + 1;
inline constexpr std::uint8_t kF3 = kF1 + 2;
inline constexpr std::uint8_t kF4 = kF1 + 3;
inline constexpr std::uint8_t kF5 = kF1 + 4;
inline constexpr std::uint8_t kF6 = kF1 + 5;
inline constexpr std::uint8_t kF7 = kF1 + 6;
inline constexpr std::uint8_t kF8 = kF1 + 7;
inline constexpr std::uint8_t kF9 = kF1 + 8;
inline constexpr std::uint8_t kF10 = kF1 + 9;
inline constexpr std::uint8_t kUp = pc::scan::kUp;
inline constexpr std::uint8_t kLeft = pc::scan::kLeft;
inline constexpr std::uint8_t kRight = pc::scan::kRight;
inline constexpr std::uint8_t kDown = pc::scan::kDown;

// Waits for a key without echo. An extended key yields 0 and, at the next call, its scan code.
std::uint8_t ReadKey();
// True while a code waits, also the second code of an extended key. Does not wait.
bool KeyPressed();

void Write(std::string_view text);
void Write(long long number);
void WriteLn();
void WriteLn(std::string_view text);

// Reads one line of console input with echo and editing (Backspace, Enter) into `line`,
// at most kLineCapacity characters; further characters are not taken. Every other code but
// the 0 of an extended key is kept, control codes as well, and echoed as its glyph.
inline constexpr int kLineCapacity = 127;
void ReadLine(char (&line)[kLineCapacity + 1], int& length);

// Reads a real from console input: skips codes up to 32 (reading further lines as needed),
// takes the following run of codes above 32 (its first 64 count), and discards the rest of the
// line. Runtime error 106 unless the run is a decimal real in the range of a real; the error
// names `where`, the program's statement that reads the number.
sys::Real ReadReal(sys::CodeLocation where = sys::CodeLocation::Here());

// Parses `token` by the number grammar: optional sign, digits, optionally a point and digits,
// optionally E or e and an optionally signed integer. False for anything else and for values
// beyond the range of a real; values below it become 0.
bool ParseReal(std::string_view token, double& value);

namespace internal {
// What the library remembers between calls (held by the platform's Runtime).
struct Console {
  std::uint8_t textAttr = 0x07;
  // The scan code of an extended key whose 0 has been returned by ReadKey.
  std::optional<std::uint8_t> pendingScan;
};
}  // namespace internal

}  // namespace crt
