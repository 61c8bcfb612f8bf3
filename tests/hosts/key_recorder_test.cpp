// --record's script: every key stroke written so that the script reads it back, holds where
// the program met the clock, and a file that ends with a line end after every key.
#include "hosts/outputs/key_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/core/key_script.h"
#include "hosts/core/pc_keys.h"
#include "pc/vga_adapter.h"
#include "tests/support/run_program.h"

namespace {

constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;

// The one key the script text of `key` types.
pc::KeyStroke ReadBack(const std::string& text) {
  hosts::KeyScript script;
  std::string error;
  EXPECT_TRUE(hosts::ParseKeyScript(text, script, error)) << text << ": " << error;
  EXPECT_EQ(script.Size(), 1u) << text;
  if (script.Size() != 1) return {};
  return script.At(0).key;
}

TEST(ScriptTextOf, EveryKeyOfTheKeyboardReadsBackAsTheSameKey) {
  int checked = 0;
  for (const hosts::keys::PcKey& key : hosts::keys::Table()) {
    for (unsigned modifiers = 0; modifiers < 8; ++modifiers) {
      const auto stroke = hosts::keys::Stroke(key, modifiers);
      if (!stroke) continue;
      const std::string text = hosts::ScriptTextOf(*stroke);
      ASSERT_FALSE(text.empty()) << key.name << " with " << modifiers;
      const pc::KeyStroke back = ReadBack(text);
      // A program reads a character's code, and an extended key's scan code.
      EXPECT_EQ(back.code, stroke->code) << text;
      if (stroke->IsExtended()) {
        EXPECT_EQ(back.scan, stroke->scan) << text;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
}

TEST(ScriptTextOf, EveryCharacterCodeReadsBackAsItself) {
  for (int code = 1; code < 256; ++code) {
    const pc::KeyStroke key = pc::KeyStroke::Char(static_cast<std::uint8_t>(code));
    const std::string text = hosts::ScriptTextOf(key);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_EQ(ReadBack(text).code, code) << text;
  }
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Char('{', 26)), "{{}");
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Char(132)), "\u00e4");
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Char(13, 28)), "{Enter}");
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Char(3, 46)), "{Ctrl-c}");
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Extended(59)), "{F1}");
  EXPECT_EQ(hosts::ScriptTextOf(pc::KeyStroke::Extended(18)), "{Alt-e}");
}

class KeyRecorderTest : public ::testing::Test {
 protected:
  std::string path = testing_support::CurrentTestScratchDir() + "/keys.txt";
  hosts::KeyRecorder recorder;
  std::string error;

  void Key(pc::KeyStroke key, pc::Nanos moment, bool timed) {
    ASSERT_TRUE(recorder.Key(key, moment, timed, error)) << error;
  }
};

TEST_F(KeyRecorderTest, HoldsOnlyWhereTheProgramMetTheClockAndEndsWithALineEndAlways) {
  ASSERT_TRUE(recorder.Open(path, error)) << error;
  EXPECT_EQ(testing_support::ReadFile(path), "\n");
  // Given keys at frames 0, 10 (the program met the clock before), 20 (it did not), 25 (it
  // did) and 25 again
  Key(pc::KeyStroke::Char('a'), 0, false);
  EXPECT_EQ(testing_support::ReadFile(path), "a\n");
  Key(pc::KeyStroke::Char('b'), 10 * kFrame, true);
  EXPECT_EQ(testing_support::ReadFile(path), "a{frames:10}b\n");
  Key(pc::KeyStroke::Extended(59), 20 * kFrame, false);
  Key(pc::KeyStroke::Char('{', 26), 25 * kFrame, true);
  Key(pc::KeyStroke::Char(13, 28), 25 * kFrame, true);
  // Then the holds count from the last hold, as a replay's clock does
  EXPECT_EQ(testing_support::ReadFile(path), "a{frames:10}b{F1}{frames:15}{{}{Enter}\n");
  ASSERT_TRUE(recorder.Close(error)) << error;
  EXPECT_EQ(testing_support::ReadFile(path), "a{frames:10}b{F1}{frames:15}{{}{Enter}\n");
  EXPECT_EQ(recorder.Text(), "a{frames:10}b{F1}{frames:15}{{}{Enter}");
}

TEST_F(KeyRecorderTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const std::string missing = testing_support::CurrentTestScratchDir() + "/none/keys.txt";
  EXPECT_FALSE(recorder.Open(missing, error));
  EXPECT_EQ(error, missing + ": No such file or directory");
  hosts::KeyRecorder full;
  bool ok = full.Open("/dev/full", error);
  if (ok) ok = full.Key(pc::KeyStroke::Char('x'), 0, false, error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "/dev/full: No space left on device");
}

}  // namespace
