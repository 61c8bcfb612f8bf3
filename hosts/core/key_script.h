// The key-script language shared by every front end.
//
//   plain characters      their codes (UTF-8, mapped to code page 437)
//   {Enter} {Esc} {Backspace} {Tab} {Ctrl-C}      13 27 8 9 3
//   {{}                   a literal "{"
//   {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}
//                         extended keys: 0, then the PC scan code
//   {Alt-e} {Shift-F1} {Ctrl-Left} {Shift-Tab} ...
//                         a key with Shift, Ctrl or Alt held, as the PC gives it
//                         (hosts/core/pc_keys.h)
//   {snap:FILE}           once the buffer is empty and the program asks for input again,
//                         write a snapshot (FILE ends in .png or .txt after a name)
//   {shot:FILE}           write a snapshot at the next frame boundary, whatever the program
//                         is doing
//   {frames:N}            hold the items after it until N more frames have passed (the holds
//                         of a script add up to at most 100000000 frames)
//
// A parsed script is compact: each item is one 16-bit entry (a key as its character code and
// scan code), and the few directives sit in a side table with their file names in one pool,
// so that a script of many megabytes costs about two bytes per key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace hosts {

class KeyScript {
 public:
  enum class Kind : std::uint8_t { kKey, kSnap, kShot, kFrames };

  // One item as the player sees it.
  struct Item {
    Kind kind = Kind::kKey;
    pc::KeyStroke key;        // kKey
    std::string_view path;    // kSnap, kShot (valid while the script lives)
    std::int64_t frames = 0;  // kFrames
  };

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  Item At(std::size_t index) const;

  void Clear();
  void Reserve(std::size_t entries) { entries_.reserve(entries); }
  void AddKey(pc::KeyStroke key);
  void AddPath(Kind kind, std::string_view path);
  void AddFrames(std::int64_t frames);

 private:
  // A key's entry is its code in the low byte and its scan code in the high byte. Entry 0,
  // which no key has (a character key has a code other than 0, an extended key a scan code),
  // stands for the next directive of `directives_`; `directiveOf_` maps entries to them.
  struct Directive {
    std::int64_t frames = 0;
    std::uint32_t pathStart = 0;
    std::uint32_t pathSize = 0;
    Kind kind = Kind::kKey;
  };
  std::vector<std::uint16_t> entries_;
  std::vector<Directive> directives_;
  std::vector<std::uint32_t> directiveAt_;  // the entry index of each directive, rising
  std::string paths_;
};

// Parses `script`; on failure returns false and describes the fault in `error`.
bool ParseKeyScript(std::string_view script, KeyScript& items, std::string& error);

}  // namespace hosts
