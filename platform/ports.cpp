#include "platform/ports.h"

#include "platform/runtime.h"
#include "platform/service.h"

namespace ports {

namespace {

// Out of line, so that the untraced accesses (every program run) stay a test and a call.
[[gnu::noinline, gnu::cold]] void Append(std::vector<TraceEvent>& trace, TraceEvent::Kind kind,
                                         std::uint16_t address, std::uint16_t value) {
  trace.push_back({kind, address, value});
}

void Record(TraceEvent::Kind kind, std::uint16_t address, std::uint16_t value) {
  std::vector<TraceEvent>* trace = platform::Rt().portTrace;
  if (trace) [[unlikely]]
    Append(*trace, kind, address, value);
}

}  // namespace

void OutWord(std::uint16_t port, std::uint16_t value) {
  platform::CountWork();
  Record(TraceEvent::Kind::kOutWord, port, value);
  platform::Pc().Vga().OutWord(port, value);
}

void OutByte(std::uint16_t port, std::uint8_t value) {
  platform::CountWork();
  Record(TraceEvent::Kind::kOutByte, port, value);
  platform::Pc().Vga().OutByte(port, value);
}

std::uint8_t InByte(std::uint16_t port) {
  pc::Machine& m = platform::Pc();
  pc::Nanos now = m.Now();
  if (port == pc::VgaAdapter::kInputStatus1) {
    // A read of the retrace status that could not differ from the read before waits for the
    // edge first; so the read that sees the bit change returns at once, at the edge.
    pc::Nanos& steadyUntil = platform::Rt().statusSteadyUntil;
    if (now < steadyUntil) {
      m.GetHost().AwaitEdge(m, steadyUntil);
      now = m.Now();
    }
    steadyUntil = pc::VgaAdapter::NextEdge(now);
  }
  const std::uint8_t value = m.Vga().InByte(port, now);
  Record(TraceEvent::Kind::kInByte, port, value);
  return value;
}

std::uint8_t ReadVideo(std::uint16_t offset) {
  platform::CountWork();
  const std::uint8_t value = platform::Pc().Vga().ReadWindow(offset);
  Record(TraceEvent::Kind::kReadVideo, offset, value);
  return value;
}

void WriteVideo(std::uint16_t offset, std::uint8_t value) {
  platform::CountWork();
  Record(TraceEvent::Kind::kWriteVideo, offset, value);
  platform::Pc().Vga().WriteWindow(offset, value);
}

void SetTrace(std::vector<TraceEvent>* trace) {
  platform::Rt().portTrace = trace;
}

}  // namespace ports
