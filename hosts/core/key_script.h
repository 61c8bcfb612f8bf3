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
//   {Pause}               the PC's Pause key: the program is suspended until the next key of
//                         the script, which is consumed; the holds between pass meanwhile
//
// A parsed script is compact: each item is one 16-bit entry (a key as its character code and
// scan code), and the directives sit in a side table of 12 bytes each with their file names in
// one pool. The parser counts the items before it stores them, so that nothing is allocated
// twice or left unused: a script costs at most two bytes per byte of its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace hosts {

class KeyScript {
 public:
  enum class Kind : std::uint8_t { kKey, kSnap, kShot, kFrames, kPause };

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

 private:
  friend class KeyScriptParser;

  // A key's entry is its code in the low byte and its scan code in the high byte. Entry 0,
  // which no key has (a character key has a code other than 0, an extended key a scan code),
  // stands for the directive of `directives_` whose `at` is the entry's index.
  struct Directive {
    std::uint32_t at = 0;     // the entry's index; rising through the table
    std::uint32_t value = 0;  // kFrames: the frames; kSnap, kShot: where the path starts
    // The path's size, and in the top two bits the kind less one (a key is no directive).
    std::uint32_t pathSizeAndKind = 0;
  };
  static constexpr int kKindShift = 30;
  static constexpr std::uint32_t kPathSizeMask = (1u << kKindShift) - 1;
  std::vector<std::uint16_t> entries_;
  std::vector<Directive> directives_;
  std::string paths_;
};

// Parses `script`; on failure returns false and describes the fault in `error`.
bool ParseKeyScript(std::string_view script, KeyScript& items, std::string& error);

// Parses the content of a --keys-file, which is the script KeyFileScript(content) (every line
// end but a final one types Enter), without building that script: the same items and the same
// messages (their byte numbers count in that script).
bool ParseKeyFile(std::string_view content, KeyScript& items, std::string& error);

}  // namespace hosts
