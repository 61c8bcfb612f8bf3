#include "workbench/workbench.h"

namespace {

// A label's number: fixed-point, "-" for every negative value (also one that rounds to zero,
// such as 1 / -3 without decimals), padded to `width`, and cut to its first 5 characters so
// that it always fits beside its axis.
std::string LabelNumber(Real value, int width, int decimals) {
  std::string text = sys::FormatFixed(value.Value(), width, decimals);
  if (text.size() > 5) text.resize(5);
  return text;
}

// The number of the time label; the rule is chosen by the value before rounding.
std::string TimeNumber(Real timeRange) {
  if (timeRange < Real(1.0)) return LabelNumber(timeRange, 5, 3);
  if (timeRange < Real(10.0)) return LabelNumber(timeRange, 4, 2);
  return LabelNumber(timeRange, 3, 1);
}

}  // namespace

std::string TimeLabel(Real timeRange) {
  return "t=" + TimeNumber(timeRange) + "s";
}

std::string AmpLabel(Real ampFactor) {
  if (ampFactor >= Real(1.005)) return LabelNumber(Real(1.0) / ampFactor, 4, 2);
  if (sys::Round(ampFactor * Real(100.0)) == 100) return "1.0";
  if (ampFactor <= Real(0.01)) return LabelNumber(Real(1.0) / ampFactor, 1, 0);
  return LabelNumber(Real(1.0) / ampFactor, 3, 1);
}
