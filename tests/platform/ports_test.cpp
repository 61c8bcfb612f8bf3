// Port and video-memory access of the programs: forwarding to the attached machine's adapter,
// the access trace, and Input Status 1 as a blocking point on the host's frame clock.
#include "platform/ports.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_host.h"

namespace {

using Kind = ports::TraceEvent::Kind;
using pc::VgaAdapter;
using testing_support::AttachedMachine;

constexpr pc::Nanos kFrame = VgaAdapter::kFrameNanos;
constexpr pc::Nanos kRetrace = VgaAdapter::kRetraceNanos;

class PortsTest : public ::testing::Test {
 protected:
  AttachedMachine pc;
  pc::VgaAdapter& vga() { return pc.machine->Vga(); }
  ~PortsTest() override { ports::SetTrace(nullptr); }
};

TEST_F(PortsTest, AccessesReachTheAttachedAdapterAndAreTraced) {
  // Given a trace switched on,
  std::vector<ports::TraceEvent> trace;
  ports::SetTrace(&trace);
  // when a program writes registers, a byte of video memory and reads it back,
  ports::OutWord(0x3C4, 0x0502);  // Map Mask: planes 0 and 2
  ports::OutWord(0x3CE, 0x0304);  // Read Map Select: plane 3
  ports::WriteVideo(0x0123, 0xC3);
  ports::OutByte(0x3CF, 0x02);  // Read Map Select: plane 2, through the data port alone
  const std::uint8_t read = ports::ReadVideo(0x0123);
  const std::uint8_t index = ports::InByte(0x3CE);
  // then the adapter has taken each access,
  EXPECT_EQ(vga().Seq(0x02), 0x05);
  EXPECT_EQ(vga().Gc(0x04), 0x02);
  EXPECT_EQ(vga().PlaneByte(0, 0x0123), 0xC3);
  EXPECT_EQ(vga().PlaneByte(1, 0x0123), 0x00);
  EXPECT_EQ(vga().PlaneByte(2, 0x0123), 0xC3);
  EXPECT_EQ(read, 0xC3);
  EXPECT_EQ(index, 0x04);
  // and the trace lists them in order with the values written and read.
  const std::vector<ports::TraceEvent> expected = {
      {Kind::kOutWord, 0x3C4, 0x0502},   {Kind::kOutWord, 0x3CE, 0x0304},
      {Kind::kWriteVideo, 0x0123, 0xC3}, {Kind::kOutByte, 0x3CF, 0x02},
      {Kind::kReadVideo, 0x0123, 0xC3},  {Kind::kInByte, 0x3CE, 0x04},
  };
  EXPECT_EQ(trace, expected);
  // With the trace switched off nothing more is recorded, and a fresh runtime traces nothing.
  ports::SetTrace(nullptr);
  ports::OutWord(0x3CE, 0x0008);
  EXPECT_EQ(trace.size(), expected.size());
  ports::SetTrace(&trace);
  pc.FreshRuntime();
  ports::OutWord(0x3CE, 0xFF08);
  EXPECT_EQ(trace.size(), expected.size());
  EXPECT_EQ(vga().Gc(0x08), 0xFF);
}

TEST_F(PortsTest, InputStatusOneIsTakenNowAndARepeatedReadWaitsForTheNextEdge) {
  struct Case {
    pc::Nanos now;
    std::uint8_t value;
    pc::Nanos nextEdge;
  };
  const Case cases[] = {{0, 0x08, kRetrace},
                        {kRetrace - 1, 0x08, kRetrace},
                        {kRetrace, 0x00, kFrame},
                        {5 * kFrame - 1, 0x00, 5 * kFrame},
                        {5 * kFrame, 0x08, 5 * kFrame + kRetrace}};
  for (const Case& c : cases) {
    pc.FreshRuntime();
    // Given the host's clock at a moment,
    pc.host.now = c.now;
    // when the program reads Input Status 1, it gets the bit of that moment at once;
    EXPECT_EQ(ports::InByte(0x3DA), c.value) << c.now;
    EXPECT_EQ(pc.host.now, c.now) << c.now;
    // a second read, which could not see a change before the next edge, waits for the edge
    // and sees the bit change there.
    EXPECT_EQ(ports::InByte(0x3DA), c.value ^ 0x08) << c.now;
    EXPECT_EQ(pc.host.now, c.nextEdge) << c.now;
  }
  // Other ports are no blocking point.
  pc.host.now = 1234;
  ports::InByte(0x3CF);
  ports::InByte(0x3C5);
  EXPECT_EQ(pc.host.now, 1234);
}

TEST_F(PortsTest, WaitingForTheNextRetraceTakesAFewReads) {
  struct Case {
    pc::Nanos start;
    pc::Nanos retraceStart;  // the start of the retrace the wait ends in
  };
  // A wait begun inside a retrace ends at the start of the next one, never inside the current.
  const Case cases[] = {{0, kFrame},
                        {kRetrace / 2, kFrame},
                        {kRetrace, kFrame},
                        {kFrame / 2, kFrame},
                        {3 * kFrame + 10, 4 * kFrame}};
  for (const Case& c : cases) {
    pc.FreshRuntime();  // a program that has not read the status yet
    pc.host.now = c.start;
    int reads = 0;
    // Given the drawing unit's wait: until bit 3 is 0, then until it is 1,
    while (ports::InByte(0x3DA) & 0x08) ++reads;
    ++reads;
    while (!(ports::InByte(0x3DA) & 0x08)) ++reads;
    ++reads;
    // then it returns once the retrace has begun, after at most three reads (one per edge).
    EXPECT_LE(reads, 3) << c.start;
    // The last read, at the retrace's start, saw the bit change: the program goes on there.
    EXPECT_EQ(pc.host.now, c.retraceStart) << c.start;
  }
}

}  // namespace
