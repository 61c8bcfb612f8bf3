#include "blocks/dead_time.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime.h"

DeadTimeLineRecord DeadTimeLine;

int DeadTimeSamples() {
  const std::int32_t n = sys::Round(DeadTimeLine.Tt / RunParams.SampleTime);
  // Only a sampling time below Tt / 100.5 asks for more than the line holds: it then delays
  // by the longest time it can rather than write past its end.
  if (n > DeadTimeCapacity) return DeadTimeCapacity;
  return n > 0 ? n : 0;
}

Real DeadTimeStep(Real x) {
  const int n = DeadTimeSamples();
  if (n == 0) return x;
  Real* buf = DeadTimeLine.Buf.entries.data();
  const Real leaving = buf[0];
  // Buf[i] := Buf[i + 1] for i = 1 .. n - 1 in rising order: a move towards lower indices.
  std::copy(buf + 1, buf + n, buf);
  buf[n - 1] = x;
  return leaving;
}
