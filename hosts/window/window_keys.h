// PC key strokes from SDL keyboard events: characters come from text input, so that every
// keyboard layout types what its keys show; the keys without a character come from key-down
// events and carry their PC scan codes.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "pc/keyboard.h"

namespace hosts::window {

// The key stroke of a key-down event for the keys that do not arrive as text, from the key table
// (hosts/core/pc_keys.h): Enter 13, Backspace 8, Escape 27, Tab 9, Ctrl+letter 1 to 26 (Ctrl-C is
// 3), Alt+letter and Alt+digit (0 and the key's scan code, 0 and 120 to 131), and the extended keys
// (arrows, F1 to F12, Home, End, PgUp, PgDn, Ins, Del, also on the keypad while Num Lock is off)
// with Shift, Ctrl or Alt as the PC gives them (Shift-F1 is 0, 84; Shift-Tab 0, 15). Letters
// count by what the layout types, other keys by their place. Nothing for keys that type
// characters, modifiers and keys the PC lacks.
std::optional<pc::KeyStroke> KeyFromKeyDown(const SDL_Keysym& key);

// Whether the key-down is the Pause key (hosts/core/pc_keys.h), which gives no stroke but
// pauses the program.
bool IsPauseKey(const SDL_Keysym& key);

// True when the key-down gave a stroke for a key that also sends text (Alt+E sends "e" as
// well): the text event that follows it is to be dropped.
bool DropsFollowingText(const SDL_Keysym& key);

// The key strokes of a text-input event: its UTF-8 characters in code page 437. Characters
// that code page 437 lacks are dropped.
void KeysFromText(const char* utf8, std::vector<pc::KeyStroke>& out);

}  // namespace hosts::window
