// Fuzzes the terminal key decoder: any bytes, with the escape timeout passing wherever a byte
// 0xFE stands, give a bounded list of well-formed keys (or the Pause request) and leave nothing
// pending after a timeout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/terminal/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hosts::TerminalKeyDecoder decoder;
  std::vector<pc::KeyStroke> keys;
  std::size_t timeouts = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) {
      decoder.Timeout(keys);
      ++timeouts;
      if (decoder.Pending()) __builtin_trap();
    } else {
      decoder.Feed(data[i], keys);
    }
  }
  decoder.Timeout(keys);
  if (decoder.Pending()) __builtin_trap();
  // A byte completes at most an Escape and one key; a timeout at most an Escape and "[" or "O".
  if (keys.size() > 2 * size + 2 * (timeouts + 1)) __builtin_trap();
  for (const pc::KeyStroke& k : keys) {
    // An extended key always has its code; the one stroke without is the Pause request.
    if (k.IsExtended() && k.scan == 0 && !(k == hosts::kPause)) __builtin_trap();
  }
  return 0;
}
