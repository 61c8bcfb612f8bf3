// The key-script language of the headless host.
//
//   plain characters      their codes (UTF-8, mapped to code page 437)
//   {Enter} {Esc} {Backspace} {Tab} {Ctrl-C}      13 27 8 9 3
//   {{}                   a literal "{"
//   {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}
//                         extended keys: 0, then the PC scan code
//   {Alt-e} {Shift-F1} {Ctrl-Left} {Shift-Tab} ...
//                         a key with Shift, Ctrl or Alt held, as the PC gives it (hosts/pc_keys.h)
//   {snap:FILE}           once the buffer is empty and the program asks for input again,
//                         write a snapshot (FILE ends in .png or .txt after a name)
//   {frames:N}            hold the keys after it until N more frames have passed (the holds
//                         of a script add up to at most 100000000 frames)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace hosts {

struct ScriptItem {
  enum class Kind { kKey, kSnap, kFrames };
  Kind kind = Kind::kKey;
  pc::KeyStroke key;        // kKey
  std::string path;         // kSnap
  std::int64_t frames = 0;  // kFrames
};

// Parses `script`; on failure returns false and describes the fault in `error`.
bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error);

}  // namespace hosts
