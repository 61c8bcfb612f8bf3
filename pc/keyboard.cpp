/*
 * Keys enter at slot head_ + count_ and leave at head_, wrapping at kCapacity: 13 + 4 gives slot
 * 2.
 */
#include "pc/keyboard.h"

namespace pc {

bool Keyboard::Push(KeyStroke key) {
  if (Full()) return false;
  ring_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

KeyStroke Keyboard::Pop() {
  KeyStroke key = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace pc
