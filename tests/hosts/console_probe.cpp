// A test-only program that exercises the console, line input and runtime errors through the
// host, so that tests can drive it as a real process. The first key chooses what it does:
//   n  read a number and show it, then wait for a key
//   d  divide by zero
//   k  echo the codes of the keys read until "q"
//   p  poll for a key, counting the polls, then show the count
#include "hosts/core/entry.h"
#include "platform/crt.h"
#include "platform/real.h"

namespace {

int ProbeMain() {
  crt::ClrScr();
  crt::TextAttr() = 15;
  crt::Write("Probe: ");
  switch (crt::ReadKey()) {
    case 'n': {
      crt::GotoXY(5, 3);
      crt::Write("Zahl : ");
      const sys::Real value = crt::ReadReal();
      crt::Write("value=" + sys::FormatFixed(value.Value(), 0, 6));
      crt::WriteLn();
      crt::ReadKey();
      return 0;
    }
    case 'd': {
      const sys::Real zero = crt::WhereX() - 8;  // 0, known only at run time
      crt::WriteLn();
      return static_cast<int>((sys::Real(1.0) / zero).Value());
    }
    case 'k':
      for (;;) {
        const std::uint8_t key = crt::ReadKey();
        if (key == 'q') return 0;
        crt::Write(static_cast<long long>(key));
        crt::Write(" ");
      }
    case 'p': {
      long long polls = 1;
      while (!crt::KeyPressed()) ++polls;
      crt::Write("polls=");
      crt::Write(polls);
      return 0;
    }
    default:
      return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "console_probe", &ProbeMain);
}
