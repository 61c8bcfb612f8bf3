// The VGA adapter in its 640 x 480, 16-colour planar mode: four bit planes behind a 64 KiB
// window at segment A000h, the latches, the graphics controller, sequencer, CRT controller and
// attribute registers, the DAC, and Input Status 1 driven by a frame clock of 60 frames per
// second. Two extension registers of Western Digital (Paradise) chips move the window base.
#pragma once

#include <array>
#include <cstdint>

#include "pc/frame.h"
#include "pc/host.h"

namespace pc {

struct DacEntry {
  std::uint8_t r = 0, g = 0, b = 0;  // 6-bit levels, 0..63
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

class VgaAdapter {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kBytesPerLine = 80;
  // Two pages of 40,960 bytes fit: the window (64 KiB) may start at 0 or 40,960.
  static constexpr int kPlaneBytes = 40960 + 65536;

  // Port numbers.
  static constexpr std::uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
  static constexpr std::uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF;
  static constexpr std::uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
  static constexpr std::uint16_t kInputStatus1 = 0x3DA;

  // Frame clock: frame n starts at n * kFrameNanos; the vertical retrace (Input Status 1
  // bit 3 set) covers the start of every frame for kRetraceNanos.
  static constexpr Nanos kFrameNanos = 16'666'667;
  static constexpr Nanos kRetraceNanos = 63'556;  // two of the 525 lines of a frame
  static bool InRetrace(Nanos t);
  // The first moment after `t` at which bit 3 of Input Status 1 changes.
  static Nanos NextEdge(Nanos t);

  VgaAdapter();

  // The state the mode switch leaves: memory cleared to colour 0, Map Mask 0Fh, write mode 0,
  // copy function, rotate 0, Bit Mask FFh, Set/Reset and Enable Set/Reset 0, Read Map Select 0,
  // window base 0, display start 0, extension lock 00h, standard palette and DAC.
  void Reset();

  // Processor port access. A 16-bit output to an index port writes the low byte to it and the
  // high byte to the data port that follows it.
  void OutByte(std::uint16_t port, std::uint8_t value);
  void OutWord(std::uint16_t port, std::uint16_t value);
  // `now` feeds Input Status 1; other readable ports return their register's value.
  std::uint8_t InByte(std::uint16_t port, Nanos now);

  // Processor access to the window at A000h:offset; reads load all four latches.
  std::uint8_t ReadWindow(std::uint16_t offset);
  void WriteWindow(std::uint16_t offset, std::uint8_t value);

  // Direct plane access for the graphics library, bypassing registers and latches. Page 0
  // (offset 0) is the graphics library's page. Preconditions: 0 <= x < 640, 0 <= y < 480.
  void SetPixel(int x, int y, std::uint8_t colour);
  std::uint8_t GetPixel(int x, int y) const;
  // The colour index of pixel (x, y) of the displayed page.
  std::uint8_t DisplayedPixel(int x, int y) const;
  // Plane byte access for tests.
  std::uint8_t PlaneByte(int plane, std::uint32_t offset) const;

  // Palette and DAC, as the video BIOS reaches them.
  std::uint8_t PaletteRegister(int i) const { return palette_[i & 15]; }
  void SetPaletteRegister(int i, std::uint8_t value) { palette_[i & 15] = value & 0x3F; }
  std::uint8_t Overscan() const { return overscan_; }
  void SetOverscan(std::uint8_t value) { overscan_ = value; }
  DacEntry Dac(int i) const { return dac_[i & 255]; }
  void SetDac(int i, DacEntry e) {
    dac_[i & 255] = {std::uint8_t(e.r & 63), std::uint8_t(e.g & 63), std::uint8_t(e.b & 63)};
  }

  // Register read-back for tests and the scan-out.
  std::uint8_t Gc(int index) const { return gc_[index & 15]; }
  std::uint8_t Seq(int index) const { return seq_[index & 7]; }
  std::uint8_t Crtc(int index) const { return crtc_[index & 31]; }
  std::uint32_t WindowBase() const;
  std::uint32_t DisplayStart() const;
  std::uint8_t Latch(int plane) const;

  // The displayed page through the attribute palette and the DAC, 6-bit levels scaled to 8 bits
  // (63 -> 255); the border is the overscan colour.
  void ScanOut(Frame& frame) const;
  Rgb ColourRgb(std::uint8_t index) const;

 private:
  // One 32-bit word per byte offset: plane p in bits 8p..8p+7.
  std::array<std::uint32_t, kPlaneBytes> planes_{};
  std::uint32_t latch_ = 0;
  std::uint8_t seqIndex_ = 0, gcIndex_ = 0, crtcIndex_ = 0;
  std::array<std::uint8_t, 8> seq_{};
  std::array<std::uint8_t, 16> gc_{};
  std::array<std::uint8_t, 32> crtc_{};
  std::array<std::uint8_t, 16> palette_{};
  std::uint8_t overscan_ = 0;
  std::array<DacEntry, 256> dac_{};
};

}  // namespace pc
