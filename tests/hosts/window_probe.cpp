// A test-only program for the front ends: it echoes the codes of the keys it reads onto the
// screen, and some keys make it do what the real programs do to a host:
//   g  switch to the CGA 640 x 200 screen and draw a figure      v  the same on the VGA screen
//   t  back to the text screen       d  divide by zero (runtime error 200)
//   b  draw a line with no graphics driver loaded (the graphics library stops the program)
//   r  poll the retrace, counting frames until a key is pressed
//   p  pace an animation frame by frame until a key is pressed
//   q  end with exit code 0          x  end with exit code 7
// Every other key's codes are written as numbers ("0 72" for Up; the second code of an extended
// key is never a command).
#include <cstdint>

#include "hosts/core/entry.h"
#include "pc/machine.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/ports.h"
#include "platform/real.h"
#include "platform/runtime.h"

namespace {

void DrawCgaFigure(pc::CgaScreen& cga) {
  for (int x = 0; x < pc::CgaScreen::kWidth; ++x) {
    cga.Set(x, 0, 1);
    cga.Set(x, pc::CgaScreen::kHeight - 1, 1);
    cga.Set(x, x * (pc::CgaScreen::kHeight - 1) / (pc::CgaScreen::kWidth - 1), 1);
  }
  for (int y = 0; y < pc::CgaScreen::kHeight; ++y) {
    cga.Set(0, y, 1);
    cga.Set(pc::CgaScreen::kWidth - 1, y, 1);
  }
}

void DrawVgaFigure(pc::VgaAdapter& vga) {
  for (int y = 0; y < pc::VgaAdapter::kHeight; ++y) {
    for (int x = 0; x < pc::VgaAdapter::kWidth; x += 7) {
      vga.SetPixel(x, y, static_cast<std::uint8_t>((x / 40 + y / 30) & 15));
    }
  }
  vga.SetOverscan(4);
}

bool InRetrace() {
  return (ports::InByte(pc::VgaAdapter::kInputStatus1) & 8) != 0;
}

// Counts frames by polling the retrace bit of Input Status 1.
void PollRetrace() {
  long long frames = 0;
  for (;;) {
    while (!InRetrace()) {
    }
    ++frames;
    crt::GotoXY(1, 3);
    crt::Write("frames ");
    crt::Write(frames);
    while (InRetrace()) {
    }
    if (crt::KeyPressed()) break;
  }
}

void PaceFrames(pc::Machine& m) {
  long long frames = 0;
  while (!crt::KeyPressed()) {
    ++frames;
    crt::GotoXY(1, 4);
    crt::Write("paced ");
    crt::Write(frames);
    m.GetHost().Pace(m);
  }
}

int ProbeMain() {
  pc::Machine& m = platform::Pc();
  crt::TextAttr() = 0x1E;  // yellow on blue, so that colours and the cursor's colour show
  crt::ClrScr();
  crt::Write("window_probe");
  crt::WriteLn();
  for (;;) {
    const std::uint8_t key = crt::ReadKey();
    switch (key) {
      case 'q':
        return 0;
      case 'x':
        return 7;
      case 'd': {
        const sys::Real zero = crt::WhereX() - crt::WhereX();
        return static_cast<int>((sys::Real(1.0) / zero).Value());
      }
      case 'b':
        graph::Line(0, 0, 10, 10);
        break;
      case 'g':
        m.SetMode(pc::VideoMode::kCga640);
        DrawCgaFigure(m.Cga());
        break;
      case 'v':
        m.SetMode(pc::VideoMode::kVga640x480);
        DrawVgaFigure(m.Vga());
        break;
      case 't':
        m.SetMode(pc::VideoMode::kText);
        break;
      case 'r':
        PollRetrace();
        break;
      case 'p':
        PaceFrames(m);
        break;
      case 0:
        // An extended key: its second code is a scan code, never a command.
        crt::Write("0 ");
        crt::Write(static_cast<long long>(crt::ReadKey()));
        crt::Write(" ");
        break;
      default:
        crt::Write(static_cast<long long>(key));
        crt::Write(" ");
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "window_probe", &ProbeMain);
}
