// Port and video-memory access as the direct VGA drawing unit needs it: indexed register
// writes (one 16-bit output: index in the low byte, value in the high byte), single byte
// outputs (to a data port alone), Input Status 1, and bytes of the window at segment A000h.
// Offsets are 16-bit: they wrap at 65,536 and never leave the window.
//
// A read of Input Status 1 is a blocking point: after taking the value at the current moment it
// hands control to the host until the retrace bit can next change, so a program polling the bit
// never spins the host.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/vga_adapter.h"

namespace ports {

// The VGA's ports and the register indices that programs write, as the adapter knows them.
inline constexpr std::uint16_t kSeqIndex = pc::VgaAdapter::kSeqIndex;
inline constexpr std::uint16_t kSeqData = pc::VgaAdapter::kSeqData;
inline constexpr std::uint16_t kGcIndex = pc::VgaAdapter::kGcIndex;
inline constexpr std::uint16_t kGcData = pc::VgaAdapter::kGcData;
inline constexpr std::uint16_t kCrtcIndex = pc::VgaAdapter::kCrtcIndex;
inline constexpr std::uint16_t kCrtcData = pc::VgaAdapter::kCrtcData;
inline constexpr std::uint16_t kInputStatus1 = pc::VgaAdapter::kInputStatus1;
// Input Status 1 bit 3: vertical retrace.
inline constexpr std::uint8_t kVerticalRetrace = pc::VgaAdapter::kVerticalRetrace;
// Graphics controller indices (bank offset and extension lock: the Paradise extension, which
// takes bank offsets only while the lock holds kUnlocked).
inline constexpr std::uint8_t kSetReset = pc::VgaAdapter::kSetReset;
inline constexpr std::uint8_t kEnableSetReset = pc::VgaAdapter::kEnableSetReset;
inline constexpr std::uint8_t kDataRotate = pc::VgaAdapter::kDataRotate;
inline constexpr std::uint8_t kReadMapSelect = pc::VgaAdapter::kReadMapSelect;
inline constexpr std::uint8_t kGraphicsMode = pc::VgaAdapter::kGraphicsMode;
inline constexpr std::uint8_t kBitMask = pc::VgaAdapter::kBitMask;
inline constexpr std::uint8_t kBankOffset = pc::VgaAdapter::kBankOffset;
inline constexpr std::uint8_t kExtensionLock = pc::VgaAdapter::kExtensionLock;
inline constexpr std::uint8_t kUnlocked = pc::VgaAdapter::kUnlocked;
// Sequencer index.
inline constexpr std::uint8_t kMapMask = pc::VgaAdapter::kMapMask;
// CRT controller indices: the display start address.
inline constexpr std::uint8_t kStartHigh = pc::VgaAdapter::kStartHigh;
inline constexpr std::uint8_t kStartLow = pc::VgaAdapter::kStartLow;

void OutWord(std::uint16_t port, std::uint16_t value);
void OutByte(std::uint16_t port, std::uint8_t value);
std::uint8_t InByte(std::uint16_t port);
std::uint8_t ReadVideo(std::uint16_t offset);
void WriteVideo(std::uint16_t offset, std::uint8_t value);

// A record of every access, for tests that check register sequences.
struct TraceEvent {
  enum class Kind { kOutWord, kOutByte, kInByte, kReadVideo, kWriteVideo };
  Kind kind;
  std::uint16_t address;  // port, or window offset
  std::uint16_t value;    // value written or read
  friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

// While a trace is set, every access is appended to it. Null switches tracing off. The trace
// belongs to the attached runtime: a fresh one traces nothing.
void SetTrace(std::vector<TraceEvent>* trace);

}  // namespace ports
