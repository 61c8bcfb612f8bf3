// The key-script parser: items from pieces of every kind in many arrangements (so that each
// piece falls at every place of the parser's eight-byte words), the messages of faults with
// their byte numbers, and a key file's content parsed as the script it stands for.
#include "hosts/core/key_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/core/options.h"

namespace {

using Kind = hosts::KeyScript::Kind;

struct Expected {
  Kind kind = Kind::kKey;
  pc::KeyStroke key;
  std::string path;
  std::int64_t frames = 0;
};

Expected Key(std::uint8_t code, std::uint8_t scan = 0) {
  return {Kind::kKey, pc::KeyStroke{code, scan}, {}, 0};
}

struct Piece {
  std::string text;
  std::vector<Expected> items;
};

// Pieces of a script and their items. In a key file LF and CR LF type Enter (see FilePieces).
std::vector<Piece> ScriptPieces() {
  return {
      {"a", {Key('a')}},
      {"Z9", {Key('Z'), Key('9')}},
      {"\xc3\xa4", {Key(132)}},      // ä, two bytes
      {"\xe2\x96\x91", {Key(176)}},  // ░, three bytes
      {"\xe2\x98\xba", {Key(1)}},    // ☺, code 1
      {"\xc2\xa0", {Key(255)}},      // no-break space, code 255
      {"}", {Key('}')}},
      {"\r", {Key(13)}},
      {"\n", {Key(10)}},
      {"{{}", {Key('{', 26)}},
      {"{Enter}", {Key(13, 28)}},
      {"{F12}", {Key(0, 134)}},
      {"{Alt-e}", {Key(0, 18)}},
      {"{Shift-F1}", {Key(0, 84)}},
      {"{Ctrl-Alt-Shift-PgDn}", {Key(0, 161)}},
      {"{Ctrl-C}", {Key(3, 46)}},
      {"{Pause}", {{Kind::kPause, {}, {}, 0}}},
      {"{PgUp}", {Key(0, 73)}},
      {"{frames:0}", {{Kind::kFrames, {}, {}, 0}}},
      {"{frames:0007}", {{Kind::kFrames, {}, {}, 7}}},
      {"{snap:dir/s.txt}", {{Kind::kSnap, {}, "dir/s.txt", 0}}},
      {"{shot:a-rather-long-name-of-a-picture.png}",
       {{Kind::kShot, {}, "a-rather-long-name-of-a-picture.png", 0}}},
  };
}

std::vector<Piece> FilePieces() {
  std::vector<Piece> pieces = ScriptPieces();
  for (Piece& piece : pieces) {
    if (piece.text == "\n") piece.items = {Key(13, 28)};
    // A lone CR stays the code of Enter; one before an LF would join it into a line end.
    if (piece.text == "\r") piece = {"\rb", {Key(13), Key('b')}};
  }
  pieces.push_back({"\r\n", {Key(13, 28)}});
  return pieces;
}

// A deterministic arrangement of `count` pieces, and the items it must give.
std::string Arrange(const std::vector<Piece>& pieces, int count, std::uint32_t seed,
                    std::vector<Expected>& items) {
  std::string text;
  std::uint32_t state = seed;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const Piece& piece = pieces[(state >> 8) % pieces.size()];
    text += piece.text;
    items.insert(items.end(), piece.items.begin(), piece.items.end());
  }
  return text;
}

void ExpectItems(const hosts::KeyScript& script, const std::vector<Expected>& items,
                 const std::string& text) {
  ASSERT_EQ(script.Size(), items.size()) << text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const hosts::KeyScript::Item item = script.At(i);
    ASSERT_EQ(item.kind, items[i].kind) << i << " of " << text;
    EXPECT_EQ(item.key, items[i].key) << i << " of " << text;
    EXPECT_EQ(item.path, items[i].path) << i << " of " << text;
    EXPECT_EQ(item.frames, items[i].frames) << i << " of " << text;
  }
}

TEST(ParseKeyScript, GivesTheItemsOfEveryPieceWhereverItFalls) {
  // Given scripts of the pieces in many orders, of a few to many bytes
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::vector<Expected> items;
    const std::string text = Arrange(ScriptPieces(), static_cast<int>(seed % 40) + 1, seed, items);
    // When parsed
    hosts::KeyScript script;
    std::string error;
    ASSERT_TRUE(hosts::ParseKeyScript(text, script, error)) << text << ": " << error;
    // Then the items are the pieces' in order
    ExpectItems(script, items, text);
  }
}

TEST(ParseKeyFile, GivesTheItemsOfEveryPieceWithLineEndsAsEnter) {
  // Given key files of the pieces, line ends among them, ending in a character
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::vector<Expected> items;
    std::string text = Arrange(FilePieces(), static_cast<int>(seed % 40) + 1, seed, items);
    text += "x";
    items.push_back(Key('x'));
    // When parsed as a file, with and without a final line end
    for (const std::string ending : {"", "\n", "\r\n"}) {
      hosts::KeyScript script;
      std::string error;
      ASSERT_TRUE(hosts::ParseKeyFile(text + ending, script, error)) << text << ": " << error;
      // Then the items are the pieces', the final line end typing nothing
      ExpectItems(script, items, text + ending);
    }
  }
}

TEST(ParseKeyScript, RefusesFaultsWithTheirByteNumbers) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"abc\x01\x80", "key script: character at byte 4 has no code page 437 key code"},
      {"abcdefghijklmnop\xc3", "key script: character at byte 16 has no code page 437 key code"},
      {"12345678\xe2\x82\xac", "key script: character at byte 8 has no code page 437 key code"},
      {"\xc1\x81", "key script: character at byte 0 has no code page 437 key code"},  // overlong
      {"\xed\xa0\x80", "key script: character at byte 0 has no code page 437 key code"},
      {"\xf0\x9f\x98\x80", "key script: character at byte 0 has no code page 437 key code"},
      {std::string("ab\0c", 4), "key script: character at byte 2 has no code page 437 key code"},
      {"abcdefgh{Enter", "key script: \"{\" at byte 8 is never closed"},
      {"{Enter}{e}", "key script: unknown key or directive {e}"},
      {"{}", "key script: unknown key or directive {}"},
      {"{Ctrl-}", "key script: unknown key or directive {Ctrl-}"},
      {"{snap:.png}", "key script: {snap:FILE} needs a file name ending in .png or .txt"},
      {"{shot:a.gif}", "key script: {shot:FILE} needs a file name ending in .png or .txt"},
      {"{frames:}", "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:-1}", "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:+1}", "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:1x}", "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:100000001}", "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:99999999999999999999}",
       "key script: {frames:N} needs a whole number from 0 to 100000000"},
      {"{frames:60000000}{frames:40000001}",
       "key script: the {frames:N} of a script hold at most 100000000 frames in all"},
  };
  for (const Case& c : cases) {
    hosts::KeyScript script;
    std::string error;
    EXPECT_FALSE(hosts::ParseKeyScript(c.script, script, error)) << c.script;
    EXPECT_EQ(error, c.message) << c.script;
    EXPECT_EQ(script.Size(), 0u) << c.script;
  }
  hosts::KeyScript script;
  std::string error;
  EXPECT_TRUE(hosts::ParseKeyScript("{frames:100000000}", script, error)) << error;
}

TEST(ParseKeyFile, IsTheScriptOfTheFileMessagesIncluded) {
  // Given files that KeyFileScript turns into scripts, faults among them: their byte numbers
  // count in that script, and a line end inside braces closes them with its {Enter}
  const std::string files[] = {
      "0.5\n10\n1\nsn",
      "0.5\r\n10\r\nsn\r\n",
      "a\r\nb\nc\rd",
      "1\n\n",
      "\n",
      "",
      "x{Enter}\n{snap:a.txt}",
      "ok\n\xff",
      "ok\r\nok\n\xe2\x82\xac",
      "line\n{snap:a\n.png}",
      "line\r\n{frames:1\r\n2}",
      "{\n}",
      "{\r\n}",
      "one\n{F1",
      "one\n{F1\n",
      "one\n{F1\r\n",
      "one\r\n{{\n}",
      "{frames:99999999}\n{frames:2}\n",
  };
  for (const std::string& file : files) {
    hosts::KeyScript direct;
    hosts::KeyScript viaScript;
    std::string directError;
    std::string scriptError;
    // When parsed directly and as its script
    const bool directOk = hosts::ParseKeyFile(file, direct, directError);
    const bool scriptOk = hosts::ParseKeyScript(hosts::KeyFileScript(file), viaScript, scriptError);
    // Then both agree: the same outcome, message and items
    EXPECT_EQ(directOk, scriptOk) << file;
    EXPECT_EQ(directError, scriptError) << file;
    ASSERT_EQ(direct.Size(), viaScript.Size()) << file;
    for (std::size_t i = 0; i < direct.Size(); ++i) {
      EXPECT_EQ(direct.At(i).kind, viaScript.At(i).kind) << file;
      EXPECT_EQ(direct.At(i).key, viaScript.At(i).key) << file;
      EXPECT_EQ(direct.At(i).path, viaScript.At(i).path) << file;
      EXPECT_EQ(direct.At(i).frames, viaScript.At(i).frames) << file;
    }
  }
}

TEST(ParseKeyFile, CountsByteNumbersInTheFilesScript) {
  // Given a file whose third line holds a character without a code: "ab{Enter}cd{Enter}" is
  // 18 bytes of script before it
  hosts::KeyScript script;
  std::string error;
  // When parsed
  EXPECT_FALSE(hosts::ParseKeyFile("ab\ncd\r\n\x80", script, error));
  // Then the message counts in the script
  EXPECT_EQ(error, "key script: character at byte 18 has no code page 437 key code");
}

}  // namespace
