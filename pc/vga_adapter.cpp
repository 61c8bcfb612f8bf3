#include "pc/vga_adapter.h"

namespace pc {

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
}
void VgaAdapter::OutByte(std::uint16_t, std::uint8_t) {}
void VgaAdapter::OutWord(std::uint16_t, std::uint16_t) {}
std::uint8_t VgaAdapter::InByte(std::uint16_t, Nanos) {
  return 0;
}
std::uint8_t VgaAdapter::ReadWindow(std::uint16_t) {
  return 0;
}
void VgaAdapter::WriteWindow(std::uint16_t, std::uint8_t) {}
void VgaAdapter::SetPixel(int x, int y, std::uint8_t colour) {
  std::uint32_t& w = planes_[static_cast<std::size_t>(y * kBytesPerLine + x / 8)];
  const std::uint32_t bit = 0x80u >> (x % 8);
  const std::uint32_t mask = bit * 0x01010101u;
  std::uint32_t set = 0;
  for (int p = 0; p < 4; ++p)
    if (colour & (1 << p)) set |= bit << (8 * p);
  w = (w & ~mask) | set;
}
std::uint8_t VgaAdapter::GetPixel(int x, int y) const {
  const std::uint32_t w = planes_[static_cast<std::size_t>(y * kBytesPerLine + x / 8)];
  const int shift = 7 - x % 8;
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    c = static_cast<std::uint8_t>(c | (((w >> (8 * p + shift)) & 1) << p));
  return c;
}
std::uint8_t VgaAdapter::DisplayedPixel(int, int) const {
  return 0;
}
std::uint8_t VgaAdapter::PlaneByte(int, std::uint32_t) const {
  return 0;
}
std::uint32_t VgaAdapter::WindowBase() const {
  return 0;
}
std::uint32_t VgaAdapter::DisplayStart() const {
  return 0;
}
std::uint8_t VgaAdapter::Latch(int) const {
  return 0;
}
void VgaAdapter::ScanOut(Frame& frame) const {
  frame.Resize(kWidth, kHeight);
}
Rgb VgaAdapter::ColourRgb(std::uint8_t) const {
  return 0;
}

}  // namespace pc
