// Fuzzes the VGA adapter with random port and window accesses. Whatever the registers hold,
// a window access touches only the planes' byte at window base + offset, the window base
// stays within the two pages, a read in read mode 0 returns the selected plane's byte, and the
// scan-out reads only the planes (no sanitizer report).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "pc/frame.h"
#include "pc/vga_adapter.h"

namespace {

using pc::VgaAdapter;

// Ports the adapter knows, and one it does not; a byte picks one of them.
constexpr std::uint16_t kPorts[] = {VgaAdapter::kSeqIndex,
                                    VgaAdapter::kSeqData,
                                    VgaAdapter::kGcIndex,
                                    VgaAdapter::kGcData,
                                    VgaAdapter::kCrtcIndex,
                                    VgaAdapter::kCrtcData,
                                    VgaAdapter::kInputStatus1,
                                    0x3C0,
                                    0x3C7,
                                    0x3C8,
                                    0x3C9,
                                    0x3CC,
                                    0x3B4,
                                    0x0000,
                                    0xFFFF,
                                    0x3D9};

using Input = fuzz_support::FuzzInput;

void CheckOnlyOneOffsetChanged(const VgaAdapter& before, const VgaAdapter& after,
                               std::uint32_t offset) {
  for (std::uint32_t i = 0; i < VgaAdapter::kPlaneBytes; ++i) {
    if (i == offset) continue;
    for (int p = 0; p < 4; ++p) {
      if (before.PlaneByte(p, i) != after.PlaneByte(p, i)) __builtin_trap();
    }
  }
  // Nor does a window write reach any register.
  for (int i = 0; i < 32; ++i) {
    if (before.Gc(i) != after.Gc(i) || before.Seq(i) != after.Seq(i) ||
        before.Crtc(i) != after.Crtc(i)) {
      __builtin_trap();
    }
  }
  if (before.WindowBase() != after.WindowBase() || before.DisplayStart() != after.DisplayStart())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One adapter for all inputs, put back into its mode-switch state for each.
  static const auto vga = std::make_unique<VgaAdapter>();
  vga->Reset();
  Input in{data, size};
  pc::Nanos now = 0;
  while (in.More()) {
    const std::uint8_t op = in.Byte();
    const std::uint16_t port = kPorts[op >> 4];
    switch (op & 7) {
      case 0:
        vga->OutByte(port, in.Byte());
        break;
      case 1:
        vga->OutWord(port, in.Word());
        break;
      case 2:
        now += in.Word() * 1000;
        (void)vga->InByte(port, now);
        break;
      case 3: {
        const std::uint16_t offset = in.Word();
        const std::uint32_t at = vga->WindowBase() + offset;
        const int readMap = vga->Gc(VgaAdapter::kReadMapSelect) & 3;
        const bool readMode0 = (vga->Gc(VgaAdapter::kGraphicsMode) & 0x08) == 0;
        const std::uint8_t expected = vga->PlaneByte(readMap, at);
        const std::uint8_t got = vga->ReadWindow(offset);
        if (readMode0 && got != expected) __builtin_trap();
        for (int p = 0; p < 4; ++p) {
          if (vga->Latch(p) != vga->PlaneByte(p, at)) __builtin_trap();
        }
        break;
      }
      case 4: {
        const std::uint16_t offset = in.Word();
        const std::uint8_t value = in.Byte();
        if (!in.More()) {
          // The last access of the input: compare every plane byte with a copy.
          const auto before = std::make_unique<VgaAdapter>(*vga);
          vga->WriteWindow(offset, value);
          CheckOnlyOneOffsetChanged(*before, *vga, vga->WindowBase() + offset);
        } else {
          vga->WriteWindow(offset, value);
        }
        break;
      }
      case 5: {
        const int x = in.Word() % VgaAdapter::kWidth;
        const int y = in.Word() % VgaAdapter::kHeight;
        const std::uint8_t colour = in.Byte() & 15;
        vga->SetPixel(x, y, colour);
        if (vga->GetPixel(x, y) != colour) __builtin_trap();
        break;
      }
      case 6:
        vga->SetPaletteRegister(in.Byte(), in.Byte());
        vga->SetDac(in.Byte(), {in.Byte(), in.Byte(), in.Byte()});
        break;
      default:
        now += pc::VgaAdapter::kFrameNanos;
        break;
    }
    if (vga->WindowBase() > static_cast<std::uint32_t>(VgaAdapter::kPage1Start)) __builtin_trap();
  }
  static pc::Frame frame;
  vga->ScanOut(frame);
  if (frame.width != VgaAdapter::kWidth || frame.height != VgaAdapter::kHeight) __builtin_trap();
  return 0;
}
