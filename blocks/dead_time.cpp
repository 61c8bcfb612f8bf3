#include "blocks/dead_time.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime.h"

DeadTimeLineRecord DeadTimeLine;

namespace {

// n depends on Tt and T alone, and both change only between runs, so the quotient and its
// rounding are redone only when either differs from the last pair that rounded without
// fault: every call still gets the n of its own Tt and T, and a fault is raised again at
// every call that meets it.
struct Delay {
  double tt = 0.0;
  double t = 0.0;
  int n = 0;
  bool known = false;
};
Delay lastDelay;

// Kept out of line so that the usual path through DeadTimeStep stays short.
[[gnu::noinline]] int ComputeDelay(Real tt, Real t) {
  // The place a failed rounding reports, worked out once rather than at every sample.
  static const sys::CodeLocation roundingPlace = sys::CodeLocation::Here();
  const std::int32_t n = sys::Round(tt / t, roundingPlace);
  // Only a sampling time below Tt / 100.5 asks for more than the line holds: it then delays
  // by the longest time it can rather than write past its end.
  if (n > DeadTimeCapacity) return DeadTimeCapacity;
  return n > 0 ? n : 0;
}

}  // namespace

int DeadTimeSamples() {
  const Real tt = DeadTimeLine.Tt;
  const Real t = RunParams.SampleTime;
  if (!lastDelay.known || tt.Value() != lastDelay.tt || t.Value() != lastDelay.t) [[unlikely]] {
    const int n = ComputeDelay(tt, t);
    lastDelay = {tt.Value(), t.Value(), n, true};
  }
  return lastDelay.n;
}

Real DeadTimeStep(Real x) {
  const int n = DeadTimeSamples();
  if (n == 0) return x;
  Real* buf = DeadTimeLine.Buf.entries.data();
  const Real leaving = buf[0];
  // Buf[i] := Buf[i + 1] for i = 1 .. n - 1 in rising order: a move towards lower indices.
  if (n > 1) std::copy(buf + 1, buf + n, buf);
  buf[n - 1] = x;
  return leaving;
}
