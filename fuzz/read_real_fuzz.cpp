// Fuzzes console number input: arbitrary key codes typed at a number prompt must end in a
// value or runtime error 106, never in a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crt.h"
#include "tests/support/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The number grammar on the raw bytes.
  double value = 0;
  (void)crt::ParseReal(std::string_view(reinterpret_cast<const char*>(data), size), value);

  // The whole line input: the bytes as keys (0 followed by a byte is an extended key).
  testing_support::AttachedMachine pc;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      pc.host.keys.push_back(pc::KeyStroke::Extended(data[++i]));
    } else {
      pc.host.keys.push_back(pc::KeyStroke::Char(data[i]));
    }
  }
  pc.host.keys.push_back(pc::KeyStroke::Char(13));
  try {
    for (int i = 0; i < 4; ++i) (void)crt::ReadReal();
  } catch (const sys::Termination& t) {
    if (t.exitCode != 106 && t.exitCode != 124) __builtin_trap();
  }
  return 0;
}
