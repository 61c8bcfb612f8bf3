// A test-only program for the terminal front end, driven under a real terminal. It writes
// "Probe: " and waits; the first key chooses what it does:
//   k  show every key read on a line of its own ("0 59" for an extended key) until "q"
//   c  show a word in yellow on blue, then wait for a key
//   p  two pages of text, each until a key
//   d  divide by zero (runtime error 200) on the text screen
//   g  the CGA graphics screen: a frame around it, a curve and a status line; then per key:
//      l  draw a one-pixel horizontal line across the middle (y = 100)
//      d  divide by zero on the graphics screen
//      e  end in graphics mode
//      q  back to the text screen, "Ende", end
//   a  animate, paced by the retrace and the frame clock, until a key
//   v  the VGA screen through the graphics library: a yellow frame, a red vertical line down
//      the middle, a light blue diagonal; ends in graphics mode at a key
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hosts/core/entry.h"
#include "pc/font.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/ports.h"
#include "platform/real.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace {

void Plot(int x, int y) {
  pc::Machine& m = platform::Pc();
  if (x >= 0 && x < pc::CgaScreen::kWidth && y >= 0 && y < pc::CgaScreen::kHeight) {
    m.Cga().Set(x, y, 1);
  }
}

void DrawLine(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1);
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void DrawText(int x, int y, const std::string& text) {
  for (const char c : text) {
    for (int gy = 0; gy < 8; ++gy) {
      const std::uint8_t bits = pc::kFont8x8[static_cast<std::uint8_t>(c)][gy];
      for (int gx = 0; gx < 8; ++gx) {
        if (bits & (0x80 >> gx)) Plot(x + gx, y + gy);
      }
    }
    x += 8;
  }
}

int DivideByZero() {
  const sys::Real zero = crt::WhereX() - crt::WhereX();  // 0, known only at run time
  return static_cast<int>((sys::Real(1.0) / zero).Value());
}

int Graphics() {
  pc::Machine& m = platform::Pc();
  m.SetMode(pc::VideoMode::kCga640);
  DrawLine(0, 0, 639, 0);
  DrawLine(639, 0, 639, 199);
  DrawLine(639, 199, 0, 199);
  DrawLine(0, 199, 0, 0);
  // A staircase curve rising from the lower left, like a step response.
  int y = 170;
  for (int x = 20; x < 600; x += 20) {
    const int next = y - (y - 60) / 4 - 1;
    DrawLine(x, y, x + 20, y);
    DrawLine(x + 20, y, x + 20, next);
    y = next;
  }
  DrawText(8, 188, "Eingabe:");
  for (;;) {
    switch (crt::ReadKey()) {
      case 'l':
        DrawLine(0, 100, 639, 100);
        break;
      case 'd':
        return DivideByZero();
      case 'e':
        return 0;
      case 'q':
        m.SetMode(pc::VideoMode::kText);
        crt::Write("Ende");
        crt::WriteLn();
        return 0;
      default:
        break;
    }
  }
}

int Vga() {
  std::int16_t driver = graph::VGA, mode = graph::VGAHi;
  graph::InitGraph(driver, mode, " ");
  graph::SetColor(14);  // yellow frame
  graph::Line(0, 0, 639, 0);
  graph::Line(639, 0, 639, 479);
  graph::Line(639, 479, 0, 479);
  graph::Line(0, 479, 0, 0);
  graph::SetColor(4);  // a red vertical line down the middle
  graph::Line(320, 10, 320, 469);
  graph::SetColor(9);  // a light blue diagonal in the left half
  graph::Line(10, 10, 300, 469);
  crt::ReadKey();
  return 0;
}

int Animate() {
  pc::Machine& m = platform::Pc();
  long long frames = 0;
  while (!crt::KeyPressed()) {
    // Wait for the start of the next retrace by polling Input Status 1, then pace.
    while (ports::InByte(pc::VgaAdapter::kInputStatus1) & 8) {
    }
    while (!(ports::InByte(pc::VgaAdapter::kInputStatus1) & 8)) {
    }
    m.GetHost().Pace(m);
    ++frames;
    crt::GotoXY(1, 3);
    crt::Write("frames=");
    crt::Write(frames);
  }
  crt::ReadKey();
  crt::WriteLn();
  return 0;
}

int ProbeMain() {
  crt::ClrScr();
  crt::TextAttr() = 15;
  crt::Write("Probe: ");
  switch (crt::ReadKey()) {
    case 'k':
      crt::WriteLn();
      for (;;) {
        const std::uint8_t key = crt::ReadKey();
        if (key == 'q') return 0;
        crt::Write(static_cast<long long>(key));
        if (key == 0) {
          crt::Write(" ");
          crt::Write(static_cast<long long>(crt::ReadKey()));
        }
        crt::WriteLn();
      }
    case 'c':
      crt::TextAttr() = 0x1E;
      crt::Write("Farbe");
      crt::TextAttr() = 15;
      crt::ReadKey();
      return 0;
    case 'p':
      crt::ClrScr();
      crt::WriteLn("Seite 1: erste Zeile");
      crt::WriteLn("Seite 1: zweite Zeile");
      crt::ReadKey();
      crt::ClrScr();
      crt::WriteLn("Seite 2: erste Zeile");
      crt::WriteLn("Seite 2: zweite Zeile");
      crt::Write("Seite 2: Taste");
      crt::ReadKey();
      return 0;
    case 'd':
      return DivideByZero();
    case 'g':
      return Graphics();
    case 'a':
      return Animate();
    case 'v':
      return Vga();
    default:
      return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "terminal_probe", &ProbeMain);
}
