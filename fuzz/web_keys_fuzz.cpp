// Fuzzes the web page's key mapping: any KeyboardEvent code and key texts (valid UTF-8 or not)
// with any modifiers give nothing or one well-formed PC key, the same one each time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/web/web_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte holds the modifiers; the rest is the code, a NUL, and the key text.
  if (size == 0) return 0;
  const unsigned modifiers = data[0] & 31;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view code = rest.substr(0, split);
  const std::string_view key =
      split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);
  const std::optional<pc::KeyStroke> stroke = hosts::web::KeyFromBrowser(code, key, modifiers);
  if (stroke) {
    // An extended key always has its scan code.
    if (stroke->IsExtended() && stroke->scan == 0) __builtin_trap();
    if (stroke != hosts::web::KeyFromBrowser(code, key, modifiers)) __builtin_trap();
  }
  return 0;
}
