// The dead-time line: a shift register of up to 100 samples that returns its input of n
// samples before, n being the dead time Tt over the sampling time T, rounded.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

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

// The dead time in effect, 100 T, where the line's capacity cuts Tt short (a sampling time below
// Tt / 100.5); nothing where the line delays by Tt rounded to whole samples, or where
// DeadTimeSamples would end the program. A report for the user, which changes nothing.
std::optional<double> DeadTimeInEffect();

// One sample with input x. With n = DeadTimeSamples() = 0, returns x and leaves Buf as it is.
// Otherwise returns Buf[1], moves Buf[2..n] down one place, stores x in Buf[n]; the entries
// above n are neither read nor written.
Real DeadTimeStep(Real x);

// n := DeadTimeSamples(), with the operations of A (sys::Stepping or sys::Running,
// platform/real_run.h).
template <typename A>
[[nodiscard]] bool DeadTimeDelay(int& n) {
  double quotient = 0.0;
  std::int32_t whole = 0;
  if (!A::Quotient(DeadTimeLine.Tt.Value(), RunParams.SampleTime.Value(), quotient) ||
      !A::Round(quotient, whole)) {
    return false;
  }
  // Only a sampling time below Tt / 100.5 asks for more than the line holds: it then delays by
  // the longest time it can rather than write past its end.
  n = whole > DeadTimeCapacity ? DeadTimeCapacity : (whole > 0 ? whole : 0);
  return true;
}

// The line as a model's arithmetic of one sample uses it, in three forms: Out(x) is its output
// at a sample with input x, and In(x) hands it that input once the sample is done.

// The line that delays by no sample: the input passes and Buf stays as it is.
struct DeadTimePass {
  [[nodiscard]] double Out(double x) const { return x; }
  void In(double) {}
};

// The line's records themselves, for the per-sample code: n worked out afresh for every sample
// (ending the program where DeadTimeSamples does), and the first n entries of Buf shifted.
class DeadTimeShift {
 public:
  DeadTimeShift() : n_(DeadTimeSamples()) {}

  [[nodiscard]] double Out(double x) const { return n_ == 0 ? x : DeadTimeLine.Buf[1].Value(); }
  void In(double x) {
    if (n_ == 0) return;
    Real* buf = DeadTimeLine.Buf.entries.data();
    // Buf[i] := Buf[i + 1] for i = 1 .. n - 1 in rising order: a move towards lower indices.
    std::copy(buf + 1, buf + n_, buf);
    buf[n_ - 1] = x;
  }

 private:
  int n_;
};

// The first n entries of the line (n >= 1) for a per-run loop: a ring with a moving start
// instead of a shift of n - 1 values per sample, loaded from Buf and stored back in Buf's
// order, so that every sample delays exactly as the shift does.
class DeadTimeRing {
 public:
  explicit DeadTimeRing(int n) : n_(n) {
    for (int i = 0; i < n_; ++i) ring_[Index(i)] = DeadTimeLine.Buf.entries[Index(i)].Value();
  }

  // Buf[1]: the input that leaves the line at this sample.
  [[nodiscard]] double Out(double) const { return ring_[Index(next_)]; }
  // The sample is done: Buf[1] has left and x is the newest entry, Buf[n].
  void In(double x) {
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

// body(line) for a per-run loop: the line as DeadTimePass when it delays by no sample, otherwise
// as a DeadTimeRing, stored back into Buf afterwards. Returns what body returns, the number of
// samples done; 0 without calling body where DeadTimeSamples would end the program, so that the
// per-sample code raises the error at the first sample.
template <typename Body>
SampleIndex WithDeadTimeLine(Body&& body) {
  int n = 0;
  if (!DeadTimeDelay<sys::Running>(n)) return 0;
  if (n == 0) {
    DeadTimePass pass;
    return body(pass);
  }
  DeadTimeRing ring(n);
  const SampleIndex done = body(ring);
  ring.Store();
  return done;
}
