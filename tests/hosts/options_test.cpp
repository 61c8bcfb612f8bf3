// The host options: what ParseOptions takes and refuses, and the key script of a --keys-file.
#include "hosts/core/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ParseOptions over `args` (the program's name put before them).
bool Parse(std::vector<std::string> args, hosts::Options& options, std::string& error) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return hosts::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(ParseOptions, TakesEveryOptionWithItsValue) {
  // Given every option of a headless session with a value where it takes one
  hosts::Options options;
  std::string error;
  // When they are parsed, then each lands in its field
  ASSERT_TRUE(Parse({"--headless", "--keys", "ab{Enter}", "--final-snap", "end.txt", "--export",
                     "runs.csv", "--record", "keys.txt", "--capture", "run.gif", "--scale", "3",
                     "--fullscreen", "--aspect", "4:3"},
                    options, error))
      << error;
  EXPECT_TRUE(options.headless);
  EXPECT_FALSE(options.terminal);
  EXPECT_TRUE(options.haveKeys);
  EXPECT_EQ(options.keys, "ab{Enter}");
  EXPECT_EQ(options.finalSnap, "end.txt");
  EXPECT_EQ(options.exportPath, "runs.csv");
  EXPECT_EQ(options.recordPath, "keys.txt");
  EXPECT_EQ(options.capturePath, "run.gif");
  EXPECT_EQ(options.scale, 3);
  EXPECT_TRUE(options.fullscreen);
  EXPECT_TRUE(options.aspect43);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  // And -h is --help, --version a flag of its own
  ASSERT_TRUE(Parse({"-h", "--terminal", "--version"}, options, error)) << error;
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.terminal);
  EXPECT_TRUE(options.version);
  EXPECT_FALSE(options.headless);
}

TEST(ParseOptions, RefusesWithAMessageThatNamesTheFault) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus (see --help)"},
      {{"--headless", "--keys"}, "option --keys needs a value"},
      {{"--scale"}, "option --scale needs a value"},
      {{"--headless", "--headless"}, "give --headless only once"},
      {{"-h", "--help"}, "give --help only once"},
      {{"--help", "-h"}, "give --help only once"},
      {{"--version", "--version"}, "give --version only once"},
      {{"--keys", "a", "--keys-file", "f.txt"},
       "give the key script only once (--keys or --keys-file)"},
      {{"--keys", "a", "--keys", "b"}, "give the key script only once (--keys or --keys-file)"},
      // A repeated option is refused before its value is looked for.
      {{"--final-snap", "a.txt", "--final-snap"}, "give --final-snap only once"},
      {{"--export", "a.csv", "--export", "b.csv"}, "give --export only once"},
      {{"--record", "a", "--record", "b"}, "give --record only once"},
      {{"--capture", "a.gif", "--capture", "b.gif"}, "give --capture only once"},
      {{"--scale", "2", "--scale", "3"}, "give --scale only once"},
      {{"--aspect", "4:3", "--aspect", "4:3"}, "give --aspect only once"},
      {{"--final-snap", "a.bmp"}, "--final-snap needs a file name ending in .png or .txt"},
      {{"--export", "runs.txt"}, "--export needs a file name ending in .csv"},
      {{"--export", "dir/.csv"}, "--export needs a file name ending in .csv"},
      {{"--record", ""}, "--record needs a file name"},
      {{"--capture", "run.png"}, "--capture needs a file name ending in .gif"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale needs a whole number from 1 to 16"},
      {{"--scale", "2x"}, "--scale needs a whole number from 1 to 16"},
      {{"--aspect", "16:9"}, "--aspect takes 4:3"},
      {{"--keys-file", "no/such/file.txt"}, "cannot read key script file no/such/file.txt"},
      {{"--headless", "--terminal"}, "--headless and --terminal exclude each other"},
  };
  for (const Case& c : cases) {
    hosts::Options options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyFileScript, LineEndsTypeEnterButTheFinalOne) {
  struct Case {
    std::string content;
    std::string script;
  };
  const Case cases[] = {
      {"0.5\n10\n1\nsn", "0.5{Enter}10{Enter}1{Enter}sn"},
      {"0.5\n10\n1\nsn\n", "0.5{Enter}10{Enter}1{Enter}sn"},
      {"0.5\r\n10\r\nsn\r\n", "0.5{Enter}10{Enter}sn"},
      // A mixed file, and a lone CR (already the code of Enter) kept as it is.
      {"a\r\nb\nc\rd", "a{Enter}b{Enter}c\rd"},
      // Only one final line end is dropped: an empty last line is an Enter.
      {"1\n\n", "1{Enter}"},
      {"1\r\n\r\n", "1{Enter}"},
      {"\n", ""},
      {"", ""},
      {"x{Enter}\n{snap:a.txt}", "x{Enter}{Enter}{snap:a.txt}"},
  };
  for (const Case& c : cases) EXPECT_EQ(hosts::KeyFileScript(c.content), c.script) << c.content;
}

}  // namespace
