// The keys of the PC keyboard: their names and what the BIOS gives for each of them alone and
// with Shift, Ctrl or Alt held. This one table is behind the key-script names and the key
// mapping of every front end (the window's SDL scan codes, the terminal's escape sequences, the
// browser's key codes), so that {Alt-e} in a script, Alt+E in the window, ESC e from a terminal
// and Alt+E on the web page all give the same key stroke: 0 and 18.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/keyboard.h"

namespace hosts::keys {

// Modifier bits, as front ends report the keys held with another.
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kCtrl = 2;
inline constexpr unsigned kAlt = 4;

struct PcKey {
  std::string_view name;     // in key scripts: "Enter", "F1", "Left"; "e", "1", "-" for the
                             // keys that type a character
  std::string_view domCode;  // the browser's KeyboardEvent.code
  int hidUsage;              // USB HID usage (keyboard page), which SDL's scan codes follow
  // The same key on the numeric keypad while Num Lock is off (0 and "" for none).
  int keypadHidUsage;
  std::string_view keypadDomCode;
  // What the BIOS gives: alone, with Shift, with Ctrl, with Alt. A stroke {0, 0} means that the
  // PC gives nothing for that combination.
  pc::KeyStroke plain, shift, ctrl, alt;
  // Plain and with Shift the key types a character, which front ends take from the text that
  // the host's keyboard layout produces (the table's character is the US layout's).
  bool typesCharacter;
};

// Whether `key` is Pause, for which the PC gives no stroke: it suspends the program until the
// next key, which it consumes (Session::Pause).
bool IsPause(const PcKey& key);

// Every key of the table.
std::span<const PcKey> Table();

// The key named `name`; a letter in either case. Nothing for an unknown name.
const PcKey* FindByName(std::string_view name);
// The key whose KeyboardEvent.code is `code`, also on the keypad (`onKeypad` set then).
const PcKey* FindByDomCode(std::string_view code, bool* onKeypad = nullptr);
// The key of a USB HID usage (an SDL scan code), also on the keypad (`onKeypad` set then).
const PcKey* FindByHidUsage(int usage, bool* onKeypad = nullptr);

// The stroke of `key` with `modifiers` held. Alt counts before Ctrl and Ctrl before Shift, as
// in the BIOS. Nothing when the PC gives nothing for the combination.
std::optional<pc::KeyStroke> Stroke(const PcKey& key, unsigned modifiers);

// The stroke of a script name: a key's name after any of "Shift-", "Ctrl-" and "Alt-" ("Enter",
// "F12", "Alt-e", "Shift-F1", "Ctrl-Left", "Shift-Tab", "Ctrl-C"). A key that types a character
// needs a modifier: its plain character is written as itself.
std::optional<pc::KeyStroke> StrokeOfName(std::string_view name);

}  // namespace hosts::keys
