// PC key strokes from SDL keyboard events: characters come from text input, so that every
// keyboard layout types what its keys show; the keys without a character come from key-down
// events and carry their PC scan codes.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "pc/keyboard.h"

namespace hosts::window {

// The key stroke of a key-down event for the keys that do not arrive as text: Enter 13,
// Backspace 8, Escape 27, Tab 9, Ctrl+letter 1 to 26 (Ctrl-C is 3), and the extended keys
// (arrows, F1 to F12, Home, End, PgUp, PgDn, Ins, Del, also on the keypad while Num Lock is
// off). Nothing for keys that type characters, modifiers and keys the PC lacks.
std::optional<pc::KeyStroke> KeyFromKeyDown(const SDL_Keysym& key);

// The key strokes of a text-input event: its UTF-8 characters in code page 437. Characters
// that code page 437 lacks are dropped.
void KeysFromText(const char* utf8, std::vector<pc::KeyStroke>& out);

}  // namespace hosts::window
