// dac_ramp: sixteen colour bars drawn through the graphics library; then, through the video
// BIOS, the attribute palette and DAC registers 0 to 15 are saved, colour i is mapped straight
// to DAC register i, the sixteen registers are loaded with a ramp of reds, and after a key the
// saved tables are put back. Keys separate the stages.
#include <array>
#include <cstdint>

#include "demos/program_main.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"

namespace {

constexpr std::uint8_t kVideoBios = 0x10;
// Video BIOS palette functions (AH = 10h, AL = the subfunction).
constexpr std::uint16_t kSetPaletteRegister = 0x1000;
constexpr std::uint16_t kSetAllPaletteRegisters = 0x1002;
constexpr std::uint16_t kReadAllPaletteRegisters = 0x1009;
constexpr std::uint16_t kSetDacRegister = 0x1010;
constexpr std::uint16_t kSetDacBlock = 0x1012;
constexpr std::uint16_t kReadDacBlock = 0x1017;

constexpr int kColours = 16;
constexpr int kBarWidth = 40;
constexpr int kBarTop = 100;
constexpr int kBarBottom = 139;
constexpr int kScreenWidth = 640;

}  // namespace

int ProgramMain() {
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, " ");

  // Each bar is drawn 41 pixels wide; the next bar overdraws its last column, and the last
  // bar's column at x = 640 is clipped.
  int x = 0;
  int colour = 0;
  do {
    graph::SetColor(colour);
    for (int y = kBarTop; y <= kBarBottom; ++y) graph::Line(x, y, x + kBarWidth, y);
    ++colour;
    x += kBarWidth;
  } while (x != kScreenWidth);

  std::uint8_t key = crt::ReadKey();

  // The register record keeps its contents from one call to the next.
  dos::Registers regs;
  std::array<std::uint8_t, 17> palette{};  // palette registers 0 to 15, then the overscan
  std::array<std::uint8_t, 48> dac{};      // DAC registers 0 to 15: red, green, blue each

  regs.ax = kReadAllPaletteRegisters;
  regs.es = dos::DSeg();
  regs.dx = dos::Ofs(palette);
  dos::Intr(kVideoBios, regs);
  regs.ax = kReadDacBlock;
  regs.bx = 0;
  regs.cx = kColours;
  regs.es = dos::DSeg();
  regs.dx = dos::Ofs(dac);
  dos::Intr(kVideoBios, regs);

  // Colour index i selects DAC register i.
  for (int i = 0; i < kColours; ++i) {
    regs.ax = kSetPaletteRegister;
    regs.set_bl(static_cast<std::uint8_t>(i));
    regs.set_bh(static_cast<std::uint8_t>(i));
    dos::Intr(kVideoBios, regs);
  }
  // DAC register i: red 4i + 3 (3, 7, ... 63), no green, no blue.
  for (int i = 0; i < kColours; ++i) {
    regs.ax = kSetDacRegister;
    regs.bx = static_cast<std::uint16_t>(i);
    regs.set_dh(static_cast<std::uint8_t>(4 * i + 3));
    regs.set_ch(0);
    regs.set_cl(0);
    dos::Intr(kVideoBios, regs);
  }

  key = crt::ReadKey();

  regs.ax = kSetAllPaletteRegisters;
  regs.es = dos::DSeg();
  regs.dx = dos::Ofs(palette);
  dos::Intr(kVideoBios, regs);
  regs.ax = kSetDacBlock;
  regs.bx = 0;
  regs.cx = kColours;
  regs.es = dos::DSeg();
  regs.dx = dos::Ofs(dac);
  dos::Intr(kVideoBios, regs);

  key = crt::ReadKey();
  static_cast<void>(key);
  return 0;
}
