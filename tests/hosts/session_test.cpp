// The session core with a display of the test's own: the key-script player on the virtual
// clock, the type-ahead queue, closing, the frame-by-frame clock of the web page, the pause, and
// the rules for real time on a clock of the test's own, counted in milliseconds.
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
  ASSERT_TRUE(hosts::ParseKeyScript("a{Pause}b", script, error)) << error;
  ASSERT_EQ(script.Size(), 3u);
  EXPECT_EQ(script.At(1).kind, K::kPause);
  EXPECT_FALSE(hosts::ParseKeyScript("{Alt-Pause}", script, error));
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

// --- Real time, on a clock of the test's own ------------------------------------------------

constexpr pc::Nanos kMs = 1'000'000;

// A steady clock that moves only where the test (or the display's waits) moves it.
class FakeClock : public hosts::Clock {
 public:
  pc::Nanos t = 0;
  bool Real() const override { return true; }
  pc::Nanos Elapsed() const override { return t; }
  void MoveTo(pc::Nanos) override {}
};

// A display of the steady clock: its waits take the clock to their end (and `overshoot` past
// it, as a sleep wakes late); `picture` stands for the screen, and every presentation notes
// what it showed and when.
class RealDisplay : public hosts::Display {
 public:
  FakeClock* clock = nullptr;
  pc::Nanos overshoot = 0;
  pc::Nanos interval = kFrame;
  int picture = 0;
  std::vector<int> shown;
  std::vector<pc::Nanos> shownAt;
  std::vector<std::string> statuses;
  int polls = 0;
  int waits = 0;
  int pauseAtPoll = -1;
  // A wait without end: the user comes back after `userAway` and types `userKey`.
  pc::Nanos userAway = 500 * kMs;
  pc::KeyStroke userKey = pc::KeyStroke::Char('k');

  bool RealClock() const override { return true; }
  pc::Nanos PresentInterval() const override { return interval; }
  void Present(pc::Machine& machine) override {
    shown.push_back(picture);
    shownAt.push_back(machine.Now());
  }
  void Poll(hosts::Session& session, pc::Machine&) override {
    if (++polls == pauseAtPoll) session.Pause();
  }
  void Wait(hosts::Session& session, pc::Machine& machine, pc::Nanos until) override {
    ++waits;
    if (until == hosts::kForever) {
      clock->t += userAway;
      session.Type(machine, userKey);
      return;
    }
    if (until > session.Now()) clock->t += until - session.Now() + overshoot;
  }
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
};

struct RealFixture {
  RealDisplay* display = nullptr;
  FakeClock* clock = nullptr;
  std::unique_ptr<hosts::Session> session;
  std::unique_ptr<pc::Machine> machine;

  explicit RealFixture(const std::string& script = "") {
    hosts::KeyScript parsed;
    std::string error;
    EXPECT_TRUE(hosts::ParseKeyScript(script, parsed, error)) << error;
    auto ownedClock = std::make_unique<FakeClock>();
    clock = ownedClock.get();
    auto owned = std::make_unique<RealDisplay>();
    display = owned.get();
    display->clock = clock;
    session = std::make_unique<hosts::Session>(std::move(owned), std::move(parsed), "test",
                                               std::move(ownedClock));
    machine = std::make_unique<pc::Machine>(*session);
    session->Begin(*machine);
    display->shown.clear();
    display->shownAt.clear();
  }
  // The program computes for `time`, the platform handing the session control every `step`.
  void Compute(pc::Nanos time, pc::Nanos step) {
    for (pc::Nanos done = 0; done < time; done += step) {
      clock->t += step;
      session->Service(*machine);
    }
  }
};

TEST(SessionRealTime, QuickTestsForAKeyNapUntilTheNextFrameAndSpacedOnesNever) {
  // Given a program testing for a key at 5 ms, with nothing between its tests,
  RealFixture f;
  f.clock->t = 5 * kMs;
  for (int i = 0; i < 20; ++i) f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  // then the first test and 19 quick ones after it cost nothing,
  EXPECT_EQ(f.session->Now(), 5 * kMs);
  // and the 20th quick one sleeps until the next frame boundary.
  f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  EXPECT_EQ(f.session->Now(), kFrame);
  // Given tests 0.1 ms apart (the program works between them), then none sleeps.
  const int waits = f.display->waits;
  for (int i = 0; i < 100; ++i) {
    f.clock->t += kMs / 10;
    f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  }
  EXPECT_EQ(f.display->waits, waits);
}

TEST(SessionRealTime, ASleepPastTheRetraceHoldsTheClockAtTheEdge) {
  struct Case {
    pc::Nanos overshoot;
    pc::Nanos after;  // the program's clock after the wait
  };
  // A sleep that wakes inside the retrace keeps its time; one that wakes after it would miss
  // the retrace, and the clock is held back to its start.
  const Case cases[] = {{0, kFrame}, {10'000, kFrame + 10'000}, {kMs, kFrame}, {5 * kMs, kFrame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overshoot);
    RealFixture f;
    f.display->overshoot = c.overshoot;
    f.clock->t = 5 * kMs;
    f.session->AwaitEdge(*f.machine, kFrame);
    EXPECT_EQ(f.session->Now(), c.after);
    EXPECT_EQ(f.clock->t, kFrame + c.overshoot) << "the session clock itself runs on";
    // The next retrace is a whole frame on in the program's clock.
    f.session->AwaitEdge(*f.machine, 2 * kFrame);
    EXPECT_EQ(f.session->Now(),
              c.overshoot < pc::VgaAdapter::kRetraceNanos ? 2 * kFrame + c.overshoot : 2 * kFrame);
  }
}

TEST(SessionRealTime, DrawingInStepWithTheFrameClockIsShownOnlyAsWholeSteps) {
  // Given a program that draws each step in two halves over 4 ms, the platform handing the
  // session control meanwhile, and then waits for the next frame,
  struct Case {
    const char* name;
    bool byRetrace;  // waits by polling the retrace, else at a pacing point
  };
  for (const Case& c : {Case{"pacing", false}, Case{"retrace", true}}) {
    SCOPED_TRACE(c.name);
    RealFixture f;
    for (int step = 1; step <= 30; ++step) {
      f.display->picture = -step;  // half drawn
      f.Compute(4 * kMs, kMs / 10);
      f.display->picture = step;  // whole
      if (c.byRetrace) {
        f.session->AwaitEdge(*f.machine, (f.session->Now() / kFrame + 1) * kFrame);
      } else {
        f.session->Pace(*f.machine);
      }
    }
    // then every presentation shows a whole step, each once, as of a frame boundary.
    ASSERT_GE(f.display->shown.size(), 29u);
    for (std::size_t i = 0; i < f.display->shown.size(); ++i) {
      EXPECT_GT(f.display->shown[i], 0) << "presentation " << i << " shows a half-drawn step";
      if (i > 0) {
        EXPECT_GT(f.display->shown[i], f.display->shown[i - 1]);
      }
    }
  }
}

TEST(SessionRealTime, AProgramComputingForLongIsShownGrowingOncePerInterval) {
  struct Case {
    pc::Nanos interval;
  };
  for (const Case& c : {Case{kFrame}, Case{2 * kFrame}}) {
    SCOPED_TRACE(c.interval);
    // Given a program that has drawn a step in step with the frame clock and then computes
    // for 500 ms without meeting it,
    RealFixture f;
    f.display->interval = c.interval;
    f.session->Pace(*f.machine);
    const pc::Nanos met = f.session->Now();
    f.display->shownAt.clear();
    for (int ms = 0; ms < 500; ++ms) {
      f.display->picture = ms;
      f.Compute(kMs, kMs / 4);
    }
    // then the screen is shown as it stands, at most once per interval, from a few frames on.
    const auto& at = f.display->shownAt;
    ASSERT_FALSE(at.empty());
    EXPECT_GE(at.front(), met + hosts::Session::kComputingNanos);
    EXPECT_LE(at.front(), met + hosts::Session::kComputingNanos + c.interval);
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], c.interval);
    }
    EXPECT_GE(at.size(), static_cast<std::size_t>((met + 500 * kMs - at.front()) / c.interval - 1));
  }
}

TEST(SessionRealTime, TheSessionLooksAtTheDisplayEveryTwoMillisecondsOfComputing) {
  RealFixture f;
  const int polls = f.display->polls;
  f.Compute(20 * kMs, kMs / 100);
  EXPECT_GE(f.display->polls - polls, 9);
  EXPECT_LE(f.display->polls - polls, 11);
}

TEST(SessionRealTime, PacingAtTheDisplaysIntervalShowsEveryOtherFrame) {
  RealFixture f;
  f.display->interval = 2 * kFrame;
  for (int step = 1; step <= 20; ++step) {
    f.display->picture = step;
    f.session->Pace(*f.machine);
  }
  EXPECT_EQ(f.display->shown.size(), 10u);
  for (std::size_t i = 1; i < f.display->shownAt.size(); ++i) {
    EXPECT_EQ(f.display->shownAt[i] - f.display->shownAt[i - 1], 2 * kFrame);
  }
}

// --- Pause ----------------------------------------------------------------------------------

TEST(SessionPause, AScriptedPauseHoldsTheClockAndConsumesTheKeyThatEndsIt) {
  // Given a script that pauses the program at frame 5, waits 30 frames, and ends the pause
  // with x before typing y,
  Fixture f("{frames:5}{Pause}{frames:30}xy{frames:2}z");
  f.PollRetraceUntil(5 * kFrame);
  EXPECT_FALSE(f.session->Paused());
  // then the program, at its next contact with the clock, goes on at the same moment,
  f.session->WaitInput(*f.machine, pc::InputWait::kBlocking);
  EXPECT_EQ(f.session->Now(), 5 * kFrame);
  EXPECT_FALSE(f.session->Paused());
  // never sees x,
  ASSERT_EQ(f.machine->Keys().Count(), 1);
  EXPECT_EQ(f.machine->Keys().Pop(), pc::KeyStroke::Char('y'));
  // and the holds after the pause count from the moment it came.
  f.session->WaitInput(*f.machine, pc::InputWait::kBlocking);
  EXPECT_EQ(f.session->Now(), 7 * kFrame);
  EXPECT_EQ(f.machine->Keys().Pop(), pc::KeyStroke::Char('z'));
}

TEST(SessionPause, APauseThatNoScriptedKeyEndsEndsAHeadlessSession) {
  for (const char* script : {"{Pause}", "{Pause}{frames:10}", "{Pause}{snap:x.png}a"}) {
    SCOPED_TRACE(script);
    Fixture f(script);
    try {
      f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
      FAIL() << "the session went on";
    } catch (const pc::Termination& end) {
      EXPECT_EQ(end.exitCode, 124);
      EXPECT_NE(end.hostNote.find("paused"), std::string::npos) << end.hostNote;
      EXPECT_EQ(f.session->Now(), 0);
    }
  }
}

TEST(SessionPause, ThePauseKeyStopsTheClockUntilTheNextKeyWhichTheProgramDoesNotSee) {
  // Given a program testing for a key at 40 ms and the user pressing Pause there,
  RealFixture f;
  f.display->pauseAtPoll = f.display->polls + 1;
  f.clock->t = 40 * kMs;
  f.display->statuses.clear();
  f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  // when the user comes back after 500 ms and types k, the program goes on at 40 ms,
  EXPECT_EQ(f.clock->t, 540 * kMs);
  EXPECT_EQ(f.session->Now(), 40 * kMs);
  // without the key,
  EXPECT_TRUE(f.machine->Keys().Empty());
  // the status having said so meanwhile, and the screen shown once.
  EXPECT_EQ(f.display->statuses, (std::vector<std::string>{"test - paused", "", ""}));
  EXPECT_EQ(f.display->shown.size(), 1u);
  // The next key reaches the program again, and the clock runs on from there.
  f.session->Type(*f.machine, pc::KeyStroke::Char('m'));
  EXPECT_EQ(f.machine->Keys().Pop(), pc::KeyStroke::Char('m'));
  f.clock->t += 3 * kMs;
  EXPECT_EQ(f.session->Now(), 43 * kMs);
}

TEST(SessionPause, AHoldThatThePauseInterruptsHasWhatIsLeftOfItToGo) {
  // Given a window whose script holds x for 60 frames, and the user pausing at frame 20,
  RealFixture f("{frames:60}x");
  f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  f.clock->t = 20 * kFrame;
  f.display->pauseAtPoll = f.display->polls + 1;
  f.display->userAway = 10 * 60 * kFrame;  // longer than the script's hold
  f.session->WaitInput(*f.machine, pc::InputWait::kPoll);
  // then the 40 frames left pass in the pause, and x ends it without reaching the program.
  EXPECT_GE(f.clock->t, 60 * kFrame);
  EXPECT_LE(f.clock->t, 60 * kFrame + kMs);
  EXPECT_EQ(f.session->Now(), 20 * kFrame);
  EXPECT_FALSE(f.session->Paused());
  EXPECT_TRUE(f.machine->Keys().Empty());
}

TEST(SessionPause, ScriptedHoldsInAPauseTakeRealTimeWhileTheProgramsClockStands) {
  // In a window the script's holds in a pause pass on the session's own clock.
  RealFixture f("{Pause}{frames:60}x");
  f.clock->t = 10 * kMs;
  f.session->Service(*f.machine);
  EXPECT_EQ(f.session->Now(), 10 * kMs);
  EXPECT_GE(f.clock->t, 10 * kMs + 60 * kFrame);
  EXPECT_LE(f.clock->t, 10 * kMs + 60 * kFrame + kMs);
  EXPECT_TRUE(f.machine->Keys().Empty());
}

}  // namespace
