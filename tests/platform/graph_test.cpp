// The graphics library: driver loading and mode switches, viewports and clipping, lines, texts,
// colours on both screens, and the fatal error without a driver.
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/font.h"
#include "platform/line_trace.h"
#include "tests/support/test_host.h"

namespace {

using testing_support::AttachedMachine;
using testing_support::ExpectTermination;
using Pixel = std::pair<std::int64_t, std::int64_t>;  // x, y on the screen
using PixelSet = std::set<Pixel>;

// Every pixel of the displayed graphics screen whose colour is not 0.
PixelSet LitPixels(const pc::Machine& m) {
  PixelSet lit;
  if (m.Mode() == pc::VideoMode::kCga640) {
    for (int y = 0; y < pc::CgaScreen::kHeight; ++y)
      for (int x = 0; x < pc::CgaScreen::kWidth; ++x)
        if (m.Cga().Get(x, y)) lit.insert({x, y});
  } else {
    for (int y = 0; y < pc::VgaAdapter::kHeight; ++y)
      for (int x = 0; x < pc::VgaAdapter::kWidth; ++x)
        if (m.Vga().GetPixel(x, y)) lit.insert({x, y});
  }
  return lit;
}

// The pixels of the rectangle x1..x2, y1..y2.
PixelSet Rect(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  PixelSet r;
  for (std::int64_t y = y1; y <= y2; ++y)
    for (std::int64_t x = x1; x <= x2; ++x) r.insert({x, y});
  return r;
}

void Add(PixelSet& to, const PixelSet& more) {
  to.insert(more.begin(), more.end());
}

std::string Describe(const PixelSet& s) {
  std::string text;
  int n = 0;
  for (const auto& [x, y] : s) {
    if (++n > 12) return text + " ...";
    text += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  }
  return text;
}

class GraphTest : public ::testing::Test {
 protected:
  AttachedMachine pc;
  pc::Machine& m() { return *pc.machine; }

  void Init(std::int16_t driver, std::int16_t mode) {
    graph::InitGraph(driver, mode, "a:\\");
    ASSERT_EQ(graph::GraphResult(), graph::grOk);
  }
  void InitCga() { Init(graph::CGA, graph::CGAHi); }
  void InitVga() { Init(graph::VGA, graph::VGAHi); }
};

// --- Drivers and modes -------------------------------------------------------------------

TEST_F(GraphTest, InitGraphSwitchesToTheDriversClearedModeWithDefaults) {
  struct Case {
    std::int16_t driver, mode;
    pc::VideoMode video;
    int maxX, maxY, maxColour;
  };
  const Case cases[] = {{graph::CGA, graph::CGAHi, pc::VideoMode::kCga640, 639, 199, 1},
                        {graph::VGA, graph::VGAHi, pc::VideoMode::kVga640x480, 639, 479, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    // Given screens with leftovers of an earlier picture
    pc.FreshRuntime();
    m().SetMode(pc::VideoMode::kText);
    m().Cga().Set(5, 5, 1);
    m().Vga().SetPixel(5, 5, 9);
    // When the driver is loaded
    std::int16_t driver = c.driver, mode = c.mode;
    graph::InitGraph(driver, mode, " ");
    // Then the mode is on, cleared, with its geometry and the default settings
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    EXPECT_EQ(m().Mode(), c.video);
    EXPECT_TRUE(LitPixels(m()).empty());
    EXPECT_EQ(graph::GetMaxX(), c.maxX);
    EXPECT_EQ(graph::GetMaxY(), c.maxY);
    EXPECT_EQ(graph::GetMaxColor(), c.maxColour);
    EXPECT_EQ(graph::GetColor(), c.maxColour);
    EXPECT_EQ(graph::GetX(), 0);
    EXPECT_EQ(graph::GetY(), 0);
    // and the default viewport is the whole screen: the far corner is drawable
    graph::PutPixel(c.maxX, c.maxY, c.maxColour);
    EXPECT_EQ(graph::GetPixel(c.maxX, c.maxY), c.maxColour);
  }
}

TEST_F(GraphTest, DetectChoosesVga) {
  std::int16_t driver = graph::Detect, mode = 0;
  graph::InitGraph(driver, mode, "");
  EXPECT_EQ(graph::GraphResult(), graph::grOk);
  EXPECT_EQ(driver, graph::VGA);
  EXPECT_EQ(mode, graph::VGAHi);
  EXPECT_EQ(m().Mode(), pc::VideoMode::kVga640x480);
}

TEST_F(GraphTest, UnsupportedDriverOrModeLoadsNothing) {
  struct Case {
    std::int16_t driver, mode;
    int result;
  };
  const Case cases[] = {{graph::CGA, 0, graph::grInvalidMode},
                        {graph::VGA, 0, graph::grInvalidMode},
                        {graph::VGA, graph::CGAHi, graph::grInvalidMode},
                        {3, 0, graph::grInvalidDriver},
                        {-2, graph::VGAHi, graph::grInvalidDriver}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.driver) + "/" + std::to_string(c.mode));
    std::int16_t driver = c.driver, mode = c.mode;
    graph::InitGraph(driver, mode, "a:\\");
    EXPECT_EQ(graph::GraphResult(), c.result);
    EXPECT_LT(c.result, 0);
    EXPECT_EQ(driver, c.result);
    EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
    // The result is read once
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    // and drawing still finds no driver
    const sys::Termination t = ExpectTermination([] { graph::Line(0, 0, 1, 1); });
    EXPECT_EQ(t.exitCode, 1);
  }
}

TEST_F(GraphTest, RestoreCrtModeSetGraphModeAndCloseGraphSwitchTheScreen) {
  // Given the CGA driver loaded, with a pixel drawn and settings changed
  InitCga();
  graph::PutPixel(10, 10, 1);
  graph::SetViewPort(100, 100, 200, 150, graph::ClipOn);
  graph::SetColor(0);
  graph::MoveTo(7, 9);
  // When the text mode comes back, the driver stays loaded
  graph::RestoreCrtMode();
  EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
  EXPECT_EQ(graph::GetMaxX(), 639);
  EXPECT_EQ(graph::GetMaxY(), 199);
  // When graphics is entered again
  graph::SetGraphMode(graph::CGAHi);
  // Then the screen is cleared and every setting is back at its default
  EXPECT_EQ(m().Mode(), pc::VideoMode::kCga640);
  EXPECT_TRUE(LitPixels(m()).empty());
  EXPECT_EQ(graph::GetColor(), 1);
  EXPECT_EQ(graph::GetX(), 0);
  EXPECT_EQ(graph::GetY(), 0);
  graph::Line(0, 199, 639, 199);  // outside the old viewport, inside the full screen
  EXPECT_EQ(LitPixels(m()), Rect(0, 199, 639, 199));
  // When a mode the driver lacks is asked for, nothing changes
  graph::SetGraphMode(graph::VGAHi);
  EXPECT_EQ(graph::GraphResult(), graph::grInvalidMode);
  EXPECT_EQ(m().Mode(), pc::VideoMode::kCga640);
  EXPECT_EQ(LitPixels(m()).size(), 640u);
  // When the library is closed, the text mode is back and the driver is gone
  graph::CloseGraph();
  EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
  EXPECT_EQ(ExpectTermination([] { graph::GetMaxX(); }).exitCode, 1);
  // and a second CloseGraph does nothing
  graph::CloseGraph();
  EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
}

// --- The fatal error without a driver ----------------------------------------------------

TEST_F(GraphTest, EveryOperationWithoutDriverEndsTheProgramWithBgiError) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"GetMaxX", [] { graph::GetMaxX(); }},
      {"GetMaxY", [] { graph::GetMaxY(); }},
      {"GetMaxColor", [] { graph::GetMaxColor(); }},
      {"RestoreCrtMode", [] { graph::RestoreCrtMode(); }},
      {"SetGraphMode", [] { graph::SetGraphMode(graph::CGAHi); }},
      {"SetViewPort", [] { graph::SetViewPort(0, 0, 10, 10, graph::ClipOn); }},
      {"ClearViewPort", [] { graph::ClearViewPort(); }},
      {"SetColor", [] { graph::SetColor(1); }},
      {"GetColor", [] { graph::GetColor(); }},
      {"MoveTo", [] { graph::MoveTo(1, 1); }},
      {"GetX", [] { graph::GetX(); }},
      {"GetY", [] { graph::GetY(); }},
      {"Line", [] { graph::Line(0, 0, 10, 10); }},
      {"PutPixel", [] { graph::PutPixel(0, 0, 1); }},
      {"GetPixel", [] { graph::GetPixel(0, 0); }},
      {"SetTextJustify", [] { graph::SetTextJustify(graph::LeftText, graph::BottomText); }},
      {"SetTextStyle", [] { graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1); }},
      {"OutText", [] { graph::OutText("x"); }},
      {"OutTextXY", [] { graph::OutTextXY(0, 8, "x"); }}};
  // Given a library that was never initialised, and one closed after use
  const std::vector<std::pair<const char*, std::function<void()>>> histories = {
      {"never initialised", [] {}}, {"closed", [] {
                                       std::int16_t driver = graph::CGA, mode = graph::CGAHi;
                                       graph::InitGraph(driver, mode, "a:\\");
                                       graph::CloseGraph();
                                     }}};
  for (const auto& [history, prepare] : histories) {
    for (const auto& [name, operation] : operations) {
      SCOPED_TRACE(std::string(history) + ": " + name);
      pc.FreshRuntime();
      m().SetMode(pc::VideoMode::kText);
      prepare();
      // When the operation is called
      const sys::Termination t = ExpectTermination(operation);
      // Then the program ends with exit code 1 and the BGI message, screen untouched
      EXPECT_EQ(t.kind, sys::EndKind::kHalt);
      EXPECT_EQ(t.exitCode, 1);
      EXPECT_EQ(t.consoleMessage, "BGI Error: Graphics not initialized (use InitGraph)");
      EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
    }
  }
}

TEST_F(GraphTest, GraphResultAndCloseGraphNeedNoDriver) {
  EXPECT_EQ(graph::GraphResult(), graph::grOk);
  graph::CloseGraph();
  EXPECT_EQ(m().Mode(), pc::VideoMode::kText);
}

// --- Lines as the programs draw them -----------------------------------------------------

TEST_F(GraphTest, PlotFrameLinesTicksTreadsAndRisers) {
  // Given the CGA plot area as viewport
  InitCga();
  graph::SetViewPort(0, 0, 639, 180, graph::ClipOn);
  struct Case {
    std::int32_t x1, y1, x2, y2;
    PixelSet expected;
  };
  const Case cases[] = {
      {0, 120, 639, 120, Rect(0, 120, 639, 120)},      // time axis
      {99, 118, 99, 122, Rect(99, 118, 99, 122)},      // short tick
      {159, 117, 159, 123, Rect(159, 117, 159, 123)},  // medium tick
      {639, 116, 639, 124, Rect(639, 116, 639, 124)},  // end tick at the right border
      {39, 0, 39, 180, Rect(39, 0, 39, 180)},          // amplitude axis down to the bottom border
      {36, 60, 42, 60, Rect(36, 60, 42, 60)},          // main tick
      {39, 120, 39, 60, Rect(39, 60, 39, 120)},        // riser upwards
      {39, 60, 45, 60, Rect(39, 60, 45, 60)},          // tread
      {45, 60, 45, 60, Rect(45, 60, 45, 60)},          // a tread of zero width: one dot
      {600, 60, 900, 60, Rect(600, 60, 639, 60)},      // last tread cut at the right border
      {39, 120, 39, 5000, Rect(39, 120, 39, 180)},     // riser cut at the bottom border
      {39, 100, 39, -70000, Rect(39, 0, 39, 100)},     // riser cut at the top border
      {-5, 181, 700, 181, {}},                         // just below the plot area
      {640, 0, 640, 180, {}},                          // just right of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    m().Cga().Clear();
    graph::Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(LitPixels(m()), c.expected) << Describe(LitPixels(m()));
  }
}

TEST_F(GraphTest, DacRampBarsOverdrawAndClipTheirLastColumn) {
  // Given the VGA mode; when the sixteen bars are drawn 41 pixels wide
  InitVga();
  for (int colour = 0, x = 0; x != 640; ++colour, x += 40) {
    graph::SetColor(colour);
    for (int y = 100; y <= 139; ++y) graph::Line(x, y, x + 40, y);
  }
  // Then bar k covers x 40k to 40k + 39 in colour k, and nothing lies outside the band
  for (int y = 95; y <= 144; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int expected = (y >= 100 && y <= 139) ? x / 40 : 0;
      ASSERT_EQ(m().Vga().GetPixel(x, y), expected) << x << "," << y;
    }
  }
}

// --- Viewports ---------------------------------------------------------------------------

TEST_F(GraphTest, ViewportOffsetsAndClipsPixelsBordersIncluded) {
  InitCga();
  struct Case {
    bool clip;
    std::int32_t x, y;
    bool drawn;
    std::int64_t screenX, screenY;
  };
  const Case cases[] = {
      {graph::ClipOn, 0, 0, true, 100, 50},        // origin at the top-left corner
      {graph::ClipOn, 99, 49, true, 199, 99},      // bottom-right corner included
      {graph::ClipOn, 100, 0, false, 0, 0},        // one right of it
      {graph::ClipOn, 0, 50, false, 0, 0},         // one below it
      {graph::ClipOn, -1, 0, false, 0, 0},         // one left of it
      {graph::ClipOn, 0, -1, false, 0, 0},         // one above it
      {graph::ClipOff, 100, 0, true, 200, 50},     // without clipping: the screen
      {graph::ClipOff, -100, -50, true, 0, 0},     // the screen's corner
      {graph::ClipOff, -101, 0, false, 0, 0},      // off the screen
      {graph::ClipOff, 539, 149, true, 639, 199},  // the screen's far corner
      {graph::ClipOff, 540, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.clip ? " clip" : ""));
    m().Cga().Clear();
    // Given the viewport 100,50 to 199,99
    graph::SetViewPort(100, 50, 199, 99, c.clip);
    // When a pixel is set
    graph::PutPixel(c.x, c.y, 1);
    // Then it lands offset by the viewport's corner, or nowhere
    const PixelSet expected = c.drawn ? PixelSet{{c.screenX, c.screenY}} : PixelSet{};
    EXPECT_EQ(LitPixels(m()), expected);
    // and GetPixel reads through the same offset, unclipped
    if (c.drawn) {
      EXPECT_EQ(graph::GetPixel(c.x, c.y), 1);
    }
  }
}

TEST_F(GraphTest, LinesInAViewportAreOffsetAndCutAtItsBorders) {
  InitCga();
  graph::SetViewPort(100, 50, 199, 99, graph::ClipOn);
  graph::Line(-10, 10, 500, 10);
  graph::Line(20, -1000, 20, 1000);
  graph::Line(99, 49, 99, 49);
  PixelSet expected = Rect(100, 60, 199, 60);
  Add(expected, Rect(120, 50, 120, 99));
  Add(expected, {{199, 99}});
  EXPECT_EQ(LitPixels(m()), expected);
}

TEST_F(GraphTest, SetViewPortRefusesRectanglesOffTheScreenOrInverted) {
  InitCga();
  graph::SetViewPort(10, 10, 20, 20, graph::ClipOn);
  graph::MoveTo(3, 4);
  const std::int32_t bad[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10},
                                 {0, 0, 10, 200}, {11, 0, 10, 10}, {0, 11, 10, 10}};
  for (const auto& r : bad) {
    graph::SetViewPort(r[0], r[1], r[2], r[3], graph::ClipOn);
    EXPECT_EQ(graph::GraphResult(), graph::grError);
  }
  // The old viewport and position stay
  EXPECT_EQ(graph::GetX(), 3);
  graph::PutPixel(0, 0, 1);
  graph::PutPixel(11, 0, 1);
  EXPECT_EQ(LitPixels(m()), (PixelSet{{10, 10}}));
}

TEST_F(GraphTest, ClearViewPortClearsOnlyTheViewportAndHomesThePosition) {
  // Given a screen full of colour 3 on the VGA
  InitVga();
  graph::SetColor(3);
  for (int y = 0; y <= 479; ++y) graph::Line(0, y, 639, y);
  // and the busy field's viewport with the position elsewhere
  graph::SetViewPort(560, 191, 639, 199, graph::ClipOn);
  graph::MoveTo(5, 6);
  // When the viewport is cleared
  graph::ClearViewPort();
  // Then exactly its pixels are 0 and the position is 0, 0
  for (int y = 0; y <= 479; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 560 && y >= 191 && y <= 199;
      ASSERT_EQ(m().Vga().GetPixel(x, y), inside ? 0 : 3) << x << "," << y;
    }
  }
  EXPECT_EQ(graph::GetX(), 0);
  EXPECT_EQ(graph::GetY(), 0);
}

PixelSet Inside(const PixelSet& s, const graph::internal::ClipBox& b) {
  PixelSet r;
  for (const Pixel& p : s)
    if (p.first >= b.x1 && p.first <= b.x2 && p.second >= b.y1 && p.second <= b.y2) r.insert(p);
  return r;
}

// --- Exact clipping ----------------------------------------------------------------------

struct LineCase {
  std::int64_t x1, y1, x2, y2;
};

std::string Name(const LineCase& c) {
  return std::to_string(c.x1) + "," + std::to_string(c.y1) + " -> " + std::to_string(c.x2) + "," +
         std::to_string(c.y2);
}

// The pixels that the documented rule gives the line inside `box`, found by testing every
// pixel of the box against the rule's definition: along the major axis each coordinate from
// the start (the end point with the smaller major coordinate) to the end gets the pixel whose
// minor coordinate lies within half a pixel of the ideal line, an exact half going towards the
// end point. In exact integer arithmetic: with u = p - p0 and the signed minor offset
// e = (q - q0) * dp - u * (q1 - q0), the pixel is set when -dp < 2e <= dp for a rising minor
// coordinate and -dp <= 2e < dp for a falling one.
PixelSet RuleReference(LineCase c, const graph::internal::ClipBox& box) {
  __extension__ typedef __int128 Wide;
  const bool xMajor =
      (c.x2 > c.x1 ? c.x2 - c.x1 : c.x1 - c.x2) >= (c.y2 > c.y1 ? c.y2 - c.y1 : c.y1 - c.y2);
  std::int64_t p0 = xMajor ? c.x1 : c.y1, q0 = xMajor ? c.y1 : c.x1;
  std::int64_t p1 = xMajor ? c.x2 : c.y2, q1 = xMajor ? c.y2 : c.x2;
  if (p1 < p0) {
    std::swap(p0, p1);
    std::swap(q0, q1);
  }
  const std::int64_t dp = p1 - p0;
  const std::int64_t pLo = xMajor ? box.x1 : box.y1, pHi = xMajor ? box.x2 : box.y2;
  const std::int64_t qLo = xMajor ? box.y1 : box.x1, qHi = xMajor ? box.y2 : box.x2;
  PixelSet pixels;
  for (std::int64_t p = std::max(pLo, p0); p <= std::min(pHi, p1); ++p) {
    for (std::int64_t q = qLo; q <= qHi; ++q) {
      bool on;
      if (dp == 0) {
        on = q == q0;
      } else {
        const Wide e = Wide{q - q0} * dp - Wide{p - p0} * (q1 - q0);
        on = q1 >= q0 ? (-Wide{dp} < 2 * e && 2 * e <= dp) : (-Wide{dp} <= 2 * e && 2 * e < dp);
      }
      if (on) pixels.insert(xMajor ? Pixel{p, q} : Pixel{q, p});
    }
  }
  return pixels;
}

// The whole line traced without any clipping (on an unbounded canvas), then cut to `box`.
PixelSet CanvasReference(LineCase c, const graph::internal::ClipBox& box) {
  const graph::internal::ClipBox everything = {-(1LL << 40), -(1LL << 40), 1LL << 40, 1LL << 40};
  PixelSet pixels;
  graph::internal::TraceLine(c.x1, c.y1, c.x2, c.y2, everything,
                             [&](std::int64_t x, std::int64_t y) {
                               if (x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2)
                                 pixels.insert({x, y});
                             });
  return pixels;
}

constexpr std::int64_t k30 = 1LL << 30;
constexpr std::int64_t kMin = INT32_MIN, kMax = INT32_MAX;

// Lines crossing, touching or missing the viewport 100,50 to 399,249 of the VGA screen, in
// viewport-relative coordinates, with end points near and (for the far table) very far away.
const LineCase kNearLines[] = {
    {-50, -30, 350, 230},   {350, 230, -50, -30},   {-7, 100, 310, 103},       {150, -20, 152, 230},
    {-100, 199, 299, -100}, {0, 0, 299, 199},       {299, 0, 0, 199},          {-1, -1, 300, 200},
    {-3000, 17, 4000, 181}, {17, -3000, 181, 4000}, {-500, 500, 500, -500},    {-2, 3, 9, -1},
    {290, 190, 320, 240},   {-40, 40, 40, -40},     {-41, 40, 40, -41},        {0, -10, 299, 290},
    {10, -1, 12, 0},        {-1, 10, 0, 12},        {310, 150, 298, 144},      {150, 201, 148, 199},
    {-10, 120, 320, 119},   {299, 50, 310, 60},     {-1000, -999, 1000, 1001}, {5, 250, 60, -40},
};
const LineCase kFarLines[] = {
    {-k30, 100, k30, 101},
    {-k30, -k30 / 3, k30, k30 / 3},
    {0, 0, k30, k30 * 3 / 4},
    {k30, k30, -k30, -k30 + 7},
    {150, -k30, 151, k30},
    {-k30 * 2 / 3, k30, k30 / 5, -k30},
    {kMin, kMin, kMax, kMax},
    {kMax, kMin, kMin, kMax},
    {kMin, 100, kMax, 100},
    {kMin, 0, kMax, 199},
    {100, kMin, 101, kMax},
    {kMin, kMin + 1, kMax, kMax - 3},
    {kMin, 120, 299, 0},
    {kMax, 60, 0, 60},
    {kMin, kMax, 150, 100},
    {-k30, 50, 150, 100},
    {-k30, -k30 / 2 - 1, k30, k30 / 2 - 1},     // an exact half on the first visible row
    {-k30, 200 + k30 / 2, k30, 200 - k30 / 2},  // the same, falling into the bottom row
    {-k30 / 2 - 1, -k30, k30 / 2 - 1, k30},     // and in a column
    {kMax - 1, kMin + 1, -3, 7},
    {kMin, -10, kMax, 5},
};

class GraphClipTest : public GraphTest {
 protected:
  static constexpr graph::internal::ClipBox kBox = {100, 50, 399, 249};
  void SetUp() override {
    InitVga();
    graph::SetViewPort(100, 50, 399, 249, graph::ClipOn);
  }
  void TearDown() override {
    // Nothing any line of the test drew lies outside the viewport.
    EXPECT_EQ(Inside(LitPixels(m()), kBox), LitPixels(m()));
  }
  // Draws the line alone and returns the lit pixels of the viewport and a margin around it.
  PixelSet Draw(const LineCase& c) {
    constexpr int kMargin = 3;
    const int x1 = int(kBox.x1) - kMargin, x2 = int(kBox.x2) + kMargin;
    const int y1 = int(kBox.y1) - kMargin, y2 = int(kBox.y2) + kMargin;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) m().Vga().SetPixel(x, y, 0);
    graph::Line(static_cast<std::int32_t>(c.x1), static_cast<std::int32_t>(c.y1),
                static_cast<std::int32_t>(c.x2), static_cast<std::int32_t>(c.y2));
    PixelSet lit;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (m().Vga().GetPixel(x, y)) lit.insert({x, y});
    return lit;
  }
  static LineCase OnScreen(const LineCase& c) {
    return {c.x1 + kBox.x1, c.y1 + kBox.y1, c.x2 + kBox.x1, c.y2 + kBox.y1};
  }
};

TEST_F(GraphClipTest, ClippedLinesDrawExactlyTheUnclippedLinesPixelsInsideTheViewport) {
  for (const LineCase& c : kNearLines) {
    SCOPED_TRACE(Name(c));
    // When the line is drawn clipped
    const PixelSet drawn = Draw(c);
    // Then it equals the unclipped line on a big canvas, cut to the viewport
    EXPECT_EQ(drawn, CanvasReference(OnScreen(c), kBox)) << Describe(drawn);
    // and the rule's definition, pixel by pixel
    EXPECT_EQ(drawn, RuleReference(OnScreen(c), kBox));
  }
}

TEST_F(GraphClipTest, ManyLinesAroundTheViewportClipExactly) {
  // Lines from a fixed pseudo-random sequence, end points up to a few hundred pixels around
  std::uint32_t seed = 12345;
  auto next = [&seed](std::int64_t lo, std::int64_t hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<std::int64_t>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  for (int i = 0; i < 150; ++i) {
    const LineCase c = {next(-400, 700), next(-300, 500), next(-400, 700), next(-300, 500)};
    SCOPED_TRACE(Name(c));
    EXPECT_EQ(Draw(c), CanvasReference(OnScreen(c), kBox));
  }
}

TEST_F(GraphClipTest, FarEndPointsClipExactly) {
  for (const LineCase& c : kFarLines) {
    SCOPED_TRACE(Name(c));
    const PixelSet drawn = Draw(c);
    EXPECT_EQ(drawn, RuleReference(OnScreen(c), kBox)) << Describe(drawn);
  }
}

TEST_F(GraphClipTest, DirectionDoesNotMatterAndVisibleEndPointsAreDrawn) {
  std::vector<LineCase> all(std::begin(kNearLines), std::end(kNearLines));
  all.insert(all.end(), std::begin(kFarLines), std::end(kFarLines));
  for (const LineCase& c : all) {
    SCOPED_TRACE(Name(c));
    const PixelSet forward = Draw(c);
    const PixelSet backward = Draw({c.x2, c.y2, c.x1, c.y1});
    EXPECT_EQ(forward, backward);
    for (const Pixel& end : {Pixel{c.x1, c.y1}, Pixel{c.x2, c.y2}}) {
      const Pixel onScreen = {end.first + kBox.x1, end.second + kBox.y1};
      const bool visible = onScreen.first >= kBox.x1 && onScreen.first <= kBox.x2 &&
                           onScreen.second >= kBox.y1 && onScreen.second <= kBox.y2;
      if (visible) {
        EXPECT_EQ(forward.count(onScreen), 1u);
      }
    }
  }
}

TEST_F(GraphClipTest, AlongTheMajorAxisEveryVisibleCoordinateHasOnePixel) {
  // A line whose ideal path crosses the whole viewport hits each of its columns once.
  const PixelSet drawn = Draw({-k30, -k30 / 7, k30, k30 / 7 + 100});
  std::set<std::int64_t> columns;
  for (const auto& [x, y] : drawn) columns.insert(x);
  EXPECT_EQ(columns.size(), 300u);
  EXPECT_EQ(drawn.size(), 300u);
}

TEST(GraphTraceLine, ExactHalvesGoTowardsTheEndPoint) {
  // From (0,0) to (2,1) the middle column lies at y 0.5: it goes to row 1, towards the end.
  // From (0,1) to (2,0) the same half goes to row 0, again towards the end point.
  struct Case {
    LineCase line;
    PixelSet pixels;
  };
  const Case cases[] = {{{0, 0, 2, 1}, {{0, 0}, {1, 1}, {2, 1}}},
                        {{2, 1, 0, 0}, {{0, 0}, {1, 1}, {2, 1}}},
                        {{0, 1, 2, 0}, {{0, 1}, {1, 0}, {2, 0}}},
                        {{0, 0, 1, 2}, {{0, 0}, {1, 1}, {1, 2}}},
                        {{1, 0, 0, 2}, {{1, 0}, {0, 1}, {0, 2}}},
                        {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                        {{0, 0, 4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.line));
    EXPECT_EQ(CanvasReference(c.line, {-10, -10, 10, 10}), c.pixels);
  }
}

// --- Texts -------------------------------------------------------------------------------

// The set pixels of `text` in the 8 x 8 font with its top-left pixel at (left, top).
PixelSet Glyphs(std::int64_t left, std::int64_t top, const std::string& text) {
  PixelSet pixels;
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (pc::kFont8x8[static_cast<unsigned char>(text[i])][row] & (0x80 >> column))
          pixels.insert({left + 8 * static_cast<std::int64_t>(i) + column, top + row});
  return pixels;
}

class GraphTextTest : public GraphTest {
 protected:
  void SetUp() override {
    InitCga();
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
  }
};

TEST_F(GraphTextTest, BottomLeftJustifiedTextEndsOnTheGivenRow) {
  struct Case {
    std::int32_t x, y;
    std::string text;
  };
  const Case cases[] = {
      {23, 8, "y"}, {615 - 8 * 4, 135, "t=5.00s"}, {2, 64, "0.25"}, {0, 199, "Ag_|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m().Cga().Clear();
    graph::OutTextXY(c.x, c.y, c.text);
    EXPECT_EQ(LitPixels(m()), Glyphs(c.x, c.y - 7, c.text));
  }
  // The time label's right edge lies at the end tick: "t=5.00s" spans x 583 to 638 + 1
  EXPECT_EQ(615 - 8 * 4 + 8 * 7, 639);
}

TEST_F(GraphTextTest, OutTextAdvancesThePositionAndOutTextXYKeepsIt) {
  // Given the status line viewport and the position 8, 8
  graph::SetViewPort(0, 191, 639, 199, graph::ClipOn);
  graph::MoveTo(8, 8);
  // When the two status texts are written one after the other
  const std::string first = "Cursor  <-:t+  ->:t-  ^:y+  v:y- ";
  const std::string second = "   F1..F10:Parameter    e,E:ENDE    Eingabe:";
  graph::OutText(first);
  EXPECT_EQ(graph::GetX(), 272);
  EXPECT_EQ(graph::GetY(), 8);
  graph::OutText(second);
  EXPECT_EQ(graph::GetX(), 624);
  // Then they stand side by side with their bottom on the last screen row
  EXPECT_EQ(LitPixels(m()), Glyphs(8, 192, first + second));
  // When a text is drawn at a given point, the position stays
  graph::OutTextXY(0, 8, "X");
  EXPECT_EQ(graph::GetX(), 624);
  EXPECT_EQ(graph::GetY(), 8);
}

TEST_F(GraphTextTest, TopJustificationPutsTheFirstRowOnTheGivenRow) {
  graph::SetTextJustify(graph::LeftText, graph::TopText);
  graph::OutTextXY(40, 30, "Hi");
  EXPECT_EQ(LitPixels(m()), Glyphs(40, 30, "Hi"));
}

TEST_F(GraphTextTest, OtherJustificationsMoveTheText) {
  struct Case {
    int horizontal, vertical;
    std::int64_t left, top;  // for "abc" (24 x 8) at 100, 50
  };
  const Case cases[] = {{graph::CenterText, graph::BottomText, 88, 43},
                        {graph::RightText, graph::TopText, 76, 50},
                        {graph::LeftText, graph::CenterText, 100, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + "/" + std::to_string(c.vertical));
    m().Cga().Clear();
    graph::SetTextJustify(c.horizontal, c.vertical);
    graph::MoveTo(100, 50);
    graph::OutText("abc");
    EXPECT_EQ(LitPixels(m()), Glyphs(c.left, c.top, "abc"));
    // only left-justified text moves the position
    EXPECT_EQ(graph::GetX(), c.horizontal == graph::LeftText ? 124 : 100);
  }
}

TEST_F(GraphTextTest, OnlyTheGlyphsSetPixelsAreDrawnInTheDrawingColour) {
  // Given a VGA screen filled with colour 5
  InitVga();
  graph::SetTextJustify(graph::LeftText, graph::BottomText);
  graph::SetColor(5);
  for (int y = 0; y < 40; ++y) graph::Line(0, y, 100, y);
  // When a text is drawn in colour 12
  graph::SetColor(12);
  graph::OutTextXY(10, 20, "B#");
  // Then its set pixels have colour 12 and every other pixel kept its colour
  const PixelSet glyphs = Glyphs(10, 13, "B#");
  ASSERT_FALSE(glyphs.empty());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x <= 100; ++x)
      ASSERT_EQ(m().Vga().GetPixel(x, y), glyphs.count({x, y}) ? 12 : 5) << x << "," << y;
}

TEST_F(GraphTextTest, TextIsClippedPixelByPixel) {
  struct Case {
    std::int32_t x, y;
  };
  // Viewport 100,50 to 139,59; texts overlapping each border
  const Case cases[] = {{-4, 5}, {30, 9}, {5, 3}, {10, 13}, {-20, 9}, {39, 9}};
  const graph::internal::ClipBox box = {100, 50, 139, 59};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    m().Cga().Clear();
    graph::SetViewPort(100, 50, 139, 59, graph::ClipOn);
    graph::OutTextXY(c.x, c.y, "MWM");
    EXPECT_EQ(LitPixels(m()), Inside(Glyphs(100 + c.x, 50 + c.y - 7, "MWM"), box));
  }
}

TEST_F(GraphTextTest, SizeScalesEveryGlyphPixel) {
  graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 2);
  graph::SetTextJustify(graph::LeftText, graph::TopText);
  graph::OutText("T");
  PixelSet expected;
  for (const auto& [x, y] : Glyphs(0, 0, "T"))
    Add(expected, Rect(2 * x, 2 * y, 2 * x + 1, 2 * y + 1));
  EXPECT_EQ(LitPixels(m()), expected);
  EXPECT_EQ(graph::GetX(), 16);
}

TEST_F(GraphTextTest, UnsupportedTextSettingsAreRefused) {
  graph::SetTextStyle(1, graph::HorizDir, 1);
  EXPECT_EQ(graph::GraphResult(), graph::grError);
  graph::SetTextStyle(graph::DefaultFont, 1, 1);
  EXPECT_EQ(graph::GraphResult(), graph::grError);
  graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
  EXPECT_EQ(graph::GraphResult(), graph::grError);
  graph::SetTextJustify(3, graph::BottomText);
  EXPECT_EQ(graph::GraphResult(), graph::grError);
  // the settings before stay: left, bottom, size 1
  graph::OutTextXY(0, 7, "E");
  EXPECT_EQ(LitPixels(m()), Glyphs(0, 0, "E"));
}

// --- Colours -----------------------------------------------------------------------------

TEST_F(GraphTest, CgaDrawsTheLowBitOfTheColour) {
  InitCga();
  for (int colour : {0, 1, 2, 3, 14, 15}) {
    SCOPED_TRACE(colour);
    graph::SetColor(colour);
    EXPECT_EQ(graph::GetColor(), colour);
    graph::Line(0, 0, 7, 0);
    EXPECT_EQ(m().Cga().Row(0)[0], (colour & 1) ? 0xFF : 0x00);
    graph::PutPixel(9, 1, colour);
    EXPECT_EQ(graph::GetPixel(9, 1), colour & 1);
  }
}

TEST_F(GraphTest, VgaDrawsTheColourIndexIntoThePlanes) {
  InitVga();
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    // When row `colour` is drawn from x 8 to 15
    graph::SetColor(colour);
    graph::Line(8, colour, 15, colour);
    // Then the planes hold the colour's index there, and nothing beside it
    for (int x = 7; x <= 16; ++x) {
      EXPECT_EQ(m().Vga().GetPixel(x, colour), (x >= 8 && x <= 15) ? colour : 0) << x;
    }
    EXPECT_EQ(graph::GetPixel(12, colour), colour);
  }
  // Colours above 15 keep their low four bits
  graph::PutPixel(0, 20, 0x1A);
  EXPECT_EQ(m().Vga().GetPixel(0, 20), 0x0A);
}

// --- The text it drew, for front ends that show characters ----------------------------------

std::vector<graph::DrawnChar> Chars(std::int32_t x, std::int32_t y, const std::string& text) {
  std::vector<graph::DrawnChar> chars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    chars.push_back({x + 8 * static_cast<std::int32_t>(i), y, static_cast<std::uint8_t>(text[i])});
  }
  return chars;
}

TEST_F(GraphTest, TextDrawnWholeIsRecordedAtItsScreenPlace) {
  InitCga();
  // Given a viewport, bottom-left justified text as the simulators' status line draws it.
  graph::SetViewPort(0, 191, 639, 199, true);
  graph::SetTextJustify(graph::LeftText, graph::BottomText);
  graph::MoveTo(8, 8);
  graph::OutText("Cursor");
  graph::OutText(" e");
  graph::OutTextXY(600, 8, "ab");
  auto expected = Chars(8, 192, "Cursor e");
  const auto ab = Chars(600, 192, "ab");
  expected.insert(expected.end(), ab.begin(), ab.end());
  EXPECT_EQ(graph::DrawnText(), expected);
  // When text is drawn again at the same place, it takes the old text's place.
  graph::OutTextXY(8, 8, "Xu");
  expected[0].code = 'X';
  expected[1].code = 'u';
  auto now = graph::DrawnText();
  std::sort(now.begin(), now.end(), [](auto& a, auto& b) { return a.x < b.x; });
  EXPECT_EQ(now, expected);
}

TEST_F(GraphTest, RecordedTextIsForgottenWhereItsPixelsGo) {
  InitCga();
  graph::OutTextXY(0, 0, "abc");
  graph::OutTextXY(0, 100, "def");
  // A cleared viewport forgets the text inside it (and only that).
  graph::SetViewPort(0, 96, 639, 120, true);
  graph::ClearViewPort();
  EXPECT_EQ(graph::DrawnText(), Chars(0, 0, "abc"));
  // Text cut by the viewport is not recorded, and forgets what it covers; text wholly outside
  // draws nothing and leaves what is there.
  graph::SetViewPort(0, 0, 11, 199, true);
  graph::OutTextXY(0, 0, "xyz");
  EXPECT_EQ(graph::DrawnText(), (std::vector<graph::DrawnChar>{{16, 0, 'c'}, {0, 0, 'x'}}));
  // Larger text is no character of the 8 x 8 font.
  graph::SetViewPort(0, 0, 639, 199, true);
  graph::SetTextStyle(0, 0, 2);
  graph::OutTextXY(0, 0, "q");
  EXPECT_EQ(graph::DrawnText(), Chars(16, 0, "c"));
  graph::SetTextStyle(0, 0, 1);
  graph::ClearViewPort();
  EXPECT_TRUE(graph::DrawnText().empty());
  // A mode switch forgets everything.
  graph::OutTextXY(0, 50, "k");
  ASSERT_EQ(graph::DrawnText().size(), 1u);
  graph::RestoreCrtMode();
  EXPECT_TRUE(graph::DrawnText().empty());
  graph::SetGraphMode(graph::CGAHi);
  graph::OutTextXY(0, 50, "k");
  graph::CloseGraph();
  EXPECT_TRUE(graph::DrawnText().empty());
}

TEST_F(GraphTest, RecordedTextStaysBounded) {
  InitVga();
  for (int i = 0; i < 6000; ++i) {
    graph::OutTextXY((i * 3) % 632, (i * 7) % 472, "a");
  }
  EXPECT_LE(graph::DrawnText().size(), 4096u);
}

}  // namespace
