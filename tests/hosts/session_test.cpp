// The session core with a display of the test's own: the key-script player on the virtual
// clock, the type-ahead queue, closing, and the frame-by-frame clock of the web page.
#include "hosts/core/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/core/key_script.h"

namespace {

constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;

// Records what the session asks of it; closes the session at its n-th poll when told to.
class FakeDisplay : public hosts::Display {
 public:
  bool frameByFrame = false;
  int closeAtPoll = -1;
  int polls = 0;
  int presents = 0;
  std::vector<pc::Nanos> framesReached;

  bool FrameByFrame() const override { return frameByFrame; }
  bool EndWhenScriptUsedUp() const override { return true; }
  void Present(pc::Machine&) override { ++presents; }
  void Poll(hosts::Session& session, pc::Machine&) override {
    if (++polls == closeAtPoll) session.Close();
  }
  void Wait(hosts::Session&, pc::Machine&, pc::Nanos) override {}
  void FrameReached(hosts::Session& session, pc::Machine&) override {
    framesReached.push_back(session.Now());
  }
};

struct Fixture {
  FakeDisplay* display = nullptr;
  std::unique_ptr<hosts::Session> session;
  std::unique_ptr<pc::Machine> machine;

  explicit Fixture(const std::string& script, bool frameByFrame = false) {
    hosts::KeyScript parsed;
    std::string error;
    EXPECT_TRUE(hosts::ParseKeyScript(script, parsed, error)) << error;
    auto owned = std::make_unique<FakeDisplay>();
    owned->frameByFrame = frameByFrame;
    display = owned.get();
    session = std::make_unique<hosts::Session>(std::move(owned), std::move(parsed), "test");
    machine = std::make_unique<pc::Machine>(*session);
  }
  // A program polling the retrace bit, as vga_boxes does, until `t`.
  void PollRetraceUntil(pc::Nanos t) {
    while (session->Now() < t) {
      session->AwaitEdge(*machine, pc::VgaAdapter::NextEdge(session->Now()));
    }
  }
};

TEST(KeyScriptTest, ItemsKeepTheirKindsKeysPathsAndCounts) {
  hosts::KeyScript script;
  std::string error;
  ASSERT_TRUE(hosts::ParseKeyScript("a\xc3\xa4{Enter}{F1}{snap:x.txt}{{}{shot:y.png}{frames:7}z",
                                    script, error))
      << error;
  using K = hosts::KeyScript::Kind;
  struct Expected {
    K kind;
    pc::KeyStroke key;
    std::string path;
    std::int64_t frames;
  };
  const std::vector<Expected> expected = {
      {K::kKey, pc::KeyStroke::Char('a'), "", 0},
      {K::kKey, pc::KeyStroke::Char(132), "", 0},
      {K::kKey, pc::KeyStroke::Char(13, 28), "", 0},
      {K::kKey, pc::KeyStroke::Extended(59), "", 0},
      {K::kSnap, {}, "x.txt", 0},
      {K::kKey, pc::KeyStroke::Char('{', 26), "", 0},
      {K::kShot, {}, "y.png", 0},
      {K::kFrames, {}, "", 7},
      {K::kKey, pc::KeyStroke::Char('z'), "", 0},
  };
  ASSERT_EQ(script.Size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const hosts::KeyScript::Item item = script.At(i);
    EXPECT_EQ(item.kind, expected[i].kind) << i;
    if (item.kind == K::kKey) {
      EXPECT_EQ(item.key, expected[i].key) << i;
    }
    EXPECT_EQ(std::string(item.path), expected[i].path) << i;
    EXPECT_EQ(item.frames, expected[i].frames) << i;
  }
  EXPECT_FALSE(hosts::ParseKeyScript("{shot:.png}", script, error));
  EXPECT_NE(error.find("shot"), std::string::npos);
}

TEST(SessionTest, FramesCountFromTheMomentTheScriptReachesThemWhereverTheProgramIs) {
  // The program polls the retrace and never asks for a key: the keys still come on time.
  Fixture f("a{frames:10}b");
  f.PollRetraceUntil(1);
  ASSERT_EQ(f.machine->Keys().Count(), 1);
  const pc::Nanos typed = f.session->Now();              // the first contact with the clock
  f.PollRetraceUntil(typed + 10 * kFrame - kFrame / 2);  // ends at the edge before
  EXPECT_EQ(f.machine->Keys().Count(), 1);
  f.PollRetraceUntil(typed + 10 * kFrame);
  EXPECT_EQ(f.machine->Keys().Count(), 2);
}

TEST(SessionTest, AWaitForAKeyJumpsToTheHoldsEndAndAUsedUpScriptEndsTheSession) {
  Fixture f("{frames:5}x");
  f.session->WaitInput(*f.machine, pc::InputWait::kBlocking);
  EXPECT_EQ(f.session->Now(), 5 * kFrame);
  EXPECT_EQ(f.machine->Keys().Pop(), pc::KeyStroke::Char('x'));
  try {
    f.session->WaitInput(*f.machine, pc::InputWait::kBlocking);
    FAIL() << "the session went on";
  } catch (const pc::Termination& end) {
    EXPECT_EQ(end.exitCode, 124);
    EXPECT_NE(end.hostNote.find("used up"), std::string::npos);
  }
}

TEST(SessionTest, TheTypeAheadQueueIsBoundedAndFillsTheBufferInOrder) {
  // The keys typed while the program computes: the buffer's 15, then the queue's 16.
  Fixture f("");
  constexpr int kRoom = pc::Keyboard::kCapacity + hosts::Session::kTypeAhead;
  for (int i = 0; i < kRoom; ++i) {
    EXPECT_TRUE(
        f.session->Type(*f.machine, pc::KeyStroke::Char(static_cast<std::uint8_t>(33 + i))));
  }
  EXPECT_FALSE(f.session->Type(*f.machine, pc::KeyStroke::Char('~')));
  ASSERT_EQ(f.machine->Keys().Count(), pc::Keyboard::kCapacity);
  for (int i = 0; i < kRoom; ++i) {
    if (f.machine->Keys().Empty()) f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
    ASSERT_FALSE(f.machine->Keys().Empty()) << i;
    EXPECT_EQ(f.machine->Keys().Pop(), pc::KeyStroke::Char(static_cast<std::uint8_t>(33 + i)));
  }
  EXPECT_TRUE(f.machine->Keys().Empty());
}

TEST(SessionTest, ATestForAKeyWithTheScriptUsedUpEndsTheSessionAsAKeyRequestDoes) {
  // Headless nobody can type: a program that only tests for a key would run for ever.
  struct Case {
    const char* script;
    pc::Nanos endsAt;  // the virtual time of the test that ends the session
  };
  const Case cases[] = {{"", 0}, {"{frames:3}", 3 * kFrame}, {"a", kFrame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Fixture f(c.script);
    try {
      for (int i = 0; i < 1000; ++i) {
        f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
        if (!f.machine->Keys().Empty()) {
          f.machine->Keys().Pop();
          f.PollRetraceUntil(kFrame);  // drawing a frame before the next test
        }
      }
      FAIL() << "the session went on";
    } catch (const pc::Termination& end) {
      EXPECT_EQ(end.exitCode, 124);
      EXPECT_NE(end.hostNote.find("used up and the program tests for a key"), std::string::npos)
          << end.hostNote;
      EXPECT_EQ(f.session->Now(), c.endsAt);
    }
  }
}

TEST(SessionTest, ASnapFiresAtATestForAKey) {
  const std::string path = testing::TempDir() + "session_snap_at_poll.txt";
  std::remove(path.c_str());
  Fixture f("{frames:2}{snap:" + path + "}");
  try {
    for (int i = 0; i < 100; ++i) f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
    FAIL() << "the session went on";
  } catch (const pc::Termination& end) {
    EXPECT_EQ(end.exitCode, 124);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << "the snapshot was written";
  if (file) std::fclose(file);
  std::remove(path.c_str());
}

TEST(SessionTest, AClosedDisplayEndsAComputingProgramWithExitStatusZero) {
  Fixture f("");
  f.display->closeAtPoll = 3;
  int services = 0;
  try {
    for (; services < 100; ++services) f.session->Service(*f.machine);
    FAIL() << "the session went on";
  } catch (const pc::Termination& end) {
    EXPECT_EQ(end.kind, pc::EndKind::kSessionEnd);
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_EQ(services, 2);
}

TEST(SessionTest, FrameByFrameEveryBoundaryIsReachedOnceInOrder) {
  Fixture f("", true);
  for (int i = 0; i < 3; ++i) f.session->Pace(*f.machine);
  f.PollRetraceUntil(5 * kFrame);
  EXPECT_EQ(f.display->framesReached,
            (std::vector<pc::Nanos>{kFrame, 2 * kFrame, 3 * kFrame, 4 * kFrame, 5 * kFrame}));
}

}  // namespace
