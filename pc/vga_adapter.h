// The VGA adapter in its 640 x 480, 16-colour planar mode: four bit planes behind a 64 KiB
// window at segment A000h, the latches, the graphics controller, sequencer, CRT controller and
// attribute registers, the DAC, and Input Status 1 driven by a frame clock of 60 frames per
// second. Two extension registers of Western Digital (Paradise) chips move the window base.
#pragma once

#include <array>
#include <cstdint>

#include "pc/change_stamps.h"
#include "pc/colours.h"
#include "pc/frame.h"
#include "pc/host.h"

namespace pc {

// The 256 DAC registers as the mode switch loads them: the standard VGA colour table (the 16
// EGA colours, a grey ramp of 16 levels, nine rings of 24 hues, eight blacks), with the EGA
// colours 6 and 8 to 15 also placed at the registers that the mode's palette names for them
// (14h and 38h to 3Fh), so that the 16 colour indices show the 16 EGA colours.
const std::array<DacEntry, 256>& DefaultDac();
// The attribute palette of the 640 x 480 mode: 00h to 05h, 14h, 07h, 38h to 3Fh.
const std::array<std::uint8_t, 16>& DefaultPalette();

class VgaAdapter {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kBytesPerLine = 80;
  static constexpr int kPageBytes = kBytesPerLine * kHeight;  // 38,400 per plane
  // Two pages of 40,960 bytes fit: the window (64 KiB) may start at 0 or 40,960.
  static constexpr int kPage1Start = 40960;
  static constexpr int kPlaneBytes = kPage1Start + 65536;
  // Changes are tracked per group of 4 bytes of plane memory: 32 pixels, one piece of a row
  // (kPieceWidth) when the display start is a multiple of 4.
  static constexpr int kGroupBytes = kPieceWidth / 8;

  // Port numbers.
  static constexpr std::uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
  static constexpr std::uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF;
  static constexpr std::uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
  static constexpr std::uint16_t kInputStatus1 = 0x3DA;

  // Register indices the model interprets.
  static constexpr int kSetReset = 0x00, kEnableSetReset = 0x01, kDataRotate = 0x03,
                       kReadMapSelect = 0x04, kGraphicsMode = 0x05, kBitMask = 0x08,
                       kBankOffset = 0x09, kExtensionLock = 0x0F;  // graphics controller
  static constexpr int kMapMask = 0x02;                            // sequencer
  static constexpr int kStartHigh = 0x0C, kStartLow = 0x0D;        // CRT controller
  // The extension lock value that lets bank offset writes through.
  static constexpr std::uint8_t kUnlocked = 0x05;
  // Input Status 1 bit 3: vertical retrace.
  static constexpr std::uint8_t kVerticalRetrace = 0x08;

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
  // window base 0, display start 0, extension lock 00h, standard palette and DAC, overscan 0.
  void Reset();

  // Processor port access. A 16-bit output to an index port writes the low byte to it and the
  // high byte to the data port that follows it. Ports the model does not know ignore writes
  // and read FFh, as an empty bus does.
  void OutByte(std::uint16_t port, std::uint8_t value);
  void OutWord(std::uint16_t port, std::uint16_t value);
  // `now` feeds Input Status 1 (bit 3 only; the other bits read 0); other readable ports
  // return their register's value (index ports the index).
  std::uint8_t InByte(std::uint16_t port, Nanos now);

  // Processor access to the window at A000h:offset; reads load all four latches. The window
  // base is at most 40,960, so base + offset always lies inside the planes.
  std::uint8_t ReadWindow(std::uint16_t offset);
  void WriteWindow(std::uint16_t offset, std::uint8_t value);

  // Direct plane access for the graphics library, bypassing registers and latches. Page 0
  // (offset 0) is the graphics library's page. Preconditions: 0 <= x < 640, 0 <= y < 480.
  void SetPixel(int x, int y, std::uint8_t colour);
  std::uint8_t GetPixel(int x, int y) const;
  // The colour index of pixel (x, y) of the displayed page.
  std::uint8_t DisplayedPixel(int x, int y) const;
  // Plane byte access for tests; 0 outside the planes.
  std::uint8_t PlaneByte(int plane, std::uint32_t offset) const;

  // Palette and DAC, as the video BIOS reaches them.
  std::uint8_t PaletteRegister(int i) const { return attr_.palette[i & 15]; }
  void SetPaletteRegister(int i, std::uint8_t value) {
    attr_.palette[i & 15] = value & 0x3F;
    changes_.TouchAll();
  }
  std::uint8_t Overscan() const { return attr_.overscan; }
  void SetOverscan(std::uint8_t value) {
    attr_.overscan = value;
    changes_.TouchAll();
  }
  DacEntry Dac(int i) const { return dac_[i & 255]; }
  void SetDac(int i, DacEntry e) {
    dac_[i & 255] = {std::uint8_t(e.r & 63), std::uint8_t(e.g & 63), std::uint8_t(e.b & 63)};
    changes_.TouchAll();
  }

  // Register read-back for tests and the scan-out: the values last written.
  std::uint8_t Gc(int index) const { return gc_.raw[index & 15]; }
  std::uint8_t Seq(int index) const { return seq_.raw[index & 7]; }
  std::uint8_t Crtc(int index) const { return crtc_.raw[index & 31]; }
  std::uint32_t WindowBase() const { return gc_.windowBase; }
  std::uint32_t DisplayStart() const { return crtc_.displayStart; }
  std::uint8_t Latch(int plane) const;

  // The displayed page through the attribute palette and the DAC, 6-bit levels scaled to 8 bits
  // by DacLevelTo8Bit (63 -> 255); the border is the overscan colour.
  void ScanOut(Frame& frame) const;
  // Which displayed pieces may have changed since a scan-out: the epoch to keep with it, and
  // the pieces of row y (0..479) that may show something else now (see ChangeStamps). A piece
  // reads 4 bytes of each plane; when the display start is not a multiple of 4 they straddle
  // two groups, and a change to either counts.
  std::uint32_t MarkChanges() const { return changes_.Mark(); }
  PieceMask PiecesChangedSince(int y, std::uint32_t since) const;
  // Scans out only the pieces changed(y) of each row y of `frame`, leaving the others as they
  // are; the frame must have this screen's size.
  template <typename Changed>
  void ScanOutRows(Frame& frame, Changed changed) const;
  Rgb ColourRgb(std::uint8_t index) const;
  // DAC register i as an RGB colour.
  Rgb DacRgb(int i) const;

 private:
  // Logical function of the Data Rotate register (bits 3-4).
  enum class LogicOp : std::uint8_t { kCopy = 0, kAnd = 1, kOr = 2, kXor = 3 };

  // Graphics controller, index 3CEh, data 3CFh. The word masks hold one byte per plane
  // (plane p in bits 8p..8p+7), so that one word operation treats all four planes.
  struct GraphicsController {
    std::uint8_t index = 0;  // 4 bits
    std::array<std::uint8_t, 16> raw{};
    std::uint32_t setReset = 0;         // 00h bits 0-3: plane p's byte FFh where bit p is set
    std::uint32_t enableSetReset = 0;   // 01h bits 0-3: planes fed from Set/Reset
    unsigned rotate = 0;                // 03h bits 0-2: right rotation of the processor byte
    LogicOp function = LogicOp::kCopy;  // 03h bits 3-4
    unsigned readMap = 0;               // 04h bits 0-1: plane a processor read returns
    unsigned writeMode = 0;             // 05h bits 0-1
    std::uint32_t bitMask = 0;          // 08h replicated into every plane's byte
    // 09h in units of 4,096 bytes, taken only while 0Fh holds 05h; the planes hold two pages,
    // so values above 0Ah act as 0Ah.
    std::uint32_t windowBase = 0;
    void Write(std::uint8_t value);
  };
  // Sequencer, index 3C4h, data 3C5h.
  struct Sequencer {
    std::uint8_t index = 0;  // 3 bits
    std::array<std::uint8_t, 8> raw{};
    std::uint32_t mapMask = 0;  // 02h bits 0-3: planes that processor writes reach
    void Write(std::uint8_t value);
  };
  // CRT controller, index 3D4h, data 3D5h.
  struct CrtController {
    std::uint8_t index = 0;  // 5 bits
    std::array<std::uint8_t, 32> raw{};
    std::uint32_t displayStart = 0;  // 0Ch high, 0Dh low: first displayed byte of each plane
    void Write(std::uint8_t value);
  };
  // Attribute controller: the palette registers (6 bits, a DAC register number) and the
  // overscan register (8 bits, a DAC register number for the border).
  struct AttributeController {
    std::array<std::uint8_t, 16> palette{};
    std::uint8_t overscan = 0;
  };

  // The word that one processor write of `value` leaves at an offset whose latches hold
  // latch_, before Map Mask selects the planes it reaches.
  std::uint32_t WriteResult(std::uint8_t value) const;
  static std::uint8_t PixelOf(std::uint32_t word, int x);

  // One 32-bit word per byte offset: plane p in bits 8p..8p+7.
  std::array<std::uint32_t, kPlaneBytes> planes_{};
  std::uint32_t latch_ = 0;  // the four latches, laid out as a plane word
  GraphicsController gc_;
  Sequencer seq_;
  CrtController crtc_;
  AttributeController attr_;
  std::array<DacEntry, 256> dac_{};
  // Per group of kGroupBytes bytes of video memory; the scan-out maps the displayed pieces
  // onto them.
  static_assert(kPlaneBytes % kGroupBytes == 0 && kBytesPerLine % kGroupBytes == 0);
  ChangeStamps<kPlaneBytes / kGroupBytes> changes_;

  // The `count` bytes of displayed row y from byte `first` on: pixels 8 * first on.
  void ScanOutBytes(Frame& frame, int y, int first, int count,
                    const std::array<std::array<Rgb, 2>, 256>& pairs) const;
  void ColourPairs(std::array<std::array<Rgb, 2>, 256>& pairs) const;
};

template <typename Changed>
void VgaAdapter::ScanOutRows(Frame& frame, Changed changed) const {
  frame.border = DacRgb(attr_.overscan);
  std::array<std::array<Rgb, 2>, 256> pairs;
  ColourPairs(pairs);
  constexpr int kBytesPerPiece = kPieceWidth / 8;
  for (int y = 0; y < kHeight; ++y) {
    ForEachPieceRun(changed(y) & AllPieces(kWidth), [&](int first, int count) {
      ScanOutBytes(frame, y, first * kBytesPerPiece, count * kBytesPerPiece, pairs);
    });
  }
}

}  // namespace pc
