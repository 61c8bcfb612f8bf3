// PC key strokes from the browser's keyboard events, through the key table (hosts/core/pc_keys.h):
// the page hands over the event's code, its key text and the modifiers held, and takes what
// this gives, so that the page keeps no copy of the table.
#pragma once

#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace hosts::web {

// Modifier bits as the page passes them: Shift, Ctrl and Alt as in the key table, then Meta and
// AltGraph (which types characters).
inline constexpr unsigned kMeta = 8;
inline constexpr unsigned kAltGraph = 16;

// The stroke of a keydown event with KeyboardEvent.code `code`, KeyboardEvent.key `key` (UTF-8)
// and `modifiers`. Characters come from `key` (code page 437; ä is 132), Ctrl+letter and
// Alt+letter by the letter that the layout types (or the key's place when it types none), the
// keys without a character and the keypad (while it does not type digits) from the table.
// Nothing for keys that the PC lacks, characters outside code page 437 and Meta combinations.
std::optional<pc::KeyStroke> KeyFromBrowser(std::string_view code, std::string_view key,
                                            unsigned modifiers);

// Whether the keydown with KeyboardEvent.code `code` is the Pause key, which gives no stroke
// but pauses the program (Session::Pause).
bool IsPauseFromBrowser(std::string_view code);

}  // namespace hosts::web
