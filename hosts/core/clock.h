// The session's clock, a part of its own so that the session's rules for real time can be
// tried with a clock of a test's own. A virtual clock moves only where the session moves it
// (headless, web: computing takes no time); the steady clock runs by itself (window, terminal:
// computing and waiting take time).
#pragma once

#include <chrono>
#include <memory>

#include "pc/host.h"

namespace hosts {

class Clock {
 public:
  virtual ~Clock() = default;
  // Whether time passes by itself (true) or only through MoveTo.
  virtual bool Real() const = 0;
  // The time since the session began.
  virtual pc::Nanos Elapsed() const = 0;
  // A virtual clock moves on to `t` (never back); a real one ignores it.
  virtual void MoveTo(pc::Nanos t) = 0;
};

class VirtualClock final : public Clock {
 public:
  bool Real() const override { return false; }
  pc::Nanos Elapsed() const override { return now_; }
  void MoveTo(pc::Nanos t) override {
    if (t > now_) now_ = t;
  }

 private:
  pc::Nanos now_ = 0;
};

class SteadyClock final : public Clock {
 public:
  bool Real() const override { return true; }
  pc::Nanos Elapsed() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
  }
  void MoveTo(pc::Nanos) override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The steady clock (`real`) or a virtual one.
inline std::unique_ptr<Clock> MakeClock(bool real) {
  if (real) return std::make_unique<SteadyClock>();
  return std::make_unique<VirtualClock>();
}

}  // namespace hosts
