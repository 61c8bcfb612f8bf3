// Keyboard buffer, text screen and code page 437 mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/text_screen.h"

namespace {

TEST(Keyboard, KeepsOrderAndDropsKeysBeyondCapacity) {
  // Given an empty buffer, when more keys arrive than it holds,
  pc::Keyboard keys;
  int accepted = 0;
  for (int i = 0; i < 40; ++i)
    accepted += keys.Push(pc::KeyStroke::Char(static_cast<std::uint8_t>('a' + i % 26)));
  // then exactly the capacity is kept, the first keys in their order, the rest dropped.
  EXPECT_EQ(accepted, pc::Keyboard::kCapacity);
  EXPECT_TRUE(keys.Full());
  for (int i = 0; i < pc::Keyboard::kCapacity; ++i) {
    EXPECT_EQ(keys.Pop().code, 'a' + i);
  }
  EXPECT_TRUE(keys.Empty());
  // and the ring keeps working after wrapping around.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i)
      ASSERT_TRUE(keys.Push(pc::KeyStroke::Extended(static_cast<std::uint8_t>(i))));
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(keys.Pop(), pc::KeyStroke::Extended(static_cast<std::uint8_t>(i)));
  }
}

std::string RowText(const pc::TextScreen& s, int row) {
  std::string text;
  for (int x = 0; x < pc::TextScreen::kColumns; ++x) text += static_cast<char>(s.At(x, row).ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void PutString(pc::TextScreen& s, const std::string& text, std::uint8_t attr = 0x0F) {
  for (unsigned char c : text) s.Put(c, attr);
}

TEST(TextScreen, WritesAtCursorWithControlsAndWrapsAtColumn80) {
  pc::TextScreen s;
  PutString(s, "ab\r\ncd\x08X");
  EXPECT_EQ(RowText(s, 0), "ab");
  EXPECT_EQ(RowText(s, 1), "cX");
  EXPECT_EQ(s.At(0, 1).attr, 0x0F);
  s.SetCursor(78, 3);
  PutString(s, "123");
  EXPECT_EQ(RowText(s, 3).substr(78), "12");
  EXPECT_EQ(RowText(s, 4), "3");
  EXPECT_EQ(s.CursorX(), 1);
  EXPECT_EQ(s.CursorY(), 4);
}

TEST(TextScreen, LineEndOnBottomRowScrollsUpWithBlankRowInAttribute) {
  pc::TextScreen s;
  for (int row = 0; row < pc::TextScreen::kRows; ++row) {
    PutString(s, "row" + std::to_string(row));
    if (row < pc::TextScreen::kRows - 1) PutString(s, "\r\n");
  }
  PutString(s, "\r\n", 0x1E);
  EXPECT_EQ(RowText(s, 0), "row1");
  EXPECT_EQ(RowText(s, 23), "row24");
  EXPECT_EQ(RowText(s, 24), "");
  EXPECT_EQ(s.At(5, 24).attr, 0x1E);
  EXPECT_EQ(s.CursorY(), 24);
}

TEST(TextScreen, DeleteRowMovesLowerRowsUp) {
  pc::TextScreen s;
  PutString(s, "zero\r\none\r\ntwo\r\nthree");
  s.DeleteRow(1, 0x07);
  EXPECT_EQ(RowText(s, 0), "zero");
  EXPECT_EQ(RowText(s, 1), "two");
  EXPECT_EQ(RowText(s, 2), "three");
  EXPECT_EQ(RowText(s, 24), "");
}

TEST(Cp437, MapsBothWaysForTheCharactersTheProgramsUse) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {{'A', U'A'}, {132, U'ä'}, {129, U'ü'}, {148, U'ö'},       {225, U'ß'},
                        {1, U'☺'},   {196, U'─'}, {219, U'█'}, {0xFF, U'\u00A0'}, {127, U'⌂'}};
  for (const Case& c : cases) {
    EXPECT_EQ(pc::Cp437ToUnicode(c.code), c.unicode) << int(c.code);
    EXPECT_EQ(pc::UnicodeToCp437(c.unicode), c.code) << int(c.code);
  }
  EXPECT_EQ(pc::UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(pc::Utf8ToCp437("Räder für €"), std::string("R\x84"
                                                        "der f\x81r ?"));
}

TEST(Cp437, Utf8DecoderRejectsMalformedSequencesByteByByte) {
  const std::string bad[] = {"\xC3", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "\xFF", "\x80"};
  for (const std::string& text : bad) {
    std::size_t pos = 0;
    EXPECT_EQ(pc::DecodeUtf8(text, pos), 0xFFFDu) << text.size();
    EXPECT_EQ(pos, 1u);
  }
  std::string out;
  for (char32_t u : {U'a', U'ä', U'☺', U'\U0001F600'}) pc::AppendUtf8(out, u);
  std::size_t pos = 0;
  EXPECT_EQ(pc::DecodeUtf8(out, pos), U'a');
  EXPECT_EQ(pc::DecodeUtf8(out, pos), U'ä');
  EXPECT_EQ(pc::DecodeUtf8(out, pos), U'☺');
  EXPECT_EQ(pc::DecodeUtf8(out, pos), U'\U0001F600');
  EXPECT_EQ(pos, out.size());
}

// The inline decoder of long texts against the decoder and the table, over every sequence of
// up to three bytes (and the same cut short): the same code, 0 where they find none.
TEST(Cp437, InlineUtf8LookUpAgreesWithDecoderAndTable) {
  int mapped = 0;
  auto check = [&](const std::string& text) {
    std::size_t pos = 0;
    const char32_t u = pc::DecodeUtf8(text, pos);
    const int want = u == 0xFFFD ? 0 : std::max(pc::UnicodeToCp437(u), 0);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    int length = 0;
    const int got = pc::Cp437OfUtf8(p, p + text.size(), length);
    ASSERT_EQ(got, want) << std::hex << int(p[0]) << " " << text.size();
    if (got != 0) {
      EXPECT_EQ(static_cast<std::size_t>(length), pos);
      ++mapped;
    }
  };
  for (int b0 = 0; b0 < 256; ++b0) {
    check(std::string(1, static_cast<char>(b0)));
    if (b0 < 0xC0) continue;
    for (int b1 = 0; b1 < 256; ++b1) {
      const std::string two{static_cast<char>(b0), static_cast<char>(b1)};
      check(two);
      if (b0 < 0xE0 || (b1 & 0xC0) != 0x80) continue;
      for (int b2 = 0; b2 < 256; ++b2) check(two + static_cast<char>(b2));
    }
  }
  // ASCII but NUL, and the others that code page 437 shows once each: the 31 symbols of the
  // control codes, the house of 127 and the 128 upper characters
  EXPECT_EQ(mapped, 127 + 31 + 1 + 128);
}

}  // namespace
