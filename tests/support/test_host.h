// A host for unit tests: keys queued by the test, a virtual clock, and a machine attached to
// the platform libraries for the fixture's lifetime.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace testing_support {

class TestHost : public pc::Host {
 public:
  // Keys the program will get, one entering the buffer each time the program asks for input.
  std::deque<pc::KeyStroke> keys;
  pc::Nanos now = 0;
  int blockingWaits = 0;
  int polls = 0;
  int paces = 0;

  void WaitInput(pc::Machine& machine, pc::InputWait wait) override {
    (wait == pc::InputWait::kBlocking ? blockingWaits : polls)++;
    while (!keys.empty() && machine.Keys().Push(keys.front())) keys.pop_front();
    if (wait == pc::InputWait::kBlocking && machine.Keys().Empty()) {
      throw sys::Termination{sys::EndKind::kSessionEnd, 124, {}, "test keys used up"};
    }
  }
  void AwaitEdge(pc::Machine&, pc::Nanos nextEdge) override {
    if (nextEdge > now) now = nextEdge;
  }
  void Pace(pc::Machine&) override {
    ++paces;
    now += pc::VgaAdapter::kFrameNanos;
  }
  pc::Nanos Now() const override { return now; }

  // Queues the characters of `text` as plain keys.
  void Type(const std::string& text) {
    for (unsigned char c : text) keys.push_back(pc::KeyStroke::Char(c));
  }
};

// Owns a TestHost and a Machine attached to the platform libraries through a fresh runtime.
struct AttachedMachine {
  TestHost host;
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>(host);
  std::unique_ptr<platform::Runtime> runtime = std::make_unique<platform::Runtime>(*machine);
  AttachedMachine() { platform::Attach(runtime.get()); }
  // Starts the platform libraries afresh on the same machine, as a new program would find them.
  void FreshRuntime() {
    runtime = std::make_unique<platform::Runtime>(*machine);
    platform::Attach(runtime.get());
  }
  ~AttachedMachine() { platform::Attach(nullptr); }
  AttachedMachine(const AttachedMachine&) = delete;
  AttachedMachine& operator=(const AttachedMachine&) = delete;
};

// Runs `body`, expecting it to end with a termination; returns it (or a kHalt with code -1
// when the body returned normally).
template <typename F>
sys::Termination ExpectTermination(F&& body) {
  try {
    body();
  } catch (sys::Termination& t) {
    return t;
  }
  return sys::Termination{sys::EndKind::kHalt, -1, {}, "returned normally"};
}

}  // namespace testing_support
