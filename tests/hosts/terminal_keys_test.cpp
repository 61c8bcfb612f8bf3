// The decoder of terminal input: characters, control keys and the escape sequences of the
// xterm and VT220 families, as PC key strokes.
#include "hosts/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::KeyStroke;
namespace scan = pc::scan;

// Feeds `bytes`; with `timeout`, the escape timeout passes afterwards.
std::vector<KeyStroke> Decode(const std::string& bytes, bool timeout = false) {
  hosts::TerminalKeyDecoder decoder;
  std::vector<KeyStroke> keys;
  for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  if (timeout) decoder.Timeout(keys);
  return keys;
}

std::vector<int> Codes(const std::vector<KeyStroke>& keys) {
  // As ReadKey delivers them: an extended key as 0 and its scan code.
  std::vector<int> codes;
  for (const KeyStroke& k : keys) {
    codes.push_back(k.code);
    if (k.IsExtended()) codes.push_back(k.scan);
  }
  return codes;
}

std::string Show(const std::string& bytes) {
  std::string s;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x1B) {
      s += "ESC";
    } else if (u < 0x20 || u >= 0x7F) {
      s += "\\x" + std::to_string(u);
    } else {
      s += c;
    }
  }
  return s;
}

struct Case {
  std::string bytes;
  std::vector<int> codes;
};

void ExpectCases(const std::vector<Case>& cases, bool timeout = false) {
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(Decode(c.bytes, timeout)), c.codes) << Show(c.bytes);
  }
}

TEST(TerminalKeys, CharactersAndControlKeysGiveTheirPcCodes) {
  // Given the bytes of one key each, when decoded, then the key codes of the PC come out.
  ExpectCases({
      {"a", {'a'}},
      {"Z", {'Z'}},
      {" ", {' '}},
      {"~", {'~'}},
      {"\r", {13}},        // Enter as CR
      {"\n", {13}},        // Enter as LF (a terminal that maps CR to LF)
      {"\r\n", {13}},      // CR LF is one Enter
      {"\n\n", {13, 13}},  // two LFs are two
      {"\r\r", {13, 13}},
      {"\x7f", {8}},  // Backspace as DEL
      {"\x08", {8}},  // Backspace as BS
      {"\t", {9}},
      {"\x03", {3}},  // Ctrl-C is a key, not a signal
      {"\x1a", {26}},
      {std::string(1, '\0'), {0, 3}},  // Ctrl-@ is extended on the PC
  });
}

TEST(TerminalKeys, ControlKeysCarryTheScanCodesOfTheirPcKeys) {
  const std::vector<KeyStroke> keys = Decode("\r\x7f\t\x03");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], KeyStroke::Char(13, 28));
  EXPECT_EQ(keys[1], KeyStroke::Char(8, 14));
  EXPECT_EQ(keys[2], KeyStroke::Char(9, 15));
  EXPECT_EQ(keys[3], KeyStroke::Char(3, 46));
}

TEST(TerminalKeys, Utf8CharactersBecomeCodePage437) {
  ExpectCases({
      {"\xc3\xa4", {132}},               // ä
      {"\xc3\xbc", {129}},               // ü
      {"\xc3\x9f", {225}},               // ß
      {"\xc3\x84", {142}},               // Ä
      {"\xe2\x96\x91", {176}},           // ░, three bytes
      {"\xc3\xa4\xc3\xb6", {132, 148}},  // äö
      {"\xe2\x82\xac", {}},              // € has no code page 437 form
      {"\xf0\x9f\x98\x80x", {'x'}},      // nor has an emoji; the next key is kept
      {"\xff"
       "a",
       {'a'}},  // an invalid byte is dropped
      {"\x80"
       "a",
       {'a'}},  // as is a stray continuation byte
      {"\xc3"
       "a",
       {'a'}},  // a character cut short is dropped
      {"\xe2\x96\r", {13}},
  });
}

TEST(TerminalKeys, CursorAndEditingKeysAreExtended) {
  ExpectCases({
      // CSI forms (normal cursor mode)
      {"\x1b[A", {0, scan::kUp}},
      {"\x1b[B", {0, scan::kDown}},
      {"\x1b[C", {0, scan::kRight}},
      {"\x1b[D", {0, scan::kLeft}},
      {"\x1b[H", {0, scan::kHome}},
      {"\x1b[F", {0, scan::kEnd}},
      // SS3 forms (application cursor mode)
      {"\x1bOA", {0, scan::kUp}},
      {"\x1bOB", {0, scan::kDown}},
      {"\x1bOC", {0, scan::kRight}},
      {"\x1bOD", {0, scan::kLeft}},
      {"\x1bOH", {0, scan::kHome}},
      {"\x1bOF", {0, scan::kEnd}},
      // VT220 CSI n ~ forms, with the rxvt and Linux console variants of Home and End
      {"\x1b[1~", {0, scan::kHome}},
      {"\x1b[7~", {0, scan::kHome}},
      {"\x1b[4~", {0, scan::kEnd}},
      {"\x1b[8~", {0, scan::kEnd}},
      {"\x1b[2~", {0, scan::kIns}},
      {"\x1b[3~", {0, scan::kDel}},
      {"\x1b[5~", {0, scan::kPgUp}},
      {"\x1b[6~", {0, scan::kPgDn}},
      // Shift-Tab
      {"\x1b[Z", {0, 15}},
  });
}

TEST(TerminalKeys, FunctionKeysF1ToF12) {
  ExpectCases({
      {"\x1bOP", {0, 59}},
      {"\x1bOQ", {0, 60}},
      {"\x1bOR", {0, 61}},
      {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}},
      {"\x1b[12~", {0, 60}},
      {"\x1b[13~", {0, 61}},
      {"\x1b[14~", {0, 62}},
      {"\x1b[15~", {0, 63}},
      {"\x1b[17~", {0, 64}},
      {"\x1b[18~", {0, 65}},
      {"\x1b[19~", {0, 66}},
      {"\x1b[20~", {0, 67}},
      {"\x1b[21~", {0, 68}},
      {"\x1b[23~", {0, 133}},
      {"\x1b[24~", {0, 134}},
      // The Linux console's F1 to F5
      {"\x1b[[A", {0, 59}},
      {"\x1b[[B", {0, 60}},
      {"\x1b[[C", {0, 61}},
      {"\x1b[[D", {0, 62}},
      {"\x1b[[E", {0, 63}},
  });
}

TEST(TerminalKeys, ModifierParametersGiveThePcModifiedKeys) {
  // xterm's parameter is 1 + Shift 1, Alt 2, Ctrl 4, Meta 8; the PC counts Alt before Ctrl
  // before Shift.
  ExpectCases({
      {"\x1b[1;5A", {0, 141}},    // Ctrl-Up
      {"\x1b[1;2B", {0, 80}},     // Shift-Down is Down on the PC
      {"\x1b[1;3D", {0, 155}},    // Alt-Left
      {"\x1b[1;5D", {0, 115}},    // Ctrl-Left
      {"\x1b[1;5C", {0, 116}},    // Ctrl-Right
      {"\x1b[1;5H", {0, 119}},    // Ctrl-Home
      {"\x1b[1;5F", {0, 117}},    // Ctrl-End
      {"\x1b[5;5~", {0, 132}},    // Ctrl-PgUp
      {"\x1b[6;5~", {0, 118}},    // Ctrl-PgDn
      {"\x1b[1;2P", {0, 84}},     // Shift-F1, xterm
      {"\x1bO2Q", {0, 85}},       // Shift-F2, older xterm
      {"\x1b[15;2~", {0, 88}},    // Shift-F5
      {"\x1b[21;5~", {0, 103}},   // Ctrl-F10
      {"\x1b[1;3P", {0, 104}},    // Alt-F1
      {"\x1b[23;2~", {0, 135}},   // Shift-F11
      {"\x1b[24;5~", {0, 138}},   // Ctrl-F12
      {"\x1b[24;3~", {0, 140}},   // Alt-F12
      {"\x1b[5;3~", {0, 153}},    // Alt-PgUp
      {"\x1b[3;5:1~", {0, 147}},  // Ctrl-Del, with a sub-parameter
      {"\x1b[1;6A", {0, 141}},    // Ctrl-Shift-Up: Ctrl counts
      {"\x1b[1;7A", {0, 152}},    // Ctrl-Alt-Up: Alt counts
      {"\x1b[1;9A", {0, 152}},    // Meta-Up as Alt-Up
      {"\x1b[Z", {0, 15}},        // Shift-Tab
      {"\x1b[1;99A", {0, 72}},    // a modifier no key sends: the plain key
  });
}

TEST(TerminalKeys, ApplicationKeypadGivesItsCharacters) {
  ExpectCases({
      {"\x1bOM", {13}},
      {"\x1bOp", {'0'}},
      {"\x1bOy", {'9'}},
      {"\x1bOk", {'+'}},
      {"\x1bOm", {'-'}},
      {"\x1bOj", {'*'}},
      {"\x1bOo", {'/'}},
      {"\x1bOn", {'.'}},
  });
}

TEST(TerminalKeys, UnknownAndMalformedSequencesAreDroppedWithoutLosingLaterKeys) {
  ExpectCases({
      {"\x1b[99~a", {'a'}},                             // no such key
      {"\x1b[?1;2cb", {'b'}},                           // a terminal's answer, not a key
      {"\x1b[" + std::string(100, '1') + "~c", {'c'}},  // overlong parameters
      // Numbers beyond every key's, however long, name none (4294967301 is 5 modulo 2^32)
      {"\x1b[4294967301~e", {'e'}},
      {"\x1b[2147483653~f", {'f'}},
      {"\x1b[0000000000000005~", {0, scan::kPgUp}},
      {"\x1b[9999999999999999~g", {'g'}},
      {"\x1b[1\r", {13}},                // cut short by a control key
      {"\x1b[1\x1b[A", {0, scan::kUp}},  // cut short by the next sequence
      {"\x1b[E", {}},                    // keypad 5 without NumLock
      {"\x1b[[Zd", {'d'}},               // not a Linux console key
  });
}

TEST(TerminalKeys, SequencesAreDecodedWhateverTheirCompany) {
  // Given several keys in one read, when decoded, then each comes out in order.
  EXPECT_EQ(Codes(Decode("x\x1b[Ay\x1bOP\x1b[6~\r\xc3\xa4")),
            (std::vector<int>{'x', 0, scan::kUp, 'y', 0, 59, 0, scan::kPgDn, 13, 132}));
}

TEST(TerminalKeys, LoneEscapeIsTheEscapeKeyOnlyAfterTheTimeout) {
  // Given an Escape byte, when nothing follows, then no key is known yet:
  hosts::TerminalKeyDecoder decoder;
  std::vector<KeyStroke> keys;
  decoder.Feed(0x1B, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  // when the timeout passes, then it is the Escape key (code 27, scan code 1).
  decoder.Timeout(keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], KeyStroke::Char(27, 1));
  EXPECT_FALSE(decoder.Pending());
  // A timeout with nothing pending gives nothing.
  decoder.Timeout(keys);
  EXPECT_EQ(keys.size(), 1u);
}

TEST(TerminalKeys, TimeoutEndsWhatIsUnfinished) {
  ExpectCases(
      {
          {"\x1b", {27}},
          {"\x1b\x1b", {27, 27}},  // Escape twice
          {"\x1b[", {27, '['}},    // Alt-[ as Escape and "["
          {"\x1bO", {0, 24}},      // Alt-O
          {"\x1b[1", {}},          // a sequence that never finished
          {"\x1b[1;5", {}},
          {"\x1b[[", {}},
          {"\xc3", {}},  // half a character
          {"a", {'a'}},  // nothing pending
      },
      true);
}

TEST(TerminalKeys, EscapeFollowedByALetterOrDigitIsAltWithIt) {
  // As Alt sends a key: no timeout is needed to tell these apart. Alt+letter is 0 and the
  // letter key's scan code, Alt+digit 0 and 120 to 129.
  ExpectCases({
      {"\x1bx", {0, 45}},
      {"\x1b"
       "e",
       {0, 18}},
      {"\x1b"
       "E",
       {0, 18}},
      {"\x1b"
       "1",
       {0, 120}},
      {"\x1b"
       "0",
       {0, 129}},
      {"\x1b-", {0, 130}},
  });
  // Keys without an Alt code of their own: the Escape key, then that key.
  ExpectCases({
      {"\x1b,", {27, ','}},
      {"\x1b\r", {27, 13}},
      {"\x1b\xc3\xa4", {27, 132}},
  });
  // And no decoder state is left behind.
  hosts::TerminalKeyDecoder decoder;
  std::vector<KeyStroke> keys;
  for (const char c : std::string("\x1bq")) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeys, PendingWhileASequenceIsUnfinished) {
  hosts::TerminalKeyDecoder decoder;
  std::vector<KeyStroke> keys;
  const std::string bytes = "\x1b[15;2~";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    decoder.Feed(static_cast<std::uint8_t>(bytes[i]), keys);
    EXPECT_EQ(decoder.Pending(), i + 1 < bytes.size()) << i;
  }
  EXPECT_EQ(Codes(keys), (std::vector<int>{0, 88}));
}

TEST(TerminalKeys, CsiPAloneIsPauseInItsPlaceAmongTheKeys) {
  // The Linux console sends CSI P for Pause; with a modifier it stays xterm's F1.
  EXPECT_EQ(Decode("a\x1b[Pb"),
            (std::vector<KeyStroke>{KeyStroke::Char('a'), hosts::kPause, KeyStroke::Char('b')}));
  EXPECT_EQ(Decode("\x1b[1;2P"), (std::vector<KeyStroke>{KeyStroke::Extended(84)}));
  EXPECT_EQ(Decode("\x1bOP"), (std::vector<KeyStroke>{KeyStroke::Extended(59)}));
}

}  // namespace

namespace {

TEST(TerminalKeys, CtrlAltSAndCtrlAltCAreTheFrontEndsKeysInTheirOrder) {
  struct CommandCase {
    std::string bytes;
    std::vector<int> codes;  // the PC keys around them
    std::vector<hosts::TerminalCommand> commands;
  };
  using C = hosts::TerminalCommand;
  const std::vector<CommandCase> cases = {
      {"\x1b\x13", {}, {C::kSaveScreen}},
      {"\x1b\x03", {}, {C::kToggleCapture}},
      {"a\x1b\x13"
       "b\x1b\x03\x1b\x03",
       {'a', 'b'},
       {C::kSaveScreen, C::kToggleCapture, C::kToggleCapture}},
      // Without Escape they stay the program's keys: Ctrl-S and Ctrl-C.
      {"\x13\x03", {0x13, 3}, {}},
  };
  for (const CommandCase& c : cases) {
    // Given the bytes of a terminal
    hosts::TerminalKeyDecoder decoder;
    std::vector<KeyStroke> keys;
    // When they are decoded
    for (const char b : c.bytes) decoder.Feed(static_cast<std::uint8_t>(b), keys);
    // Then the front end's keys are apart from the PC's, and nothing waits for more bytes
    EXPECT_EQ(Codes(keys), c.codes) << Show(c.bytes);
    EXPECT_EQ(decoder.Commands(), c.commands) << Show(c.bytes);
    EXPECT_FALSE(decoder.Pending()) << Show(c.bytes);
  }
}

}  // namespace
