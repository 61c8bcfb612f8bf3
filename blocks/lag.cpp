#include "blocks/lag.h"

#include <array>
#include <cstddef>
#include <cstring>

BlockTable<LagBlock, 4> Lags;

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The two coefficients depend on K, T1 and T alone, and those change only between runs. Each
// lag keeps the pair it last worked out together with the exact values it came from, and
// works it out again whenever one of them differs: every sample gets the coefficients of its
// own K, T1 and T, formed in the same order, and a fault is raised at every sample that
// meets one. This takes two divisions out of every sample.
struct Coefficients {
  double k = 0.0, t1 = 0.0, t = 0.0;
  Real input;  // K T / (T1 + T)
  Real state;  // T1 / (T1 + T)
  bool known = false;
};
std::array<Coefficients, decltype(Lags)::capacity> lastCoefficients;

// Kept out of line so that the usual path through LagStep stays short.
[[gnu::noinline]] void WorkOut(Coefficients& c, const LagBlock& block, Real t) {
  const Real span = block.T1 + t;
  const Real input = block.K * t / span;
  const Real state = block.T1 / span;
  c = {block.K.Value(), block.T1.Value(), t.Value(), input, state, true};
}

const Coefficients& CoefficientsOf(std::uint8_t n, const LagBlock& block) {
  Coefficients& c = lastCoefficients[static_cast<std::size_t>(n) - 1];
  const Real t = RunParams.SampleTime;
  if (!c.known || !SameBits(block.K.Value(), c.k) || !SameBits(block.T1.Value(), c.t1) ||
      !SameBits(t.Value(), c.t)) [[unlikely]] {
    WorkOut(c, block, t);
  }
  return c;
}

}  // namespace

Real LagStep(std::uint8_t n, Real x) {
  LagBlock& block = Lags[n];
  const Coefficients& c = CoefficientsOf(n, block);
  block.Y = c.input * x + c.state * block.Y;
  return block.Y;
}
