// PC key strokes from SDL keyboard events.
#include "hosts/window/window_keys.h"

#include <gtest/gtest.h>

namespace {

// Builds the keysym that a key-down event would carry, so the tests need neither a window nor an
// event queue. The scancode is the key's place and sym is what the layout puts there; the cases
// set the two apart on purpose, as with SDL_SCANCODE_Y and SDLK_z for a German keyboard.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  // The braces zero the whole struct, so the field not assigned below is never copied with an
  // indeterminate value.
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// Each row is one key-down event and the stroke it must give at once. A key that types a character
// must give none here, because its character arrives separately as text and would otherwise be
// entered twice.
TEST(WindowKeys, KeysWithoutCharactersGiveTheirPcCodes) {
  struct Case {
    const char* what;
    SDL_Keysym key;
    // Empty means that the key-down gives no stroke, either because text follows or because the
    // key is only a modifier.
    std::optional<pc::KeyStroke> stroke;
  };
  using pc::KeyStroke;
  // The codes don't follow one formula. F1 to F10 run from 59 to 68, but F11 and F12 are 133 and
  // 134. Shift-F1 is 84, which is 59 + 25, yet Shift-F12 is 136, which is 134 + 2. Alt-0 comes
  // after Alt-9, so it is 120 + 9 = 129. Ctrl turns Left from 75 into 115, while Shift leaves Up
  // at 72.
  const Case cases[] = {
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), KeyStroke::Char(13, 28)},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), KeyStroke::Char(13, 28)},
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), KeyStroke::Char(8, 14)},
      {"Escape", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), KeyStroke::Char(27, 1)},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), KeyStroke::Char(9, 15)},
      // Ctrl+letter: 1 to 26, with the letter key's scan code.
      {"Ctrl-C", Key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), KeyStroke::Char(3, 46)},
      {"Ctrl-A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL), KeyStroke::Char(1, 30)},
      {"Ctrl-Z", Key(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), KeyStroke::Char(26, 44)},
      // The letter counts, not the key's place: Z sits where Y is on a German keyboard.
      {"Ctrl-Z German", Key(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL), KeyStroke::Char(26, 44)},
      // A layout without Latin letters falls back to the key's place.
      {"Ctrl-C Cyrillic", Key(SDL_SCANCODE_C, 0x441, KMOD_LCTRL), KeyStroke::Char(3, 46)},
      // Ctrl+Alt is AltGr on some systems: a character follows as text.
      {"AltGr-Q", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT), std::nullopt},
      // Extended keys: 0 and the scan code.
      {"Up", Key(SDL_SCANCODE_UP, SDLK_UP), KeyStroke::Extended(72)},
      {"Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), KeyStroke::Extended(75)},
      {"Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), KeyStroke::Extended(77)},
      {"Down", Key(SDL_SCANCODE_DOWN, SDLK_DOWN), KeyStroke::Extended(80)},
      {"Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), KeyStroke::Extended(71)},
      {"End", Key(SDL_SCANCODE_END, SDLK_END), KeyStroke::Extended(79)},
      {"PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), KeyStroke::Extended(73)},
      {"PgDn", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), KeyStroke::Extended(81)},
      {"Ins", Key(SDL_SCANCODE_INSERT, SDLK_INSERT), KeyStroke::Extended(82)},
      {"Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), KeyStroke::Extended(83)},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), KeyStroke::Extended(59)},
      {"F6", Key(SDL_SCANCODE_F6, SDLK_F6), KeyStroke::Extended(64)},
      {"F10", Key(SDL_SCANCODE_F10, SDLK_F10), KeyStroke::Extended(68)},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), KeyStroke::Extended(133)},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), KeyStroke::Extended(134)},
      // With Shift, Ctrl or Alt the PC's modified keys.
      {"Shift-F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT), KeyStroke::Extended(84)},
      {"Ctrl-F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_RCTRL), KeyStroke::Extended(94)},
      {"Alt-F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT), KeyStroke::Extended(113)},
      {"Shift-F12", Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT), KeyStroke::Extended(136)},
      {"Ctrl-Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), KeyStroke::Extended(115)},
      {"Ctrl-PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL), KeyStroke::Extended(132)},
      {"Shift-Up", Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT), KeyStroke::Extended(72)},
      {"Shift-Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), KeyStroke::Extended(15)},
      {"Alt-E", Key(SDL_SCANCODE_E, SDLK_e, KMOD_LALT), KeyStroke::Extended(18)},
      {"Alt-Shift-E", Key(SDL_SCANCODE_E, SDLK_e, KMOD_LALT | KMOD_LSHIFT),
       KeyStroke::Extended(18)},
      // Alt+letter by the letter typed: Alt-Z on a German keyboard is the Z key's.
      {"Alt-Z German", Key(SDL_SCANCODE_Y, SDLK_z, KMOD_LALT), KeyStroke::Extended(44)},
      {"Alt-1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), KeyStroke::Extended(120)},
      {"Alt-0", Key(SDL_SCANCODE_0, SDLK_0, KMOD_RALT), KeyStroke::Extended(129)},
      // AltGr reported as Mode types a character.
      {"AltGr-E", Key(SDL_SCANCODE_E, SDLK_e, KMOD_MODE | KMOD_RALT), std::nullopt},
      {"keypad 8 Ctrl", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LCTRL), KeyStroke::Extended(141)},
      // The keypad moves the cursor while Num Lock is off and types digits (as text) while on.
      {"keypad 8", Key(SDL_SCANCODE_KP_8, SDLK_KP_8), KeyStroke::Extended(72)},
      {"keypad 3", Key(SDL_SCANCODE_KP_3, SDLK_KP_3), KeyStroke::Extended(81)},
      {"keypad .", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), KeyStroke::Extended(83)},
      {"keypad 8 Num Lock", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), std::nullopt},
      // Keys that type characters arrive as text; modifiers alone are no keys.
      {"a", Key(SDL_SCANCODE_A, SDLK_a), std::nullopt},
      {"Shift-a", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), std::nullopt},
      {"space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), std::nullopt},
      {"Shift", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
      {"Ctrl", Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), std::nullopt},
  };
  for (const Case& c : cases) {
    // An empty optional equals only another empty one, so a stroke too many fails just as a
    // missing one does.
    EXPECT_EQ(hosts::window::KeyFromKeyDown(c.key), c.stroke) << c.what;
  }
}

// Alt-E already gives Extended(18) on key-down, so if its text "e" were kept too, one press would
// count as two keys.
TEST(WindowKeys, TheTextOfAltWithACharacterKeyIsDropped) {
  using hosts::window::DropsFollowingText;
  EXPECT_TRUE(DropsFollowingText(Key(SDL_SCANCODE_E, SDLK_e, KMOD_LALT)));
  EXPECT_TRUE(DropsFollowingText(Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT)));
  // Without Alt the key-down gives no stroke, so the text is the only source of the character and
  // must be kept.
  EXPECT_FALSE(DropsFollowingText(Key(SDL_SCANCODE_E, SDLK_e)));
  EXPECT_FALSE(DropsFollowingText(Key(SDL_SCANCODE_E, SDLK_e, KMOD_LSHIFT)));
  // F1 types no character, so there is no text of its own to drop, even with Alt held.
  EXPECT_FALSE(DropsFollowingText(Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT)));
  // Ctrl+Alt stands for AltGr: the same keysym gives no stroke in the table above, so dropping its
  // text would lose the character altogether.
  EXPECT_FALSE(DropsFollowingText(Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT)));
}

TEST(WindowKeys, TextBecomesCodePage437Characters) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> codes;
  };
  // The input is UTF-8, so bytes and codes differ in number: the two bytes of ä become the single
  // code 132. A character without a code is left out whole and the rest goes on: "x€y" is five
  // bytes and gives just 120 and 121.
  const Case cases[] = {
      {"a", {97}},
      {"Ab 9", {65, 98, 32, 57}},
      {"\xC3\xA4", {132}},               // ä
      {"\xC3\x9C\xC3\x9F", {154, 225}},  // Ü ß
      {"\xE2\x82\xAC", {}},              // € has no code page 437 form
      {"x\xE2\x82\xACy", {120, 121}},
  };
  for (const Case& c : cases) {
    // A fresh vector for each row keeps one row's strokes out of the next.
    std::vector<pc::KeyStroke> keys;
    hosts::window::KeysFromText(c.text, keys);
    std::vector<std::uint8_t> codes;
    for (const pc::KeyStroke& k : keys) {
      // Only the codes are compared below, and there an extended 72 would look the same as the
      // letter H, so the kind of stroke is checked here.
      EXPECT_FALSE(k.IsExtended()) << c.text;
      codes.push_back(k.code);
    }
    EXPECT_EQ(codes, c.codes) << c.text;
  }
}

TEST(WindowKeys, ThePauseKeyGivesNoStrokeButIsKnownAsPause) {
  const SDL_Keysym pause = Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
  EXPECT_TRUE(hosts::window::IsPauseKey(pause));
  // The empty result alone can't tell Pause from a bare Shift, so a caller has to ask IsPauseKey
  // as well.
  EXPECT_EQ(hosts::window::KeyFromKeyDown(pause), std::nullopt);
  // A held modifier must not hide the Pause key.
  EXPECT_TRUE(hosts::window::IsPauseKey(Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LSHIFT)));
  for (const SDL_Keysym& other : {Key(SDL_SCANCODE_P, SDLK_p), Key(SDL_SCANCODE_F1, SDLK_F1),
                                  Key(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK)}) {
    EXPECT_FALSE(hosts::window::IsPauseKey(other)) << other.scancode;
  }
}

}  // namespace
