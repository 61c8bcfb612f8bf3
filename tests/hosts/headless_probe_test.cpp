// The headless host driving a real program process: key scripts, snapshots, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

#include "pc/font.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadFile;
using testing_support::ReadPng;
using testing_support::RunProcess;

class HeadlessProbe : public ::testing::Test {
 protected:
  std::string dir = testing_support::CurrentTestScratchDir();
  std::string File(const std::string& name) const { return dir + "/" + name; }
  ProcessResult Probe(const std::vector<std::string>& args) {
    return RunProcess(testing_support::ProgramPath("console_probe"), args);
  }
};

std::string Line(const std::string& text, int row) {
  std::size_t start = 0;
  for (int i = 0; i < row; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// A row padded back to the full 80 columns, for text that wraps onto the next row.
std::string Row80(const std::string& text, int row) {
  std::string line = Line(text, row);
  line.resize(80, ' ');
  return line;
}

TEST_F(HeadlessProbe, NumberIsReadAndSnapshotsShowTheScreen) {
  const ProcessResult r =
      Probe({"--headless", "--keys",
             "n  3.25 rest{Enter}{snap:" + File("a.txt") + "}{snap:" + File("a.png") + "}x",
             "--final-snap", File("end.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(File("a.txt"));
  EXPECT_EQ(Line(text, 0), "Probe:");
  EXPECT_EQ(Line(text, 2), "    Zahl :   3.25 rest");
  EXPECT_EQ(Line(text, 3), "value=3.250000");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(ReadFile(File("end.txt")), text);
  // The PNG is the text screen at 640 x 400 with the 8 x 16 characters, bright white on black.
  pc::Frame frame;
  ASSERT_TRUE(ReadPng(File("a.png"), frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  for (int gy = 0; gy < 16; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const bool on = pc::kFont8x16[static_cast<int>('P')][gy] & (0x80 >> gx);
      EXPECT_EQ(frame.At(gx, gy), on ? pc::MakeRgb(255, 255, 255) : 0u) << gx << "," << gy;
    }
  }
}

TEST_F(HeadlessProbe, ExitCodesOfTheWaysASessionEnds) {
  struct Case {
    std::string keys;
    int exitCode;
    std::string stderrPattern;
  };
  const std::string hiddenPng = "{snap:" + File(".png") + "}";
  const Case cases[] = {
      {"n1,5{Enter}", 106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"},
      {"n.5{Enter}", 106, "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"},
      {"d", 200, "Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"},
      {"n", 124, "headless: the key script is used up.*\n"},
      {"k{F1}{Up}q", 0, ""},
      {"z", 3, ""},
      {"{Bogus}", 2, ".*unknown key or directive \\{Bogus\\}.*\n"},
      {"{frames:x}", 2, ".*frames.*\n"},
      {"{snap:a.gif}", 2, ".*snap.*\n"},
      {"ab{", 2, ".*never closed.*\n"},
      {"{snap:}", 2, ".*snap.*\n"},
      {hiddenPng, 2, ".*snap.*\n"},  // a name needs more than its extension
      {"{frames:}", 2, ".*frames.*\n"},
      {"{frames:-1}", 2, ".*frames.*\n"},
      {"{frames:99999999999999999999999}", 2, ".*frames.*\n"},
      {"{frames:100000000}{frames:100000000}", 2, ".*frames.*\n"},
      {"\xC3(", 2, ".*byte 0.*\n"},
      {"}", 3, ""},  // a lone closing brace is a plain key
  };
  for (const Case& c : cases) {
    const ProcessResult r =
        Probe({"--headless", "--keys", c.keys, "--final-snap", File("end.txt")});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.keys << "\n" << r.err;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.stderrPattern))) << c.keys << ": " << r.err;
    // A refused script starts nothing, so no final snapshot either.
    EXPECT_EQ(std::filesystem::exists(File("end.txt")), c.exitCode != 2) << c.keys;
    std::filesystem::remove(File("end.txt"));
  }
}

TEST_F(HeadlessProbe, RuntimeErrorMessageStandsOnTheConsoleAtTheCursor) {
  const ProcessResult r =
      Probe({"--headless", "--keys", "n5x{Enter}", "--final-snap", File("end.txt")});
  ASSERT_EQ(r.exitCode, 106);
  const std::string text = ReadFile(File("end.txt"));
  EXPECT_EQ(Line(text, 2), "    Zahl : 5x");
  EXPECT_TRUE(std::regex_match(Line(text, 3), std::regex("Runtime error 106 at ....:....\\.")))
      << text;
}

TEST_F(HeadlessProbe, ExtendedKeysArriveAsZeroAndScanCode) {
  const ProcessResult r = Probe({"--headless", "--keys",
                                 "k{F1}{F10}{F12}{Up}{Left}{Right}{Down}{Home}{End}{PgUp}"
                                 "{PgDn}{Ins}{Del}{Enter}{Esc}{Backspace}{Tab}{Ctrl-C}{{}}"
                                 "ä{snap:" +
                                     File("k.txt") + "}q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(File("k.txt"));
  EXPECT_EQ(Row80(text, 0) + Line(text, 1),
            "Probe: 0 59 0 68 0 134 0 72 0 75 0 77 0 80 0 71 0 79 0 73 0 81 0 82 0 83 13 27 8 "
            "9 3 123 125 132");
}

TEST_F(HeadlessProbe, ModifiedKeysArriveAsThePcGivesThem) {
  const ProcessResult r = Probe({"--headless", "--keys",
                                 "k{Shift-F1}{Alt-e}{Ctrl-Left}{Shift-Tab}{Alt-1}{Ctrl-F10}"
                                 "{Alt-F12}{Ctrl-PgUp}{snap:" +
                                     File("k.txt") + "}q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Line(ReadFile(File("k.txt")), 0),
            "Probe: 0 84 0 18 0 115 0 15 0 120 0 103 0 140 0 132");
  // A character key needs a modifier in braces: its plain form is written as itself.
  EXPECT_EQ(Probe({"--headless", "--keys", "k{e}q"}).exitCode, 2);
}

TEST_F(HeadlessProbe, KeyFloodBeyondTheBufferStillArrivesInOrder) {
  // The script hands over keys as the buffer has room, so a long script loses nothing.
  std::string keys = "k";
  std::string expected = "Probe:";
  for (int i = 0; i < 40; ++i) {
    keys += static_cast<char>('A' + i % 26);  // capitals: "q" would end the echo
    expected += " " + std::to_string('A' + i % 26);
  }
  const ProcessResult r = Probe({"--headless", "--keys", keys + "{snap:" + File("k.txt") + "}q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(File("k.txt"));
  EXPECT_EQ(Row80(text, 0) + Line(text, 1), expected);
}

TEST_F(HeadlessProbe, FramesDirectiveHoldsKeysWhileTheProgramPolls) {
  // Every poll without a key costs a millisecond of virtual time: 60 frames are 1000 ms.
  const ProcessResult r =
      Probe({"--headless", "--keys", "p{frames:60}x", "--final-snap", File("end.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Line(ReadFile(File("end.txt")), 0), "Probe: polls=1002");
}

TEST_F(HeadlessProbe, APauseHoldsTheClockUntilTheNextKeyWhichTheProgramDoesNotSee) {
  // Each script with a pause ends on the same screen as the same script without it: the
  // program's clock stood still in the pause, and the key that ended it never reached the
  // program (a poll would have found it, a key read shown it).
  struct Case {
    std::string paused;
    std::string plain;
  };
  const Case cases[] = {
      {"p{frames:30}{Pause}{frames:120}y{frames:30}x", "p{frames:30}{frames:30}x"},
      {"k1{Pause}23q", "k13q"},
      {"k1{frames:1}{Pause}{Pause}{frames:5}{shot:" + File("paused.txt") + "}23q",
       "k1{frames:1}3q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paused);
    std::string screens[2];
    for (int i = 0; i < 2; ++i) {
      const ProcessResult r = Probe(
          {"--headless", "--keys", i == 0 ? c.paused : c.plain, "--final-snap", File("end.txt")});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      screens[i] = ReadFile(File("end.txt"));
    }
    EXPECT_EQ(screens[0], screens[1]);
  }
  EXPECT_EQ(Line(ReadFile(File("end.txt")), 0), "Probe: 49 51");
  // A snapshot in the pause shows the screen as the pause found it.
  EXPECT_EQ(Line(ReadFile(File("paused.txt")), 0), "Probe: 49");
}

TEST_F(HeadlessProbe, KeysFileLinesEndInEnter) {
  // One answer per line, with LF and CR LF line ends: each line end is the key 13.
  { std::ofstream(File("lines.txt"), std::ios::binary) << "k\nA\r\n\nq\n"; }
  const ProcessResult r =
      Probe({"--headless", "--keys-file", File("lines.txt"), "--final-snap", File("end.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Line(ReadFile(File("end.txt")), 0), "Probe: 13 65 13 13");
  // The number dialog of a simulator, answered one line at a time.
  { std::ofstream(File("number.txt"), std::ios::binary) << "n2.5\r\nx\n"; }
  const ProcessResult n =
      Probe({"--headless", "--keys-file", File("number.txt"), "--final-snap", File("n.txt")});
  ASSERT_EQ(n.exitCode, 0) << n.err;
  EXPECT_EQ(Line(ReadFile(File("n.txt")), 3), "value=2.500000");
}

TEST_F(HeadlessProbe, KeysFileAndHelp) {
  { std::ofstream(File("keys.txt")) << "n42{Enter}x\n"; }
  ProcessResult r =
      Probe({"--headless", "--keys-file", File("keys.txt"), "--final-snap", File("end.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Line(ReadFile(File("end.txt")), 3), "value=42.000000");
  r = Probe({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  EXPECT_NE(r.out.find("{frames:N}"), std::string::npos);
  EXPECT_NE(r.out.find("--version"), std::string::npos);
  r = Probe({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "console_probe (pcloops) " PC_VERSION "\n");
  { std::ofstream(File("zero.txt"), std::ios::binary) << std::string("n4\0{Enter}", 10); }
  { std::ofstream(File("huge.txt"), std::ios::binary) << std::string((16u << 20) + 1, 'x'); }
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--headless", "--keys"},
        {"--bogus"},
        {"--headless", "--keys-file", File("missing.txt")},
        {"--headless", "--keys-file", dir},
        {"--headless", "--keys-file", File("zero.txt")},
        {"--headless", "--final-snap", File("x.bmp")},
        {"--headless", "--final-snap", File("a.txt"), "--final-snap", File("b.txt")},
        {"--headless", "--scale", "2", "--scale", "3"},
        {"--headless", "--keys", "x", "--keys-file", File("keys.txt")},
        // flags given twice, also under their two names
        {"--headless", "--headless", "--final-snap", File("a.txt")},
        {"--fullscreen", "--fullscreen", "--headless", "--final-snap", File("a.txt")},
        {"--help", "--help"},
        {"-h", "--help"},
        {"--terminal", "--terminal", "--final-snap", File("a.txt")},
        // key script files beyond 16 MiB, also endless ones
        {"--headless", "--keys-file", File("huge.txt"), "--final-snap", File("a.txt")},
        {"--headless", "--keys-file", "/dev/zero", "--final-snap", File("a.txt")}}) {
    r = Probe(bad);
    EXPECT_EQ(r.exitCode, 2) << bad.back();
    EXPECT_FALSE(r.err.empty()) << bad.back();
    EXPECT_FALSE(std::filesystem::exists(File("a.txt")) || std::filesystem::exists(File("b.txt")));
  }
}

// A regular expression that matches `text` as it is.
std::string Literal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

TEST_F(HeadlessProbe, MessagesQuoteControlBytesAndCutLongItems) {
  // Given scripts, options and file names with bytes a terminal would act on, or huge,
  {
    std::ofstream(File("long.txt"), std::ios::binary) << "{" << std::string(16u << 19, 'z') << "}";
  }
  const std::string escape = "\x1b]0;owned\x07\x1b[2J";
  const std::string shown = Literal("\\x1B]0;owned\\x07\\x1B[2J");
  struct Case {
    std::vector<std::string> args;
    std::string err;  // a regular expression of the whole of standard error
  };
  const Case cases[] = {
      {{"--keys", "{" + escape + "}"},
       "console_probe: key script: unknown key or directive \\{" + shown + "\\}\n"},
      {{"--keys-file", File("long.txt")},
       "console_probe: key script: unknown key or directive \\{z{200}…\\}\n"},
      {{"--" + escape}, "console_probe: unknown option --" + shown + " \\(see --help\\)\n"},
      {{"--keys-file", File(escape)},
       "console_probe: cannot read key script file .*/" + shown + "\n"},
      {{"--keys", "kq", "--final-snap", File(escape + "/a.txt")},
       "console_probe: .*/" + shown + "/a\\.txt: No such file or directory\n"},
      {{"--keys", "kq", "--record", File(escape + "/keys.txt")},
       "console_probe: .*/" + shown + "/keys\\.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // when the program refuses them, then the message carries no control byte but its line
    // end, and no item beyond its first 200 characters.
    const ProcessResult r = Probe(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << r.err.substr(0, 400);
    EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
              1)
        << r.err.substr(0, 400);
  }
}

TEST_F(HeadlessProbe, AFailedWriteIsReportedOnceWithTheFileAndTheReason) {
  // Given files on a full device (small enough to sit in a write buffer) and in no folder
  const std::string fullTxt = File("full.txt");
  const std::string fullPng = File("full.png");
  std::filesystem::create_symlink("/dev/full", fullTxt);
  std::filesystem::create_symlink("/dev/full", fullPng);
  const std::string noFolder = File("none/a.png");
  const std::string full = ": No space left on device\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{"--keys", "k{snap:" + fullTxt + "}q"}, 2, "headless: " + fullTxt + full},
      {{"--keys", "k{snap:" + fullPng + "}q"}, 2, "headless: " + fullPng + full},
      // A folder that is missing is found before the session starts.
      {{"--keys", "k{snap:" + noFolder + "}q"},
       2,
       "console_probe: " + noFolder + ": No such file or directory\n"},
      // A normal end whose final snapshot is lost ends with 2; another end keeps its status
      {{"--keys", "kq", "--final-snap", fullTxt}, 2, "console_probe: " + fullTxt + full},
      {{"--keys", "kq", "--final-snap", fullPng}, 2, "console_probe: " + fullPng + full},
      {{"--keys", "z", "--final-snap", fullTxt}, 3, "console_probe: " + fullTxt + full},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // When the program runs
    const ProcessResult r = Probe(args);
    // Then the status tells of the failure and one line names the file and the reason
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
  // And help text that cannot be written is no success either
  const ProcessResult help = RunProcess("/bin/sh", {"-c", "exec \"$0\" --help >/dev/full",
                                                    testing_support::ProgramPath("console_probe")});
  EXPECT_EQ(help.exitCode, 2);
  EXPECT_EQ(help.err, "console_probe: standard output" + full);
}

}  // namespace
