// Fuzzes the key-script parser: any text is either a list of items or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hosts::KeyScript items;
  std::string error;
  const bool ok = hosts::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size),
                                        items, error);
  if (ok != error.empty() || items.Size() > size) __builtin_trap();
  return 0;
}
