#include "pc/vga_adapter.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Every window offset lands inside the planes, and so does every displayed page.
static_assert(VgaAdapter::kPage1Start + 0xFFFF < VgaAdapter::kPlaneBytes);
static_assert(0xFFFF + VgaAdapter::kPageBytes <= VgaAdapter::kPlaneBytes);

// Bits 0-3 of a register as a plane word: byte p is FFh where bit p is set.
constexpr std::array<std::uint32_t, 16> MakePlaneMasks() {
  std::array<std::uint32_t, 16> masks{};
  for (unsigned bits = 0; bits < 16; ++bits)
    for (int p = 0; p < 4; ++p)
      if (bits & (1u << p)) masks[bits] |= 0xFFu << (8 * p);
  return masks;
}
constexpr std::array<std::uint32_t, 16> kPlaneMasks = MakePlaneMasks();
constexpr std::uint32_t ExpandPlanes(unsigned bits) {
  return kPlaneMasks[bits & 15];
}

// One byte in all four planes of a word.
constexpr std::uint32_t Replicate(std::uint8_t byte) {
  return byte * 0x01010101u;
}

constexpr std::uint8_t RotateRight(std::uint8_t byte, unsigned count) {
  return static_cast<std::uint8_t>((byte >> count) | (byte << ((8 - count) & 7)));
}

constexpr std::array<std::uint8_t, 16> kPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

std::array<DacEntry, 256> MakeDefaultDac() {
  std::array<DacEntry, 256> dac{};
  for (int i = 0; i < 16; ++i) dac[i] = kStandardColours[i];
  constexpr std::uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                       0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Nine rings of 24 hues: three brightnesses (maximum 3Fh, 1Ch, 10h), each at three
  // saturations. A ring walks blue -> magenta -> red -> yellow -> green -> cyan -> blue, each
  // component stepping through the ring's five levels.
  constexpr std::uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
      {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
      {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
      {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  // Level numbers of red, green and blue for hue h: one component rises from level 0 to 4
  // while another is at 4 and the third at 0, then the one at 4 falls, and so on.
  auto hue = [](int h, int component) {
    // The level number of red over the 24 hues.
    constexpr std::uint8_t kRed[24] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                       4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Green lags red by 8 hues and blue by 16: the same ramp shifted round the ring.
    return kRed[(h + 24 - 8 * component) % 24];
  };
  int i = 32;
  for (const auto& levels : kLevels) {
    for (int h = 0; h < 24; ++h, ++i)
      dac[i] = {levels[hue(h, 0)], levels[hue(h, 1)], levels[hue(h, 2)]};
  }
  // 248 to 255 stay black. Colour indices 6 and 8 to 15 select registers 14h and 38h to 3Fh.
  for (int c = 0; c < 16; ++c) dac[kPalette[c]] = kStandardColours[c];
  return dac;
}

// Bit j of a plane byte moved to bit 0 of nibble j: pixel k of the byte (bit 7 - k, k = 0 the
// leftmost) lands in nibble 7 - k. Shifts and masks rather than a table, so that a compiler
// can run it on several words at once.
constexpr std::uint32_t SpreadToNibbles(std::uint32_t byte) {
  std::uint32_t x = (byte | byte << 12) & 0x000F000Fu;  // bits 4-7 to 16-19
  x = (x | x << 6) & 0x03030303u;                       // two bits per byte
  return (x | x << 3) & 0x11111111u;                    // one bit per nibble
}

// The colour indices of the eight pixels of a plane word, pixel k in nibble 7 - k.
constexpr std::uint32_t PixelIndices(std::uint32_t word) {
  return SpreadToNibbles(word & 0xFF) | SpreadToNibbles((word >> 8) & 0xFF) << 1 |
         SpreadToNibbles((word >> 16) & 0xFF) << 2 | SpreadToNibbles(word >> 24) << 3;
}
// Pixel 0 colour 1 (plane 0), pixels 4 to 7 colour 8 (plane 3).
static_assert(PixelIndices(0x0F000080u) == 0x10008888u);

}  // namespace

const std::array<DacEntry, 256>& DefaultDac() {
  static const std::array<DacEntry, 256> dac = MakeDefaultDac();
  return dac;
}

const std::array<std::uint8_t, 16>& DefaultPalette() {
  return kPalette;
}

bool VgaAdapter::InRetrace(Nanos t) {
  return t % kFrameNanos < kRetraceNanos;
}
Nanos VgaAdapter::NextEdge(Nanos t) {
  const Nanos start = t - t % kFrameNanos;
  return InRetrace(t) ? start + kRetraceNanos : start + kFrameNanos;
}

VgaAdapter::VgaAdapter() {
  Reset();
}

void VgaAdapter::Reset() {
  planes_.fill(0);
  changes_.TouchAll();
  latch_ = 0;
  gc_ = GraphicsController{};
  seq_ = Sequencer{};
  crtc_ = CrtController{};
  // Through the registers, so that raw values and decoded fields agree.
  auto gc = [this](int index, std::uint8_t value) {
    gc_.index = static_cast<std::uint8_t>(index);
    gc_.Write(value);
  };
  gc(kSetReset, 0x00);
  gc(kEnableSetReset, 0x00);
  gc(kDataRotate, 0x00);
  gc(kReadMapSelect, 0x00);
  gc(kGraphicsMode, 0x00);
  gc(0x06, 0x05);  // Miscellaneous: graphics, memory at A000h for 64 KiB
  gc(0x07, 0x0F);  // Colour Don't Care: all planes
  gc(kBitMask, 0xFF);
  gc(kExtensionLock, 0x00);
  gc_.index = 0;
  auto seq = [this](int index, std::uint8_t value) {
    seq_.index = static_cast<std::uint8_t>(index);
    seq_.Write(value);
  };
  seq(0x00, 0x03);  // Reset: running
  seq(0x01, 0x01);  // Clocking Mode: 8-dot characters
  seq(kMapMask, 0x0F);
  seq(0x04, 0x06);  // Memory Mode: extended memory, odd/even off
  seq_.index = 0;
  attr_.palette = kPalette;
  attr_.overscan = 0;
  dac_ = DefaultDac();
}

void VgaAdapter::GraphicsController::Write(std::uint8_t value) {
  switch (index) {
    case kSetReset:
      setReset = ExpandPlanes(value);
      break;
    case kEnableSetReset:
      enableSetReset = ExpandPlanes(value);
      break;
    case kDataRotate:
      rotate = value & 7u;
      function = static_cast<LogicOp>((value >> 3) & 3u);
      break;
    case kReadMapSelect:
      readMap = value & 3u;
      break;
    case kGraphicsMode:
      writeMode = value & 3u;
      break;
    case kBitMask:
      bitMask = Replicate(value);
      break;
    case kBankOffset:
      if (raw[kExtensionLock] != kUnlocked) return;  // locked: the write is lost
      windowBase = std::min<std::uint32_t>(value, kPage1Start / 4096) * 4096;
      break;
    default:
      break;
  }
  raw[index] = value;
}

void VgaAdapter::Sequencer::Write(std::uint8_t value) {
  if (index == kMapMask) mapMask = ExpandPlanes(value);
  raw[index] = value;
}

void VgaAdapter::CrtController::Write(std::uint8_t value) {
  raw[index] = value;
  if (index == kStartHigh || index == kStartLow)
    displayStart = (std::uint32_t{raw[kStartHigh]} << 8) | raw[kStartLow];
}

void VgaAdapter::OutByte(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kSeqIndex:
      seq_.index = value & 7;
      break;
    case kSeqData:
      seq_.Write(value);
      break;
    case kGcIndex:
      gc_.index = value & 15;
      break;
    case kGcData:
      gc_.Write(value);
      break;
    case kCrtcIndex:
      crtc_.index = value & 31;
      break;
    case kCrtcData:
      crtc_.Write(value);
      if (crtc_.index == kStartHigh || crtc_.index == kStartLow) changes_.TouchAll();
      break;
    default:
      break;
  }
}

void VgaAdapter::OutWord(std::uint16_t port, std::uint16_t value) {
  OutByte(port, static_cast<std::uint8_t>(value));
  OutByte(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t VgaAdapter::InByte(std::uint16_t port, Nanos now) {
  switch (port) {
    case kSeqIndex:
      return seq_.index;
    case kSeqData:
      return seq_.raw[seq_.index];
    case kGcIndex:
      return gc_.index;
    case kGcData:
      return gc_.raw[gc_.index];
    case kCrtcIndex:
      return crtc_.index;
    case kCrtcData:
      return crtc_.raw[crtc_.index];
    case kInputStatus1:
      return InRetrace(now) ? kVerticalRetrace : 0;
    default:
      return 0xFF;
  }
}

std::uint8_t VgaAdapter::ReadWindow(std::uint16_t offset) {
  latch_ = planes_[gc_.windowBase + offset];
  return static_cast<std::uint8_t>(latch_ >> (8 * gc_.readMap));
}

std::uint32_t VgaAdapter::WriteResult(std::uint8_t value) const {
  std::uint32_t data = 0;
  std::uint32_t mask = gc_.bitMask;
  switch (gc_.writeMode) {
    case 0:
      data = (Replicate(RotateRight(value, gc_.rotate)) & ~gc_.enableSetReset) |
             (gc_.setReset & gc_.enableSetReset);
      break;
    case 1:
      return latch_;
    case 2:
      data = ExpandPlanes(value);
      break;
    default:  // 3: Set/Reset through a bit mask narrowed by the rotated byte
      data = gc_.setReset;
      mask &= Replicate(RotateRight(value, gc_.rotate));
      break;
  }
  switch (gc_.function) {
    case LogicOp::kCopy:
      break;
    case LogicOp::kAnd:
      data &= latch_;
      break;
    case LogicOp::kOr:
      data |= latch_;
      break;
    case LogicOp::kXor:
      data ^= latch_;
      break;
  }
  return (data & mask) | (latch_ & ~mask);
}

void VgaAdapter::WriteWindow(std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t at = gc_.windowBase + offset;
  std::uint32_t& word = planes_[at];
  word = (word & ~seq_.mapMask) | (WriteResult(value) & seq_.mapMask);
  changes_.Touch(static_cast<int>(at / kGroupBytes));
}

void VgaAdapter::SetPixel(int x, int y, std::uint8_t colour) {
  const int at = y * kBytesPerLine + x / 8;
  std::uint32_t& w = planes_[static_cast<std::size_t>(at)];
  const std::uint32_t mask = Replicate(static_cast<std::uint8_t>(0x80u >> (x % 8)));
  w = (w & ~mask) | (ExpandPlanes(colour) & mask);
  changes_.Touch(at / kGroupBytes);
}

std::uint8_t VgaAdapter::PixelOf(std::uint32_t word, int x) {
  // Gather bit 7 - x mod 8 of each plane's byte into bits 0-3.
  const std::uint32_t bits = (word >> (7 - x % 8)) & 0x01010101u;
  return static_cast<std::uint8_t>((bits | bits >> 7 | bits >> 14 | bits >> 21) & 15u);
}

std::uint8_t VgaAdapter::GetPixel(int x, int y) const {
  return PixelOf(planes_[static_cast<std::size_t>(y * kBytesPerLine + x / 8)], x);
}

std::uint8_t VgaAdapter::DisplayedPixel(int x, int y) const {
  return PixelOf(planes_[crtc_.displayStart + static_cast<std::size_t>(y * kBytesPerLine + x / 8)],
                 x);
}

std::uint8_t VgaAdapter::PlaneByte(int plane, std::uint32_t offset) const {
  if (offset >= static_cast<std::uint32_t>(kPlaneBytes)) return 0;
  return static_cast<std::uint8_t>(planes_[offset] >> (8 * (plane & 3)));
}

std::uint8_t VgaAdapter::Latch(int plane) const {
  return static_cast<std::uint8_t>(latch_ >> (8 * (plane & 3)));
}

Rgb VgaAdapter::DacRgb(int i) const {
  return DacToRgb(dac_[i & 255]);
}

Rgb VgaAdapter::ColourRgb(std::uint8_t index) const {
  return DacRgb(attr_.palette[index & 15]);
}

void VgaAdapter::ColourPairs(std::array<std::array<Rgb, 2>, 256>& pairs) const {
  // The colours of every pair of neighbouring pixels, keyed by their two indices as the high
  // and low nibble of a byte: eight pixels then take four look-ups and four 8-byte stores.
  std::array<Rgb, 16> colours;
  for (int c = 0; c < 16; ++c) colours[c] = ColourRgb(static_cast<std::uint8_t>(c));
  for (int p = 0; p < 256; ++p) pairs[p] = {colours[p >> 4], colours[p & 15]};
}

void VgaAdapter::ScanOutBytes(Frame& frame, int y, int first, int count,
                              const std::array<std::array<Rgb, 2>, 256>& pairs) const {
  // First the indices of the words, then their colours; the first loop is plain arithmetic,
  // the second plain look-ups, and each stays fast on its own.
  const std::uint32_t* src =
      &planes_[crtc_.displayStart + static_cast<std::size_t>(y) * kBytesPerLine +
               static_cast<std::size_t>(first)];
  Rgb* out =
      &frame.pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(first) * 8];
  std::array<std::uint32_t, kBytesPerLine> indices;
  for (int i = 0; i < count; ++i) indices[i] = PixelIndices(src[i]);
  for (int i = 0; i < count; ++i, out += 8) {
    const std::uint32_t v = indices[i];
    std::memcpy(out, pairs[v >> 24].data(), sizeof(Rgb) * 2);
    std::memcpy(out + 2, pairs[(v >> 16) & 0xFF].data(), sizeof(Rgb) * 2);
    std::memcpy(out + 4, pairs[(v >> 8) & 0xFF].data(), sizeof(Rgb) * 2);
    std::memcpy(out + 6, pairs[v & 0xFF].data(), sizeof(Rgb) * 2);
  }
}

void VgaAdapter::ScanOut(Frame& frame) const {
  if (frame.width != kWidth || frame.height != kHeight ||
      frame.pixels.size() != static_cast<std::size_t>(kWidth) * kHeight)
    frame.Resize(kWidth, kHeight);
  ScanOutRows(frame, [](int) { return AllPieces(kWidth); });
}

PieceMask VgaAdapter::PiecesChangedSince(int y, std::uint32_t since) const {
  constexpr int kPieces = kWidth / kPieceWidth;
  static_assert(kPieceWidth / 8 == kGroupBytes && kPieces < kMaxPieces);
  if (changes_.AllChangedSince(since)) return AllPieces(kWidth);
  // Piece c holds bytes first + 4c .. first + 4c + 3 of the planes: group `group` + c, and when
  // the row starts inside a group, the next one too. The group after a row's 20 always lies
  // inside the planes, so that all 21 are read every time (a loop of fixed length).
  static_assert((0xFFFF + kPageBytes) / kGroupBytes < kPlaneBytes / kGroupBytes);
  const std::uint32_t first = crtc_.displayStart + static_cast<std::uint32_t>(y) * kBytesPerLine;
  const auto group = static_cast<int>(first / kGroupBytes);
  std::uint32_t touched = 0;  // bit i: group `group` + i
  for (int i = 0; i <= kPieces; ++i) {
    touched |= static_cast<std::uint32_t>(changes_.TouchedSince(group + i, since)) << i;
  }
  if (first % kGroupBytes != 0) touched |= touched >> 1;
  return touched & AllPieces(kWidth);
}

}  // namespace pc
