/*
 * Turns SDL keyboard input into PC key strokes along two paths. KeyFromKeyDown tries Ctrl with a
 * letter first, then the keys with fixed character codes, and hands what is left to ExtendedKey
 * for the function, cursor and keypad keys. KeysFromText takes the text of an input event and
 * converts it character by character. A key that types a character has to yield nothing on the
 * first path, or it would be entered twice.
 */
#include "hosts/window_keys.h"

#include <array>
#include <string_view>

#include "pc/cp437.h"

namespace hosts::window {

namespace {

// PC scan codes of the letter keys a to z (the key that shows the letter).
constexpr std::array<std::uint8_t, 26> kLetterScans = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};

std::optional<pc::KeyStroke> ExtendedKey(SDL_Scancode code, bool numLock) {
  // F1 to F10 are consecutive both in SDL and in the PC scan codes, so F5 becomes kF1 + 4. F11 and
  // F12 do not go through this sum.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
    return pc::KeyStroke::Extended(
        static_cast<std::uint8_t>(pc::scan::kF1 + (code - SDL_SCANCODE_F1)));
  }
  switch (code) {
    case SDL_SCANCODE_F11:
      return pc::KeyStroke::Extended(pc::scan::kF11);
    case SDL_SCANCODE_F12:
      return pc::KeyStroke::Extended(pc::scan::kF12);
    case SDL_SCANCODE_UP:
      return pc::KeyStroke::Extended(pc::scan::kUp);
    case SDL_SCANCODE_DOWN:
      return pc::KeyStroke::Extended(pc::scan::kDown);
    case SDL_SCANCODE_LEFT:
      return pc::KeyStroke::Extended(pc::scan::kLeft);
    case SDL_SCANCODE_RIGHT:
      return pc::KeyStroke::Extended(pc::scan::kRight);
    case SDL_SCANCODE_HOME:
      return pc::KeyStroke::Extended(pc::scan::kHome);
    case SDL_SCANCODE_END:
      return pc::KeyStroke::Extended(pc::scan::kEnd);
    case SDL_SCANCODE_PAGEUP:
      return pc::KeyStroke::Extended(pc::scan::kPgUp);
    case SDL_SCANCODE_PAGEDOWN:
      return pc::KeyStroke::Extended(pc::scan::kPgDn);
    case SDL_SCANCODE_INSERT:
      return pc::KeyStroke::Extended(pc::scan::kIns);
    case SDL_SCANCODE_DELETE:
      return pc::KeyStroke::Extended(pc::scan::kDel);
    default:
      break;
  }
  // With Num Lock on the keypad types digits, which arrive as text.
  if (numLock) return std::nullopt;
  // The keypad gives the same strokes as the separate cursor keys; its 5 has no case and yields
  // nothing.
  switch (code) {
    case SDL_SCANCODE_KP_8:
      return pc::KeyStroke::Extended(pc::scan::kUp);
    case SDL_SCANCODE_KP_2:
      return pc::KeyStroke::Extended(pc::scan::kDown);
    case SDL_SCANCODE_KP_4:
      return pc::KeyStroke::Extended(pc::scan::kLeft);
    case SDL_SCANCODE_KP_6:
      return pc::KeyStroke::Extended(pc::scan::kRight);
    case SDL_SCANCODE_KP_7:
      return pc::KeyStroke::Extended(pc::scan::kHome);
    case SDL_SCANCODE_KP_1:
      return pc::KeyStroke::Extended(pc::scan::kEnd);
    case SDL_SCANCODE_KP_9:
      return pc::KeyStroke::Extended(pc::scan::kPgUp);
    case SDL_SCANCODE_KP_3:
      return pc::KeyStroke::Extended(pc::scan::kPgDn);
    case SDL_SCANCODE_KP_0:
      return pc::KeyStroke::Extended(pc::scan::kIns);
    case SDL_SCANCODE_KP_PERIOD:
      return pc::KeyStroke::Extended(pc::scan::kDel);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<pc::KeyStroke> KeyFromKeyDown(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  // Ctrl+letter by the letter the key shows in the current layout, or by the key's place when
  // the layout has no Latin letters; with Alt as well it is AltGr on some systems, which types
  // a character instead.
  if (ctrl && !alt) {
    int letter = -1;
    // SDL gives Latin letter keys their lower-case ASCII value, so the index of c is 99 - 97 = 2.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
      letter = key.sym - SDLK_a;
    } else if (key.sym >= 128 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
      // Only a symbol outside ASCII, such as a Cyrillic letter, gets here; an ASCII sign on a
      // letter's place gives no letter.
      letter = key.scancode - SDL_SCANCODE_A;
    }
    if (letter >= 0) {
      // The index plus one is the control code: Ctrl+C has index 2 and gives character 3 with scan
      // code 46.
      return pc::KeyStroke::Char(static_cast<std::uint8_t>(letter + 1), kLetterScans[letter]);
    }
  }
  // Ctrl, Alt and Shift play no part from here on, so Ctrl+Enter gives the same stroke as Enter.
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return pc::KeyStroke::Char(13, 28);
    case SDL_SCANCODE_BACKSPACE:
      return pc::KeyStroke::Char(8, 14);
    case SDL_SCANCODE_ESCAPE:
      return pc::KeyStroke::Char(27, 1);
    case SDL_SCANCODE_TAB:
      return pc::KeyStroke::Char(9, 15);
    default:
      break;
  }
  return ExtendedKey(key.scancode, (key.mod & KMOD_NUM) != 0);
}

// Appends to out and leaves the strokes already in it; utf8 must be a non-null, zero-terminated
// string.
void KeysFromText(const char* utf8, std::vector<pc::KeyStroke>& out) {
  const std::string_view text(utf8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t u = pc::DecodeUtf8(text, pos);
    // U+FFFD, the replacement character, is dropped like a character without a code; the test
    // below also drops code 0.
    const int c = u == 0xFFFD ? -1 : pc::UnicodeToCp437(u);
    if (c > 0) out.push_back(pc::KeyStroke::Char(static_cast<std::uint8_t>(c)));
  }
}

}  // namespace hosts::window
