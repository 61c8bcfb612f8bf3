// Fuzzes the window's key mapping: any key-down event (scan code, key symbol, modifiers) and
// any text-input bytes give only well-formed PC keys.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/window/window_keys.h"
#include "pc/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 10 bytes are a key-down event: scan code (4), key symbol (4), modifiers (2).
  if (size >= 10) {
    SDL_Keysym key{};
    std::uint32_t scancode = 0;
    std::uint32_t sym = 0;
    std::uint16_t mod = 0;
    std::memcpy(&scancode, data, 4);
    std::memcpy(&sym, data + 4, 4);
    std::memcpy(&mod, data + 8, 2);
    // Scan codes past SDL_NUM_SCANCODES are not SDL's; the key symbol may be any value.
    key.scancode = static_cast<SDL_Scancode>(scancode % SDL_NUM_SCANCODES);
    key.sym = static_cast<SDL_Keycode>(sym);
    key.mod = mod;
    if (const std::optional<pc::KeyStroke> k = hosts::window::KeyFromKeyDown(key)) {
      // An extended key has its scan code; a plain one is a control code (characters come as
      // text): below 32, or 127 for Ctrl+Backspace.
      if (k->IsExtended() && k->scan == 0) __builtin_trap();
      if (!k->IsExtended() && k->code >= 32 && k->code != 127) __builtin_trap();
    }
  }
  // The whole input as the text of a text-input event (up to its first NUL).
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<pc::KeyStroke> keys;
  hosts::window::KeysFromText(text.c_str(), keys);
  // Every character is a plain key with a code; there are never more than bytes.
  if (keys.size() > std::strlen(text.c_str())) __builtin_trap();
  for (const pc::KeyStroke& k : keys) {
    if (k.IsExtended()) __builtin_trap();
  }
  return 0;
}
