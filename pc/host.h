// The narrow interface through which the emulated PC hands control to its front end.
//
// The program runs on one thread. It reaches the host at its blocking points: a key read with an
// empty buffer, a test for a waiting key, console line input, a read of the retrace status and
// an animation pacing point. There the host may present the screen, pump its own events and
// sleep until something can happen. While the program computes, the platform libraries hand
// the host control now and then as well (Service), so that a front end can show a long run as
// it grows and end it when its window is closed. Nothing in pc/ or platform/ knows which host
// runs.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

// Emulated time in nanoseconds since the machine was switched on.
using Nanos = std::int64_t;

enum class InputWait {
  kBlocking,  // the program cannot go on without a key (ReadKey, line input)
  kPoll,      // the program only asks whether a key waits (KeyPressed)
};

class Host {
 public:
  virtual ~Host() = default;

  // The program asks for input. With kBlocking the host returns only once the keyboard buffer
  // holds a key (or ends the session by throwing pc::Termination); with kPoll it may return at
  // once, after handing over whatever input has arrived.
  virtual void WaitInput(Machine& machine, InputWait wait) = 0;

  // The program reads the retrace status again before `nextEdge`, so that it could not see the
  // bit change: the read waits for that edge. A virtual clock jumps there; a real one sleeps
  // until then. Either way no host core spins while a program polls the bit, and a read that
  // sees the bit change returns at the edge itself.
  virtual void AwaitEdge(Machine& machine, Nanos nextEdge) = 0;

  // One step of an animation has been drawn and should be visible for about one frame.
  virtual void Pace(Machine& machine) = 0;

  // The frame clock: virtual time headless, the steady clock in a window.
  virtual Nanos Now() const = 0;

  // The program is computing (drawing, accessing ports, stepping a run): called after every
  // few thousand such operations. A live front end may present the screen and handle its
  // events here, and end the session by throwing pc::Termination; it must not wait. Computing
  // takes no time on a virtual clock, so a headless host does nothing.
  virtual void Service(Machine& /*machine*/) {}
};

}  // namespace pc
