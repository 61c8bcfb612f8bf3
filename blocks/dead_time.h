// The dead-time line: a shift register of up to 100 samples that returns its input of n
// samples before, n being the dead time Tt over the sampling time T, rounded.
#pragma once

#include <array>
#include <cstddef>

#include "workbench/run_params.h"

// The longest delay the line holds, in samples.
inline constexpr int DeadTimeCapacity = 100;

// The line's storage, numbered 1 to 100: Buf[1] leaves the line next, Buf[n] is the newest.
struct DeadTimeBuffer {
  std::array<Real, DeadTimeCapacity> entries{};
  Real& operator[](int i) { return entries[static_cast<std::size_t>(i - 1)]; }
  const Real& operator[](int i) const { return entries[static_cast<std::size_t>(i - 1)]; }
  void Clear() { entries.fill(Real(0.0)); }
};

struct DeadTimeLineRecord {
  Real Tt;             // dead time in seconds
  DeadTimeBuffer Buf;  // the inputs in flight
};

// The program's one dead-time line.
extern DeadTimeLineRecord DeadTimeLine;

// The number of samples the line delays by: Round(Tt / T), capped at DeadTimeCapacity; 0 when
// that is 0 or less (no delay). T = 0 ends the program with runtime error 200, a quotient that
// rounds to 2^31 or more with runtime error 207.
int DeadTimeSamples();

// One sample with input x. With n = DeadTimeSamples() = 0, returns x and leaves Buf as it is.
// Otherwise returns Buf[1], moves Buf[2..n] down one place, stores x in Buf[n]; the entries
// above n are neither read nor written.
Real DeadTimeStep(Real x);
