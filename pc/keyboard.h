// The BIOS keyboard buffer: a ring of key entries, each an 8-bit character code and the key's
// scan code. An extended key (arrows, function keys, ...) has character code 0; reading it
// yields 0 first and the scan code next, which the console library takes care of.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct KeyStroke {
  std::uint8_t code = 0;  // character code; 0 marks an extended key
  std::uint8_t scan = 0;  // PC scan code (the second code of an extended key)

  static constexpr KeyStroke Char(std::uint8_t c, std::uint8_t scan = 0) { return {c, scan}; }
  static constexpr KeyStroke Extended(std::uint8_t scan) { return {0, scan}; }
  bool IsExtended() const { return code == 0; }
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Well-known scan codes of extended keys.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
}  // namespace scan

class Keyboard {
 public:
  // Like the PC's 16-word ring, which holds 15 keys because one slot tells full from empty.
  static constexpr int kCapacity = 15;

  // Enters a key; returns false and drops it when the buffer is full.
  bool Push(KeyStroke key);
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  int Count() const { return count_; }
  // Takes the oldest key. Precondition: !Empty().
  KeyStroke Pop();
  const KeyStroke& Front() const { return ring_[head_]; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyStroke, kCapacity> ring_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace pc
