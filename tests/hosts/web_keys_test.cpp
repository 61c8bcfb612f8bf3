// PC key strokes from the browser's keydown events (code, key text, modifiers).
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include "hosts/core/pc_keys.h"

namespace {

using pc::KeyStroke;
constexpr unsigned kShift = hosts::keys::kShift;
constexpr unsigned kCtrl = hosts::keys::kCtrl;
constexpr unsigned kAlt = hosts::keys::kAlt;

TEST(WebKeys, BrowserEventsGiveThePcKeys) {
  struct Case {
    const char* code;
    const char* key;
    unsigned modifiers;
    std::optional<KeyStroke> stroke;
  };
  const Case cases[] = {
      // Characters from the key text, in code page 437.
      {"KeyA", "a", 0, KeyStroke::Char('a')},
      {"KeyA", "A", kShift, KeyStroke::Char('A')},
      {"Digit1", "!", kShift, KeyStroke::Char('!')},
      {"Space", " ", 0, KeyStroke::Char(' ')},
      {"Quote", "\xC3\xA4", 0, KeyStroke::Char(132)},     // ä on a German keyboard
      {"KeyE", "\xE2\x82\xAC", kAlt | 16, std::nullopt},  // € (AltGr) lacks a code
      {"KeyQ", "@", kCtrl | kAlt, KeyStroke::Char('@')},  // AltGr as Ctrl+Alt
      {"KeyQ", "@", 16, KeyStroke::Char('@')},
      // Keys without a character.
      {"Enter", "Enter", 0, KeyStroke::Char(13, 28)},
      {"NumpadEnter", "Enter", 0, KeyStroke::Char(13, 28)},
      {"Escape", "Escape", 0, KeyStroke::Char(27, 1)},
      {"Backspace", "Backspace", 0, KeyStroke::Char(8, 14)},
      {"Tab", "Tab", 0, KeyStroke::Char(9, 15)},
      {"ArrowUp", "ArrowUp", 0, KeyStroke::Extended(72)},
      {"F1", "F1", 0, KeyStroke::Extended(59)},
      {"F12", "F12", 0, KeyStroke::Extended(134)},
      // The modified keys.
      {"F1", "F1", kShift, KeyStroke::Extended(84)},
      {"F1", "F1", kCtrl, KeyStroke::Extended(94)},
      {"F1", "F1", kAlt, KeyStroke::Extended(104)},
      {"ArrowLeft", "ArrowLeft", kCtrl, KeyStroke::Extended(115)},
      {"Tab", "Tab", kShift, KeyStroke::Extended(15)},
      {"KeyE", "e", kAlt, KeyStroke::Extended(18)},
      {"KeyE", "E", kAlt | kShift, KeyStroke::Extended(18)},
      {"Digit1", "1", kAlt, KeyStroke::Extended(120)},
      {"KeyC", "c", kCtrl, KeyStroke::Char(3, 46)},
      // The layout's letter counts: Ctrl+Z on a German keyboard is on the Y key's place.
      {"KeyY", "z", kCtrl, KeyStroke::Char(26, 44)},
      // A layout without Latin letters: the key's place.
      {"KeyC", "\xD1\x81", kCtrl, KeyStroke::Char(3, 46)},
      // The keypad: digits with Num Lock on, cursor keys with it off.
      {"Numpad8", "8", 0, KeyStroke::Char('8')},
      {"Numpad8", "ArrowUp", 0, KeyStroke::Extended(72)},
      {"NumpadDecimal", "Delete", 0, KeyStroke::Extended(83)},
      // No PC key: modifiers alone, Meta combinations, keys the PC lacks.
      {"ShiftLeft", "Shift", kShift, std::nullopt},
      {"KeyE", "e", 8, std::nullopt},
      {"F13", "F13", 0, std::nullopt},
      {"", "", 0, std::nullopt},
      {"KeyX", "x", kCtrl | 8, std::nullopt},
      {"Comma", ",", kCtrl, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::web::KeyFromBrowser(c.code, c.key, c.modifiers), c.stroke)
        << c.code << " " << c.key << " " << c.modifiers;
  }
}

TEST(WebKeys, ThePauseKeyGivesNoStrokeButIsKnownAsPause) {
  for (const unsigned modifiers : {0u, kShift, kCtrl, kAlt}) {
    EXPECT_EQ(hosts::web::KeyFromBrowser("Pause", "Pause", modifiers), std::nullopt);
  }
  EXPECT_TRUE(hosts::web::IsPauseFromBrowser("Pause"));
  for (const char* code : {"F1", "ScrollLock", "PrintScreen", "KeyP", ""}) {
    EXPECT_FALSE(hosts::web::IsPauseFromBrowser(code)) << code;
  }
}

}  // namespace
