// VgaPlanar against the port-level adapter model: the register sequences of every operation
// (through the port trace) and their effect on the planes and on the displayed page.
#include "vga/vga_planar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports.h"
#include "tests/support/test_host.h"
#include "tests/support/vga_reference.h"

namespace {

using Kind = ports::TraceEvent::Kind;
using ports::TraceEvent;
using testing_support::IndexScreen;
using testing_support::LinePixels;

// Each data port lies one above its index port, so a 16-bit output to the index port loads the
// index from the low byte and the register from the high byte. The tests tell these word outputs
// from byte outputs, because the tracer records them as different kinds.
constexpr std::uint16_t kGc = 0x3CE, kGcData = 0x3CF, kSeq = 0x3C4, kSeqData = 0x3C5, kCrtc = 0x3D4,
                        kStatus = 0x3DA;
// In an expected event: the value does not count.
constexpr std::uint16_t kAny = 0xFFFF;

// Packs index and value as the adapter takes them from one word output: Word(kGc, 0x03, 0x18)
// expects 1803h at port 3CEh.
TraceEvent Word(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  return {Kind::kOutWord, port, static_cast<std::uint16_t>(index | (value << 8))};
}
TraceEvent Byte(std::uint16_t port, std::uint8_t value) {
  return {Kind::kOutByte, port, value};
}
// For video events the address is an offset into the video window, not a port. The byte read
// depends on what the planes hold, so it is left open.
TraceEvent Read(std::uint16_t offset) {
  return {Kind::kReadVideo, offset, kAny};
}
// The value is open unless a test names it, since under set/reset or in write mode 1 the
// processor's byte does not decide what reaches the planes.
TraceEvent Write(std::uint16_t offset, std::uint16_t value = kAny) {
  return {Kind::kWriteVideo, offset, value};
}

// Names are looked up by the enumerator's number, so the array must keep the order in which Kind
// declares its values, and a new kind needs its own entry here.
std::string Describe(const TraceEvent& e) {
  static const char* const kNames[] = {"OutWord", "OutByte", "InByte", "ReadVideo", "WriteVideo"};
  char text[64];
  std::snprintf(text, sizeof text, "%s(%04X, %04X)", kNames[static_cast<int>(e.kind)], e.address,
                e.value);
  return text;
}

// Every event in order; an expected value of kAny matches any value.
void ExpectTrace(const std::vector<TraceEvent>& actual, const std::vector<TraceEvent>& expected) {
  // The common prefix is compared first, so that a trace of the wrong length is still reported at
  // the event where it goes astray.
  const std::size_t n = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TraceEvent& a = actual[i];
    const TraceEvent& e = expected[i];
    // The wildcard holds for the expected side and for values alone; kind and address must match
    // exactly.
    if (a.kind != e.kind || a.address != e.address || (e.value != kAny && a.value != e.value)) {
      ADD_FAILURE() << "event " << i << ": " << Describe(a) << ", expected " << Describe(e);
      // Stops at the first difference: one extra or skipped event shifts the rest, and reporting
      // those too would bury the cause.
      return;
    }
  }
  // Reached when the common prefix agrees, so a difference here means events left over at the end
  // of one of the two lists.
  EXPECT_EQ(actual.size(), expected.size()) << "number of events";
}

void Append(std::vector<TraceEvent>& to, const std::vector<TraceEvent>& events) {
  to.insert(to.end(), events.begin(), events.end());
}

// The read fills the latches of the four planes and the write merges with them, so bits outside
// the bit mask keep their pixels. The order matters: a write without the read before it would put
// back stale latches.
std::vector<TraceEvent> Rmw(std::uint16_t offset) {
  return {Read(offset), Write(offset)};
}

// GC 01h := 0Fh; GC 00h := colour.
std::vector<TraceEvent> SolidStart(std::uint8_t colour) {
  // With set/reset enabled on four planes, the bits written come from the colour in GC 00h instead
  // of the processor's byte. One write can therefore set a pixel in the four planes at once.
  return {Word(kGc, 0x01, 0x0F), Word(kGc, 0x00, colour)};
}
// Turns set/reset off and opens the bit mask again. The colour stays behind in GC 00h, where it
// has no effect while GC 01h is zero.
const std::vector<TraceEvent> kSolidEnd = {Word(kGc, 0x01, 0x00), Word(kGc, 0x08, 0xFF)};

// Gives each test its own attached machine in 640x480. Operations go through vga_planar and the
// ports, while results are mostly read straight from the adapter model, so an error in drawing
// cannot be hidden by the same error in reading.
class VgaPlanarTest : public ::testing::Test {
 protected:
  // Machine and attachment belong to the fixture, so vga_planar calls in a test body reach this
  // adapter without being handed it.
  testing_support::AttachedMachine pc;
  // The ports write into this vector while a trace is set, so it must live longer than the traced
  // call.
  std::vector<TraceEvent> trace;

  // Tests that loop over cases set the mode again in each round; they count on that to blank the
  // page and to bring the registers back to their start values.
  void SetUp() override { pc.machine->SetMode(pc::VideoMode::kVga640x480); }
  // Traced already ends the trace itself. This covers an operation that leaves by an exception,
  // after which the ports would still point into a destroyed fixture.
  void TearDown() override { ports::SetTrace(nullptr); }

  pc::VgaAdapter& Vga() { return pc.machine->Vga(); }

  // Records the events of op alone: the vector is emptied before and the trace ended after, so
  // setup and checks around the call do not show. The result is a copy, so a later call does not
  // change it.
  std::vector<TraceEvent> Traced(const std::function<void()>& op) {
    trace.clear();
    ports::SetTrace(&trace);
    op();
    ports::SetTrace(nullptr);
    return trace;
  }

  // Every pixel of page 0 in a colour that depends on its position, so that moves show.
  void FillPattern() {
    // For example, pixel (10, 3) gets (70 + 39 + 6) % 16 = 3. The product term keeps rows from
    // being plain shifted copies of one another across the page.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        Vga().SetPixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) / 5) % 16));
  }

  // Collects the nonzero pixels of page 0. It suits tests that start from a blank page and draw in
  // a nonzero colour; a pixel drawn in colour 0 would not show up.
  std::set<std::pair<int, int>> SetPixels() {
    std::set<std::pair<int, int>> set;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (Vga().GetPixel(x, y) != 0) set.emplace(x, y);
    return set;
  }
};

// Drops order and duplicates, so that a list of pixels can be compared with what is found on the
// screen.
std::set<std::pair<int, int>> AsSet(const std::vector<std::pair<int, int>>& pixels) {
  return {pixels.begin(), pixels.end()};
}

// --- Register sequences -------------------------------------------------------------------

TEST_F(VgaPlanarTest, WriteFunctionsSetDataRotateWithOneOutput) {
  // In GC 03h bits 3 and 4 choose the function and the low three bits a rotate count: 18h is XOR
  // without rotation, 00h plain replacement.
  ExpectTrace(Traced([] { vga_planar::SetXorWrite(); }), {Word(kGc, 0x03, 0x18)});
  EXPECT_EQ(Vga().Gc(0x03), 0x18);
  ExpectTrace(Traced([] { vga_planar::SetCopyWrite(); }), {Word(kGc, 0x03, 0x00)});
  EXPECT_EQ(Vga().Gc(0x03), 0x00);
}

// Bit 0 picks the page that the video window accesses and bit 4 the page that is displayed,
// independently of each other. The bank output must stand between the two outputs to GC 0Fh, and
// the trace comparison holds that order.
TEST_F(VgaPlanarTest, SetPagesProgramsBankAndStartAddressFromBitsZeroAndFour) {
  struct Case {
    std::int16_t pages;
    std::uint8_t bank;
    std::uint8_t startHigh;
    std::uint32_t windowBase;
    std::uint32_t displayStart;
  };
  // Page 1 starts at 40,960, past the 480 * 80 = 38,400 bytes of page 0. Bank 0Ah gives 10 * 4,096
  // and start address A000h the same number. 0xEE has bits 0 and 4 clear and so acts as 0, while
  // -1 has both set and acts as 0x11.
  const Case cases[] = {
      {0x00, 0x00, 0x00, 0, 0},       {0x01, 0x0A, 0x00, 40960, 0},
      {0x10, 0x00, 0xA0, 0, 40960},   {0x11, 0x0A, 0xA0, 40960, 40960},
      {0xEE, 0x00, 0x00, 0, 0},       {-1, 0x0A, 0xA0, 40960, 40960},
      {0x0F01, 0x0A, 0x00, 40960, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    ExpectTrace(Traced([&] { vga_planar::SetPages(c.pages); }),
                {Word(kGc, 0x0F, 0x05), Word(kGc, 0x09, c.bank), Word(kGc, 0x0F, 0x00),
                 Word(kCrtc, 0x0C, c.startHigh), Word(kCrtc, 0x0D, 0x00)});
    EXPECT_EQ(Vga().WindowBase(), c.windowBase);
    EXPECT_EQ(Vga().DisplayStart(), c.displayStart);
  }
}

TEST_F(VgaPlanarTest, PlotPixelIsOneReadModifyWriteUnderSetResetAndBitMask) {
  // Pixel (13, 2): byte 2 * 80 + 1, bit 7 - 5.
  std::vector<TraceEvent> expected = SolidStart(5);
  // 80h >> 5 = 04h picks the pixel's bit; index and mask go out together in one word.
  expected.push_back(Word(kGc, 0x08, 0x04));
  expected.push_back(Read(161));
  // Here the written byte is compared too, although with set/reset enabled on the four planes it
  // does not reach the screen.
  expected.push_back(Write(161, 0x08));
  Append(expected, kSolidEnd);
  ExpectTrace(Traced([] { vga_planar::PlotPixel(13, 2, 5); }), expected);
}

// The index of the read map register is sent once, and after that each plane costs one data output
// and one read of the same byte. Colour 0Bh is 1011b, so plane 2 gives a 0 between ones and a
// mixed-up plane order would show. The byte is 1 * 80 + 13 / 8 = 81.
TEST_F(VgaPlanarTest, ReadPixelSelectsPlanesThreeToZeroThroughTheDataPort) {
  Vga().SetPixel(13, 1, 0x0B);
  std::uint8_t colour = 0;
  ExpectTrace(Traced([&] { colour = vga_planar::ReadPixel(13, 1); }),
              {Byte(kGc, 0x04), Byte(kGcData, 3), Read(81), Byte(kGcData, 2), Read(81),
               Byte(kGcData, 1), Read(81), Byte(kGcData, 0), Read(81)});
  EXPECT_EQ(colour, 0x0B);
}

// The number of reads depends on the clock, so the test checks the kind of each event and the last
// two values instead of a fixed list.
TEST_F(VgaPlanarTest, WaitRetraceOnlyReadsInputStatus) {
  const auto events = Traced([] { vga_planar::WaitRetrace(); });
  // The check on the last but one event needs two entries; with fewer, the index would run below
  // zero and wrap.
  ASSERT_GE(events.size(), 2u);
  for (const TraceEvent& e : events) {
    EXPECT_EQ(e.kind, Kind::kInByte);
    EXPECT_EQ(e.address, kStatus);
  }
  // Bit 3 of the input status register is set during vertical retrace. Low and then high in the
  // last two reads means that the wait ended on a rising edge, not somewhere inside a retrace.
  EXPECT_NE(events.back().value & 0x08, 0) << "returns once the retrace bit is set";
  EXPECT_EQ(events[events.size() - 2].value & 0x08, 0) << "after a read outside the retrace";
}

TEST_F(VgaPlanarTest, DrawLineWritesEachPixelsMaskToTheDataPortAlone) {
  // (0, 0) to (4, 1): masks 80h..08h, the last three one line down.
  std::vector<TraceEvent> expected = SolidStart(3);
  // Selects the bit mask register once; each pixel then needs just a byte to the data port. This
  // works as long as nothing else changes the GC index during the line.
  expected.push_back(Byte(kGc, 0x08));
  // At x = 2 the exact height is 0.5, which counts as row 1, so the step to offset 80 comes with
  // mask 20h.
  const std::pair<std::uint8_t, std::uint16_t> pixels[] = {
      {0x80, 0}, {0x40, 0}, {0x20, 80}, {0x10, 80}, {0x08, 80}};
  for (auto [mask, offset] : pixels) {
    expected.push_back(Byte(kGcData, mask));
    Append(expected, Rmw(offset));
  }
  Append(expected, kSolidEnd);
  ExpectTrace(Traced([] { vga_planar::DrawLine(0, 0, 4, 1, 3); }), expected);
}

// The first two lines are the same one with its ends swapped and must give the same trace. The
// others cover steep, vertical, horizontal and single-point lines as well as ones that reach the
// screen's edges.
TEST_F(VgaPlanarTest, DrawLineTraceFollowsTheLinesPixels) {
  // Every pixel costs one data-port output and one read-modify-write, at the pixel's byte and
  // with its bit, in the order from the left end point.
  const int lines[][4] = {{7, 3, 20, 9}, {20, 9, 7, 3},      {15, 40, 9, 2},   {100, 50, 100, 10},
                          {6, 6, 6, 6},  {637, 0, 639, 479}, {0, 479, 639, 0}, {30, 10, 1, 10}};
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
    std::vector<TraceEvent> expected = SolidStart(9);
    expected.push_back(Byte(kGc, 0x08));
    for (auto [x, y] : LinePixels(l[0], l[1], l[2], l[3])) {
      // Pixel (20, 9) gives mask 80h >> 4 = 08h and offset 9 * 80 + 2 = 722. The largest offset on
      // the page is 38,399, so the cast to 16 bits loses nothing.
      expected.push_back(Byte(kGcData, static_cast<std::uint8_t>(0x80 >> (x % 8))));
      Append(expected, Rmw(static_cast<std::uint16_t>(y * 80 + x / 8)));
    }
    Append(expected, kSolidEnd);
    ExpectTrace(Traced([&] {
                  vga_planar::DrawLine(
                      static_cast<std::int16_t>(l[0]), static_cast<std::int16_t>(l[1]),
                      static_cast<std::int16_t>(l[2]), static_cast<std::int16_t>(l[3]), 9);
                }),
                expected);
  }
}

TEST_F(VgaPlanarTest, DrawVLineSetsTheMaskOnceAndStepsALineAtATime) {
  std::vector<TraceEvent> expected = SolidStart(12);
  // x = 23 is bit 0 of byte column 2, hence mask 01h. The column does not change along the run, so
  // neither does the mask, and the four accesses go to 802, 882, 962 and 1,042.
  expected.push_back(Word(kGc, 0x08, 0x01));
  for (int i = 0; i < 4; ++i) Append(expected, Rmw(static_cast<std::uint16_t>((10 + i) * 80 + 2)));
  Append(expected, kSolidEnd);
  ExpectTrace(Traced([] { vga_planar::DrawVLine(23, 10, 4, 12); }), expected);
}

TEST_F(VgaPlanarTest, DrawHLineChangesTheMaskOnlyForFirstMiddleAndLastBytes) {
  // A step of the expected sequence: a mask output (mask >= 0) or a read-modify-write of the
  // byte column `column` of row 3.
  struct Step {
    // The field that a step does not use holds -1, and the sign of mask tells the two sorts of
    // step apart.
    int mask;
    int column;
  };
  auto M = [](int mask) { return Step{mask, -1}; };
  auto B = [](int column) { return Step{-1, column}; };
  struct Case {
    std::int16_t x, length;
    std::vector<Step> steps;
  };
  // Pixels 3 to 32 of the case {3, 30} split into five in byte 0 (1Fh), three whole bytes under
  // one FFh, and one pixel in byte 4 (80h). A run that ends within its first byte needs a single
  // mask, as {5, 3} does with 07h. In {0, 16} the last byte gets its own mask output although FFh
  // is already set.
  const Case cases[] = {
      {5, 1, {M(0x04), B(0)}},
      {5, 3, {M(0x07), B(0)}},
      {5, 4, {M(0x07), B(0), M(0x80), B(1)}},
      {0, 8, {M(0xFF), B(0)}},
      {0, 9, {M(0xFF), B(0), M(0x80), B(1)}},
      {0, 16, {M(0xFF), B(0), M(0xFF), B(1)}},
      {3, 30, {M(0x1F), B(0), M(0xFF), B(1), B(2), B(3), M(0x80), B(4)}},
      {17, 22, {M(0x7F), B(2), M(0xFF), B(3), M(0xFE), B(4)}},
      {632, 8, {M(0xFF), B(79)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " length " << c.length);
    std::vector<TraceEvent> expected = SolidStart(6);
    // The index is sent once here as well, so the masks that follow are byte outputs to the data
    // port.
    expected.push_back(Byte(kGc, 0x08));
    for (const Step& s : c.steps) {
      if (s.mask >= 0) {
        expected.push_back(Byte(kGcData, static_cast<std::uint8_t>(s.mask)));
      } else {
        Append(expected, Rmw(static_cast<std::uint16_t>(3 * 80 + s.column)));
      }
    }
    Append(expected, kSolidEnd);
    ExpectTrace(Traced([&] { vga_planar::DrawHLine(c.x, 3, c.length, 6); }), expected);
  }
}

// In write mode 1 a write stores the latches, so one read and one write move a byte in the four
// planes together. The copies must start at the edge the block moves towards, or a source byte
// would be overwritten before it is read and smear across the block.
TEST_F(VgaPlanarTest, LatchCopiesRunInWriteModeOneInAnOrderThatReadsBeforeOverwriting) {
  // Block at byte column 2 (x = 19), rows 5 to 7, three bytes wide.
  auto at = [](int row, int column) { return static_cast<std::uint16_t>(row * 80 + column); };
  struct Case {
    const char* name;
    void (*op)(std::int16_t, std::int16_t, std::int16_t, std::int16_t);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> copies;  // from, to
  };
  // Three bytes or rows leave two to copy, as the edge the block moves away from has no source.
  // Moving right begins at column 3 and then takes column 2, moving down begins at row 6 and then
  // takes row 5; left and up run the other way.
  const Case cases[] = {
      {"right",
       vga_planar::ScrollBlockRight,
       {{at(5, 3), at(5, 4)},
        {at(5, 2), at(5, 3)},
        {at(6, 3), at(6, 4)},
        {at(6, 2), at(6, 3)},
        {at(7, 3), at(7, 4)},
        {at(7, 2), at(7, 3)}}},
      {"left",
       vga_planar::ScrollBlockLeft,
       {{at(5, 3), at(5, 2)},
        {at(5, 4), at(5, 3)},
        {at(6, 3), at(6, 2)},
        {at(6, 4), at(6, 3)},
        {at(7, 3), at(7, 2)},
        {at(7, 4), at(7, 3)}}},
      {"down",
       vga_planar::ScrollBlockDown,
       {{at(6, 2), at(7, 2)},
        {at(6, 3), at(7, 3)},
        {at(6, 4), at(7, 4)},
        {at(5, 2), at(6, 2)},
        {at(5, 3), at(6, 3)},
        {at(5, 4), at(6, 4)}}},
      {"up",
       vga_planar::ScrollBlockUp,
       {{at(6, 2), at(5, 2)},
        {at(6, 3), at(5, 3)},
        {at(6, 4), at(5, 4)},
        {at(7, 2), at(6, 2)},
        {at(7, 3), at(6, 3)},
        {at(7, 4), at(6, 4)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TraceEvent> expected = {Word(kGc, 0x05, 0x01)};
    // Each read has to stand directly before its write: the latches hold one byte per plane, so a
    // second read in between would replace the data.
    for (auto [from, to] : c.copies) {
      expected.push_back(Read(from));
      expected.push_back(Write(to));
    }
    // Write mode 0 must come back, since the drawing operations do not set it and rely on it.
    expected.push_back(Word(kGc, 0x05, 0x00));
    ExpectTrace(Traced([&] { c.op(19, 5, 3, 3); }), expected);
  }
}

TEST_F(VgaPlanarTest, ShiftBlockRightRotatesPlanesThreeToZeroThroughTheDataPorts) {
  // Set/reset is turned off so that the processor's shifted byte reaches the plane. Map mask 08h
  // and read map 3 then limit writing and reading to plane 3.
  std::vector<TraceEvent> expected = {Word(kGc, 0x01, 0x00), Word(kSeq, 0x02, 0x08),
                                      Word(kGc, 0x04, 0x03)};
  // The plane bit moves one place down after each pass. After plane 0 it drops out, so the last
  // round still sends 00h and FFh, though no plane follows.
  const std::uint8_t masks[] = {0x04, 0x02, 0x01, 0x00};
  const std::uint8_t maps[] = {2, 1, 0, 0xFF};
  for (int plane = 0; plane < 4; ++plane) {
    for (int row = 1; row <= 2; ++row) {
      // Block x = 32, width 2 covers byte columns 4 and 5. They are walked from left to right,
      // unlike in the scroll to the right, since the bit leaving one byte goes into the next.
      for (int column = 4; column <= 5; ++column) {
        Append(expected, Rmw(static_cast<std::uint16_t>(row * 80 + column)));
      }
    }
    expected.push_back(Byte(kSeqData, masks[plane]));
    expected.push_back(Byte(kGcData, maps[plane]));
  }
  // Closing outputs: the map mask opens to all planes, while set/reset ends up enabled, unlike
  // after the other operations.
  expected.push_back(Word(kGc, 0x01, 0x0F));
  expected.push_back(Word(kSeq, 0x02, 0xFF));
  ExpectTrace(Traced([] { vga_planar::ShiftBlockRight(32, 1, 2, 2); }), expected);
}

// A zero or negative width, height or length must return before the first output. An empty trace
// proves more than an unchanged screen: the registers are not touched either.
TEST_F(VgaPlanarTest, EmptyRunsAndBlocksDoNothing) {
  FillPattern();
  const IndexScreen before = testing_support::PageZero(Vga());
  const std::function<void()> ops[] = {
      [] { vga_planar::DrawHLine(10, 10, 0, 5); },
      [] { vga_planar::DrawVLine(10, 10, 0, 5); },
      [] { vga_planar::DrawHLine(10, 10, -3, 5); },
      [] { vga_planar::DrawVLine(10, 10, -3, 5); },
      [] { vga_planar::ScrollBlockRight(8, 8, 0, 5); },
      [] { vga_planar::ScrollBlockLeft(8, 8, 5, 0); },
      [] { vga_planar::ScrollBlockDown(8, 8, 0, 5); },
      [] { vga_planar::ScrollBlockUp(8, 8, 5, 0); },
      [] { vga_planar::ShiftBlockRight(8, 8, 0, 5); },
      [] { vga_planar::ShiftBlockRight(8, 8, 5, -1); },
  };
  int i = 0;
  for (const auto& op : ops) {
    SCOPED_TRACE(i++);
    EXPECT_TRUE(Traced(op).empty());
  }
  // Compared once after the loop, as the operations before it should have left no mark that could
  // add up.
  EXPECT_EQ(testing_support::PageZero(Vga()), before);
}

TEST_F(VgaPlanarTest, RegistersLeftBehindByEachOperation) {
  struct Case {
    const char* name;
    std::function<void()> op;
    std::uint8_t enableSetReset, bitMask, writeMode, mapMask, readMap;
  };
  // ShiftBlockRight stands apart: its closing outputs leave set/reset enabled, and the last read
  // map value FFh counts as 3. ReadPixel ends on plane 0, which is also the value after a mode
  // set.
  const Case cases[] = {
      {"PlotPixel", [] { vga_planar::PlotPixel(1, 1, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"DrawLine", [] { vga_planar::DrawLine(1, 1, 30, 9, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"DrawHLine", [] { vga_planar::DrawHLine(1, 1, 30, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"DrawVLine", [] { vga_planar::DrawVLine(1, 1, 30, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"ReadPixel", [] { vga_planar::ReadPixel(1, 1); }, 0, 0xFF, 0, 0xF, 0},
      {"ScrollBlockRight", [] { vga_planar::ScrollBlockRight(8, 1, 3, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"ScrollBlockUp", [] { vga_planar::ScrollBlockUp(8, 1, 3, 3); }, 0, 0xFF, 0, 0xF, 0},
      {"ShiftBlockRight", [] { vga_planar::ShiftBlockRight(8, 1, 3, 3); }, 0xF, 0xFF, 0, 0xF, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the same registers, so that a value left by the case before cannot
    // pass for this one's.
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    c.op();
    // The masks keep just the bits that carry the setting: ShiftBlockRight writes FFh to the map
    // mask, which means Fh for four planes.
    EXPECT_EQ(Vga().Gc(0x01) & 0x0F, c.enableSetReset);
    EXPECT_EQ(Vga().Gc(0x08), c.bitMask);
    EXPECT_EQ(Vga().Gc(0x05) & 0x03, c.writeMode);
    EXPECT_EQ(Vga().Seq(0x02) & 0x0F, c.mapMask);
    EXPECT_EQ(Vga().Gc(0x04) & 0x03, c.readMap);
    EXPECT_EQ(Vga().Gc(0x03), 0x00) << "the write function stays";
  }
}

// --- Retrace --------------------------------------------------------------------------------

// A test host that notes the moment of every status read: a read takes the clock once, and
// once more after a wait for the edge, whose look before it is no read.
class ClockHost : public testing_support::TestHost {
 public:
  // Mutable because Now() is const in the interface but has to log.
  mutable std::vector<pc::Nanos> reads;
  pc::Nanos Now() const override {
    reads.push_back(now);
    return now;
  }
  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override {
    // Takes back the entry of the look that came before the wait. It depends on Now() having been
    // called first, as pop_back on an empty vector is undefined.
    reads.pop_back();
    TestHost::AwaitEdge(machine, nextEdge);
  }
};

// A frame begins with its retrace, which lasts kRetrace. A wait that starts inside one must let it
// pass and stop at the next, so starts from 0 to kFrame - 1 end at kFrame.
TEST(VgaPlanarRetrace, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;
  constexpr pc::Nanos kRetrace = pc::VgaAdapter::kRetraceNanos;
  struct Case {
    pc::Nanos start;
    pc::Nanos retraceStart;  // the start of the retrace that ends the wait
  };
  const Case cases[] = {
      {0, kFrame},             // at the start of a retrace
      {kRetrace / 2, kFrame},  // in the middle of one
      {kRetrace - 1, kFrame},  // at its last moment
      {kRetrace, kFrame},      // just after one
      {kFrame / 2, kFrame},    // in the middle of the display
      {kFrame - 1, kFrame},    // just before the next
      {5 * kFrame + 10, 6 * kFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Built per case and in this order, so that the host outlives the machine that uses it and the
    // machine outlives the runtime.
    ClockHost host;
    pc::Machine machine(host);
    platform::Runtime runtime(machine);
    platform::Attach(&runtime);
    machine.SetMode(pc::VideoMode::kVga640x480);
    // The clock is placed after the mode set, so the wait starts at exactly the chosen moment.
    host.now = c.start;
    vga_planar::WaitRetrace();
    EXPECT_EQ(host.now, c.retraceStart) << "returns as the retrace begins";
    ASSERT_FALSE(host.reads.empty());
    EXPECT_EQ(host.reads.back(), c.retraceStart);
    // The bound leaves out the last read, which is the one that falls on the edge. An earlier read
    // at or past the edge would mean that the wait had missed it.
    for (std::size_t i = 0; i + 1 < host.reads.size(); ++i) {
      EXPECT_LT(host.reads[i], c.retraceStart) << "read " << i;
    }
    EXPECT_FALSE(pc::VgaAdapter::InRetrace(host.reads[host.reads.size() - 2]))
        << "the read before the last one is outside a retrace";
    // Detaches before the runtime goes out of scope, so the platform does not keep a pointer to
    // it.
    platform::Attach(nullptr);
  }
}

// --- Pixels ---------------------------------------------------------------------------------

TEST_F(VgaPlanarTest, PlotPixelThenReadPixelGivesTheColourAtEveryBitOfTheByte) {
  FillPattern();
  // Pixels 40 to 47 are the eight bits of byte column 5; the neighbours of the first and the last
  // lie in other bytes.
  for (int x = 40; x < 48; ++x) {
    for (int colour = 0; colour < 16; ++colour) {
      SCOPED_TRACE(testing::Message() << "x " << x << " colour " << colour);
      // Read afresh in each round, because the left neighbour was itself plotted in the rounds
      // before: at x = 41, pixel 40 holds colour 15.
      const std::uint8_t left = Vga().GetPixel(x - 1, 7), right = Vga().GetPixel(x + 1, 7);
      vga_planar::PlotPixel(static_cast<std::int16_t>(x), 7, static_cast<std::int16_t>(colour));
      EXPECT_EQ(Vga().GetPixel(x, 7), colour);
      EXPECT_EQ(Vga().GetPixel(x - 1, 7), left);
      EXPECT_EQ(Vga().GetPixel(x + 1, 7), right);
      // Reads back through the ports too, so that plotting and reading agree with the model and
      // with each other.
      EXPECT_EQ(vga_planar::ReadPixel(static_cast<std::int16_t>(x), 7), colour);
    }
  }
}

// A read fills the four latches whatever plane the read map selects, so after ReadPixel they hold
// the whole byte position, here 200 * 80 + 37 = 16,037. The read map itself stays at 0, the plane
// read last.
TEST_F(VgaPlanarTest, ReadPixelLeavesTheBytesPlanesInTheLatches) {
  FillPattern();
  EXPECT_EQ(vga_planar::ReadPixel(300, 200), Vga().GetPixel(300, 200));
  const std::uint32_t offset = 200 * 80 + 300 / 8;
  for (int plane = 0; plane < 4; ++plane)
    EXPECT_EQ(Vga().Latch(plane), Vga().PlaneByte(plane, offset));
  EXPECT_EQ(Vga().Gc(0x04) & 3, 0);
}

TEST_F(VgaPlanarTest, OnlyTheLowFourBitsOfAColourCount) {
  // 17 is 11h, whose low four bits give 1; in the same way 7F2h gives 2, FFF3h gives 3 and 100h
  // gives 0.
  vga_planar::PlotPixel(3, 3, 17);
  EXPECT_EQ(Vga().GetPixel(3, 3), 1);
  vga_planar::DrawLine(0, 5, 9, 5, 0x7F2);
  vga_planar::DrawHLine(0, 6, 9, -13);  // FFF3h
  vga_planar::DrawVLine(20, 0, 4, 0x100);
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(Vga().GetPixel(x, 5), 2);
    EXPECT_EQ(Vga().GetPixel(x, 6), 3);
  }
  EXPECT_EQ(Vga().GetPixel(20, 2), 0);
}

// The write function is set apart from drawing and stays in force until changed: 6 XOR 3 = 5, and
// after the switch back to copying the pixel is plainly 3.
TEST_F(VgaPlanarTest, UnderXorTheColourIsXoredIntoThePixel) {
  Vga().SetPixel(9, 4, 6);
  vga_planar::SetXorWrite();
  vga_planar::PlotPixel(9, 4, 3);
  EXPECT_EQ(Vga().GetPixel(9, 4), 5);
  vga_planar::SetCopyWrite();
  vga_planar::PlotPixel(9, 4, 3);
  EXPECT_EQ(Vga().GetPixel(9, 4), 3);
}

// Each drawing operation on a patterned screen: under XOR once changes exactly its pixels, twice
// restores the screen; under copy a second call changes nothing.
TEST_F(VgaPlanarTest, DrawingTwiceUnderXorRestoresAndUnderCopyChangesNothingMore) {
  struct Case {
    const char* name;
    std::function<void()> op;
    std::vector<std::pair<int, int>> pixels;
  };
  auto hline = [](int x, int y, int n) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < n; ++i) p.emplace_back(x + i, y);
    return p;
  };
  auto vline = [](int x, int y, int n) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < n; ++i) p.emplace_back(x, y + i);
    return p;
  };
  const Case cases[] = {
      {"PlotPixel", [] { vga_planar::PlotPixel(101, 33, 9); }, {{101, 33}}},
      {"DrawLine", [] { vga_planar::DrawLine(10, 200, 300, 90, 9); }, LinePixels(10, 200, 300, 90)},
      {"DrawLine steep", [] { vga_planar::DrawLine(60, 10, 50, 400, 9); },
       LinePixels(60, 10, 50, 400)},
      {"DrawHLine", [] { vga_planar::DrawHLine(13, 77, 150, 9); }, hline(13, 77, 150)},
      {"DrawVLine", [] { vga_planar::DrawVLine(14, 3, 470, 9); }, vline(14, 3, 470)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Patterned, not blank, so that XOR meets varied colours and a stray write is likely to show.
    FillPattern();
    const IndexScreen before = testing_support::PageZero(Vga());
    IndexScreen once = before;
    // Flips each listed pixel once. If the operation visited a pixel twice, the second XOR would
    // cancel the first and the comparison would fail.
    for (auto [x, y] : c.pixels) once.At(x, y) ^= 9;
    vga_planar::SetXorWrite();
    c.op();
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), once), "");
    c.op();
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), before), "");

    vga_planar::SetCopyWrite();
    // The second XOR call has restored the pattern, so the expected picture can again start from
    // before.
    IndexScreen copied = before;
    for (auto [x, y] : c.pixels) copied.At(x, y) = 9;
    c.op();
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), copied), "");
    c.op();
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), copied), "");
  }
}

// --- Lines and runs -------------------------------------------------------------------------

TEST_F(VgaPlanarTest, DrawLineSetsTheRoundedPixelsFromEitherEnd) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;  // empty: as the rounding rule gives them
  };
  // Lines go from the left end to the right, and an exact half moves on to the next row in the
  // direction of travel: at x = 2, (0, 0) to (4, 1) gives row 1, and (0, 1) to (4, 0) gives row 0.
  // Swapping the ends therefore leaves the pixels the same, which the paired cases check.
  const Case cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 1, 4, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}},
      {4, 0, 0, 1, {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}},
      {7, 7, 7, 7, {{7, 7}}},
      {5, 2, 5, 6, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}},
      {5, 6, 5, 2, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}},
      {2, 2, 6, 6, {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
      {6, 2, 2, 6, {{2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}}},
      {1, 0, 2, 5, {}},
      {2, 5, 1, 0, {}},
      {300, 400, 5, 30, {}},
      {5, 470, 633, 466, {}},
      {630, 3, 639, 477, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    // The page must be blank here, or the pixels of the previous line would be counted too.
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    vga_planar::DrawLine(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                         static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), 14);
    const auto expected =
        c.pixels.empty() ? AsSet(LinePixels(c.x1, c.y1, c.x2, c.y2)) : AsSet(c.pixels);
    EXPECT_EQ(SetPixels(), expected);
    for (auto [x, y] : expected) EXPECT_EQ(Vga().GetPixel(x, y), 14);
  }
}

TEST_F(VgaPlanarTest, TheScreenDiagonalTouchesEveryColumnOnce) {
  vga_planar::DrawLine(0, 0, 639, 479, 1);
  const auto pixels = SetPixels();
  // As many pixels as columns means one per column: a gap would lower the second count, and a
  // doubled column would make the first one larger.
  EXPECT_EQ(pixels.size(), 640u);
  std::set<int> columns;
  for (auto [x, y] : pixels) columns.insert(x);
  EXPECT_EQ(columns.size(), 640u);
  EXPECT_TRUE(pixels.count({0, 0}));
  EXPECT_TRUE(pixels.count({639, 479}));
}

TEST_F(VgaPlanarTest, RunsCoverExactlyTheirPixels) {
  struct Case {
    bool horizontal;
    int x, y, length;
  };
  // The cases cover runs inside one byte, up to a byte's end and across it, full rows and columns,
  // and runs that stop at the last pixel, such as 633 + 7 = 640.
  const Case cases[] = {
      {true, 5, 3, 1},       {true, 5, 3, 3},  {true, 5, 3, 4},     {true, 0, 9, 8},
      {true, 0, 9, 9},       {true, 7, 0, 2},  {true, 3, 479, 630}, {true, 0, 200, 640},
      {true, 633, 100, 7},   {false, 0, 0, 1}, {false, 7, 3, 5},    {false, 639, 0, 480},
      {false, 318, 470, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.horizontal ? "H " : "V ") << c.x << "," << c.y << " " << c.length);
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    const auto x = static_cast<std::int16_t>(c.x), y = static_cast<std::int16_t>(c.y),
               n = static_cast<std::int16_t>(c.length);
    c.horizontal ? vga_planar::DrawHLine(x, y, n, 11) : vga_planar::DrawVLine(x, y, n, 11);
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < c.length; ++i)
      expected.emplace(c.horizontal ? c.x + i : c.x, c.horizontal ? c.y : c.y + i);
    EXPECT_EQ(SetPixels(), expected);
  }
}

TEST_F(VgaPlanarTest, OffsetsWrapAtTheEndOfTheWindow) {
  // y = 820: 820 * 80 = 65,600, which wraps to 64, the byte of pixels 512 to 519 of row 0.
  vga_planar::PlotPixel(3, 820, 9);
  // The bit within the byte is kept when the offset wraps: byte 64 starts at pixel 512, and x = 3
  // makes that 515.
  EXPECT_EQ(SetPixels(), (std::set<std::pair<int, int>>{{515, 0}}));
  // A coordinate counts as its 16-bit pattern: x = -8 is x = 65,528, byte column 8,191, which
  // row 0 puts at the offset of pixels 248 to 255 of row 102.
  pc.machine->SetMode(pc::VideoMode::kVga640x480);
  // 8,191 is 102 * 80 + 31, and column 31 starts at pixel 248. Sixteen pixels fill this byte and
  // the next one.
  vga_planar::DrawHLine(-8, 0, 16, 4);
  std::set<std::pair<int, int>> expected;
  for (int x = 248; x < 264; ++x) expected.emplace(x, 102);
  EXPECT_EQ(SetPixels(), expected);
}

TEST_F(VgaPlanarTest, ArgumentsFarOffTheScreenStayInTheWindowAndRestoreTheRegisters) {
  // Whatever the arguments, every access is a window byte (the trace's offsets are 16-bit by
  // type; the sanitizer build checks the model's memory) and the entry state comes back.
  const std::function<void()> ops[] = {
      [] { vga_planar::PlotPixel(-32768, 32767, 15); },
      [] { vga_planar::ReadPixel(32767, -32768); },
      [] { vga_planar::DrawLine(-32768, -32768, 32767, 32767, 3); },
      [] { vga_planar::DrawLine(32767, -32768, -32768, 32767, 3); },
      [] { vga_planar::DrawLine(-5, 1000, 700, -300, 3); },
      [] { vga_planar::DrawHLine(-3, -1, 32767, 2); },
      [] { vga_planar::DrawHLine(32767, 32767, 32767, 2); },
      [] { vga_planar::DrawVLine(-1, -1, 32767, 2); },
      [] { vga_planar::ScrollBlockRight(-32768, -32768, 200, 3); },
      [] { vga_planar::ScrollBlockLeft(32767, 32000, 100, 1000); },
      [] { vga_planar::ScrollBlockDown(-8, 470, 90, 100); },
      [] { vga_planar::ScrollBlockUp(632, -20, 90, 100); },
      [] { vga_planar::ScrollBlockDown(0, 0, 1, 1); },
  };
  int i = 0;
  for (const auto& op : ops) {
    SCOPED_TRACE(i++);
    op();
    // The picture is not checked, since wrapped offsets may land in visible rows; what counts is
    // that the registers come back.
    EXPECT_EQ(Vga().Gc(0x01) & 0x0F, 0);
    EXPECT_EQ(Vga().Gc(0x08), 0xFF);
    EXPECT_EQ(Vga().Gc(0x05) & 0x03, 0);
    EXPECT_EQ(Vga().Seq(0x02) & 0x0F, 0x0F);
  }
  // Called outside the loop because it leaves set/reset enabled, which the loop's check of GC 01h
  // would reject.
  vga_planar::ShiftBlockRight(-32768, 32767, 100, 700);
  EXPECT_EQ(Vga().Seq(0x02) & 0x0F, 0x0F);
}

// --- Pages ----------------------------------------------------------------------------------

TEST_F(VgaPlanarTest, DrawingIntoTheHiddenPageAndShowingIt) {
  vga_planar::PlotPixel(10, 10, 4);  // on page 0
  // Draw on page 1 while page 0 stays on display.
  vga_planar::SetPages(0x01);
  vga_planar::DrawHLine(100, 479, 20, 13);
  vga_planar::PlotPixel(10, 10, 2);
  EXPECT_EQ(Vga().DisplayedPixel(110, 479), 0) << "page 1 is hidden";
  EXPECT_EQ(Vga().DisplayedPixel(10, 10), 4);
  EXPECT_EQ(Vga().GetPixel(110, 479), 0) << "page 0 is untouched";
  EXPECT_EQ(Vga().GetPixel(10, 10), 4);
  // GetPixel looks at page 0 whatever the bank, while ReadPixel goes through the window and so
  // sees the page selected for access.
  EXPECT_EQ(vga_planar::ReadPixel(110, 479), 13) << "the unit reads page 1";

  vga_planar::SetPages(0x11);
  EXPECT_EQ(Vga().DisplayedPixel(110, 479), 13);
  EXPECT_EQ(Vga().DisplayedPixel(10, 10), 2);
  // This is 40,960 + 38,320 + 13 = 79,293, beyond 16 bits, so the address in the planes has to be
  // wider than a window offset.
  const std::uint32_t page1 = 40960 + 479 * 80 + 110 / 8;
  for (int plane = 0; plane < 4; ++plane) {
    // Pixel 110 is bit 02h of its byte. Colour 13 is 1101b, so the planes 0, 2 and 3 have the bit
    // set and plane 1 does not.
    EXPECT_EQ(Vga().PlaneByte(plane, page1) & (0x80 >> (110 % 8)) ? 1 : 0, (13 >> plane) & 1);
  }

  vga_planar::SetPages(0x00);
  EXPECT_EQ(Vga().DisplayedPixel(10, 10), 4);
  vga_planar::PlotPixel(11, 10, 6);
  EXPECT_EQ(Vga().DisplayedPixel(11, 10), 6);
  EXPECT_EQ(vga_planar::ReadPixel(10, 10), 4);
}

// --- Blocks ---------------------------------------------------------------------------------

using BlockOp = void (*)(std::int16_t, std::int16_t, std::int16_t, std::int16_t);

// The screen an operation must leave on the block at byte column c, rows y to y + h - 1.
IndexScreen ExpectedAfter(BlockOp op, const IndexScreen& before, int c, int y, int w, int h) {
  // Sources are taken from before and results go into a copy, so the expected picture does not
  // depend on any copying order.
  IndexScreen after = before;
  for (int r = y; r < y + h; ++r) {
    for (int px = 8 * c; px < 8 * (c + w); ++px) {
      if (op == vga_planar::ScrollBlockRight) {
        // The first byte column has no source inside the block and keeps its pixels. With c = 3,
        // pixels 24 to 31 stay and pixel 32 takes the old pixel 24. The other scrolls keep their
        // trailing column or row in the same way.
        if (px >= 8 * (c + 1)) after.At(px, r) = before.At(px - 8, r);
      } else if (op == vga_planar::ScrollBlockLeft) {
        if (px < 8 * (c + w - 1)) after.At(px, r) = before.At(px + 8, r);
      } else if (op == vga_planar::ScrollBlockDown) {
        if (r > y) after.At(px, r) = before.At(px, r - 1);
      } else if (op == vga_planar::ScrollBlockUp) {
        if (r < y + h - 1) after.At(px, r) = before.At(px, r + 1);
      } else {
        // The remaining operation is the shift by one pixel, which feeds colour 0 in at the left.
        // A new block operation needs its own branch above, or it would be judged by this rule.
        after.At(px, r) = px == 8 * c ? 0 : before.At(px - 1, r);
      }
    }
  }
  return after;
}

TEST_F(VgaPlanarTest, BlockOperationsMoveOnlyTheBlocksContents) {
  struct Case {
    const char* name;
    BlockOp op;
    int x, y, w, h;
  };
  // A width of 1 leaves a sideways scroll nothing to copy, so the screen must stay as it was. Some
  // x values are not multiples of 8: 197 stands for column 24, 631 for 78 and 71 for 8.
  const Case cases[] = {
      {"right", vga_planar::ScrollBlockRight, 24, 10, 5, 7},
      {"right width 1", vga_planar::ScrollBlockRight, 24, 10, 1, 7},
      {"right to the screen's corner", vga_planar::ScrollBlockRight, 560, 470, 10, 10},
      {"left", vga_planar::ScrollBlockLeft, 197, 100, 4, 3},
      {"left width 1", vga_planar::ScrollBlockLeft, 197, 100, 1, 3},
      {"left whole rows", vga_planar::ScrollBlockLeft, 0, 0, 80, 2},
      {"down", vga_planar::ScrollBlockDown, 192, 60, 30, 180},
      {"down height 2", vga_planar::ScrollBlockDown, 8, 300, 3, 2},
      {"up", vga_planar::ScrollBlockUp, 192, 240, 30, 180},
      {"up height 2", vga_planar::ScrollBlockUp, 631, 478, 1, 2},
      {"shift", vga_planar::ShiftBlockRight, 64, 30, 6, 9},
      {"shift one byte", vga_planar::ShiftBlockRight, 71, 30, 1, 1},
      {"shift whole screen", vga_planar::ShiftBlockRight, 0, 0, 80, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    FillPattern();
    const IndexScreen before = testing_support::PageZero(Vga());
    c.op(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
         static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h));
    // The block's column is x / 8 rounded down, so the expected picture starts at a byte boundary
    // even if x does not.
    const IndexScreen expected = ExpectedAfter(c.op, before, c.x / 8, c.y, c.w, c.h);
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), expected), "");
  }
}

// 192 and 197 both lie in byte column 24, so the two runs from the same pattern must end in the
// same screen.
TEST_F(VgaPlanarTest, BlockOperationsIgnoreTheLowBitsOfX) {
  const BlockOp ops[] = {vga_planar::ScrollBlockRight, vga_planar::ScrollBlockLeft,
                         vga_planar::ScrollBlockDown, vga_planar::ScrollBlockUp,
                         vga_planar::ShiftBlockRight};
  for (BlockOp op : ops) {
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    FillPattern();
    op(197, 50, 4, 20);
    const IndexScreen at197 = testing_support::PageZero(Vga());
    pc.machine->SetMode(pc::VideoMode::kVga640x480);
    FillPattern();
    op(192, 50, 4, 20);
    EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), at197), "");
  }
}

// Write mode 1 stores the latches past the function unit, so a scroll may run while XOR is set
// without mixing source and target.
TEST_F(VgaPlanarTest, LatchCopiesIgnoreTheXorFunction) {
  FillPattern();
  const IndexScreen before = testing_support::PageZero(Vga());
  vga_planar::SetXorWrite();
  vga_planar::ScrollBlockDown(80, 20, 8, 30);
  vga_planar::ScrollBlockLeft(80, 20, 8, 30);
  // The second scroll works on the result of the first, so its expected picture is built from down
  // and not from before.
  const IndexScreen down = ExpectedAfter(vga_planar::ScrollBlockDown, before, 10, 20, 8, 30);
  EXPECT_EQ(testing_support::FirstDifference(
                testing_support::PageZero(Vga()),
                ExpectedAfter(vga_planar::ScrollBlockLeft, down, 10, 20, 8, 30)),
            "");
  // The scrolls neither need to change the write function nor do so: XOR is still set for the
  // drawing that follows.
  EXPECT_EQ(Vga().Gc(0x03), 0x18);
}

TEST_F(VgaPlanarTest, ScrollingDownRepeatsTheBlankTopRow) {
  FillPattern();
  const IndexScreen before = testing_support::PageZero(Vga());
  // The pattern was saved before this, but just row 40 is blanked, so before still holds the right
  // contents for row 41.
  for (int x = 96; x < 176; ++x) Vga().SetPixel(x, 40, 0);  // the block's top row
  for (int calls = 1; calls <= 3; ++calls) {
    SCOPED_TRACE(calls);
    vga_planar::ScrollBlockDown(96, 40, 10, 50);
    // Rows 40 to 40 + calls are blank; the row below them holds the block's old second row.
    for (int x = 96; x < 176; ++x) {
      // The top row has no source and stays, so each call copies it one row further down. After
      // three calls rows 40 to 43 are blank and the old row 41 is in row 44. ASSERT ends the test
      // at the first bad pixel instead of reporting hundreds.
      for (int r = 40; r <= 40 + calls; ++r) ASSERT_EQ(Vga().GetPixel(x, r), 0) << x << "," << r;
      ASSERT_EQ(Vga().GetPixel(x, 41 + calls), before.At(x, 41)) << x;
    }
  }
}

TEST_F(VgaPlanarTest, ShiftingEightTimesIsAByteScrollThatLeavesColourZero) {
  FillPattern();
  const IndexScreen before = testing_support::PageZero(Vga());
  // Seven byte columns from column 16 are pixels 128 to 183. Each call moves them one pixel and
  // the eight calls together one byte.
  for (int i = 0; i < 8; ++i) vga_planar::ShiftBlockRight(128, 17, 7, 12);
  // The byte scroll would leave column 16 as it was, whereas the shifts have filled it with zeros;
  // the loop below makes up that difference.
  IndexScreen expected = ExpectedAfter(vga_planar::ScrollBlockRight, before, 16, 17, 7, 12);
  for (int r = 17; r < 29; ++r)
    for (int x = 128; x < 136; ++x) expected.At(x, r) = 0;
  EXPECT_EQ(testing_support::FirstDifference(testing_support::PageZero(Vga()), expected), "");
}

TEST_F(VgaPlanarTest, ShiftBlockRightCarriesAPixelIntoTheNextByte) {
  // Pixel 47 is the lowest bit of byte column 5, so the shift has to hand it to the highest bit of
  // column 6.
  Vga().SetPixel(8 * 5 + 7, 9, 5);
  vga_planar::ShiftBlockRight(8 * 5, 9, 2, 1);
  // Comparing the whole set also shows that the old place was cleared and that the bits of colour
  // 5 arrived at the same pixel.
  EXPECT_EQ(SetPixels(), (std::set<std::pair<int, int>>{{8 * 5 + 8, 9}}));
  EXPECT_EQ(Vga().GetPixel(8 * 5 + 8, 9), 5);
}

}  // namespace
