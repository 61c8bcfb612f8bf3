// Fuzzes the key-script parser: any text is either a list of items or a clear refusal, and
// read as a key file it gives what its script (KeyFileScript) gives, item for item and message
// for message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/key_script.h"
#include "hosts/core/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hosts::KeyScript items;
  std::string error;
  const bool ok = hosts::ParseKeyScript(text, items, error);
  if (ok != error.empty() || items.Size() > size) __builtin_trap();

  hosts::KeyScript fileItems;
  std::string fileError;
  const bool fileOk = hosts::ParseKeyFile(text, fileItems, fileError);
  hosts::KeyScript scriptItems;
  std::string scriptError;
  const bool scriptOk = hosts::ParseKeyScript(hosts::KeyFileScript(text), scriptItems, scriptError);
  if (fileOk != scriptOk || fileError != scriptError || fileItems.Size() != scriptItems.Size()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < fileItems.Size(); ++i) {
    const hosts::KeyScript::Item a = fileItems.At(i);
    const hosts::KeyScript::Item b = scriptItems.At(i);
    if (a.kind != b.kind || !(a.key == b.key) || a.path != b.path || a.frames != b.frames) {
      __builtin_trap();
    }
  }
  return 0;
}
