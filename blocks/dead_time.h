// The dead-time line: a shift register of up to 100 samples that returns its input of n
// samples before, n being the dead time Tt over the sampling time T, rounded.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/real_run.h"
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

// n := DeadTimeSamples() for a per-run loop; false where DeadTimeSamples would end the program.
[[nodiscard]] inline bool DeadTimeDelay(int& n) {
  double quotient = 0.0;
  if (!sys::CheckedQuotient(DeadTimeLine.Tt.Value(), RunParams.SampleTime.Value(), quotient)) {
    return false;
  }
  const double rounded = std::round(quotient);  // halves away from zero, as sys::Round
  if (!(std::fabs(rounded) < 2147483648.0)) return false;
  const auto whole = static_cast<std::int32_t>(rounded);
  n = whole > DeadTimeCapacity ? DeadTimeCapacity : (whole > 0 ? whole : 0);
  return true;
}

// The first n entries of the line (n >= 1) for a per-run loop: a ring with a moving start
// instead of a shift of n - 1 values per sample, loaded from Buf and stored back in Buf's
// order, so that every sample delays exactly as the shift does.
class DeadTimeRing {
 public:
  explicit DeadTimeRing(int n) : n_(n) {
    for (int i = 0; i < n_; ++i) ring_[Index(i)] = DeadTimeLine.Buf.entries[Index(i)].Value();
  }

  // Buf[1]: the input that leaves the line at this sample.
  double Oldest() const { return ring_[Index(next_)]; }
  // The sample is done: Buf[1] has left and x is the newest entry, Buf[n].
  void Push(double x) {
    ring_[Index(next_)] = x;
    next_ = next_ + 1 == n_ ? 0 : next_ + 1;
  }
  // Back into Buf[1..n], the oldest first; the entries above n stay untouched.
  void Store() const {
    for (int i = 0; i < n_; ++i) {
      const int from = next_ + i < n_ ? next_ + i : next_ + i - n_;
      DeadTimeLine.Buf.entries[Index(i)] = ring_[Index(from)];
    }
  }

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

  std::array<double, DeadTimeCapacity> ring_;  // entries 0 .. n - 1 in use
  int n_;
  int next_ = 0;  // the oldest entry, the next to leave
};
