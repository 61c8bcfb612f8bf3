// The key table: names, the front ends' key codes and what the PC gives with Shift, Ctrl, Alt.
#include "hosts/core/pc_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using hosts::keys::StrokeOfName;
using pc::KeyStroke;

TEST(PcKeys, ScriptNamesGiveWhatThePcGives) {
  struct Case {
    const char* name;
    std::optional<KeyStroke> stroke;
  };
  const Case cases[] = {
      {"Enter", KeyStroke::Char(13, 28)},
      {"Esc", KeyStroke::Char(27, 1)},
      {"Tab", KeyStroke::Char(9, 15)},
      {"Ctrl-C", KeyStroke::Char(3, 46)},
      {"Ctrl-c", KeyStroke::Char(3, 46)},
      {"Ctrl-A", KeyStroke::Char(1, 30)},
      {"Ctrl-Z", KeyStroke::Char(26, 44)},
      {"F1", KeyStroke::Extended(59)},
      {"F10", KeyStroke::Extended(68)},
      {"F11", KeyStroke::Extended(133)},
      {"F12", KeyStroke::Extended(134)},
      {"Up", KeyStroke::Extended(72)},
      {"Del", KeyStroke::Extended(83)},
      // Alt+letter: 0 and the letter key's scan code; Alt+digit: 0 and 120 to 129.
      {"Alt-e", KeyStroke::Extended(18)},
      {"Alt-E", KeyStroke::Extended(18)},
      {"Alt-q", KeyStroke::Extended(16)},
      {"Alt-m", KeyStroke::Extended(50)},
      {"Alt-1", KeyStroke::Extended(120)},
      {"Alt-9", KeyStroke::Extended(128)},
      {"Alt-0", KeyStroke::Extended(129)},
      {"Alt--", KeyStroke::Extended(130)},
      {"Alt-=", KeyStroke::Extended(131)},
      // Shift, Ctrl, Alt with F1 to F10: 84-93, 94-103, 104-113.
      {"Shift-F1", KeyStroke::Extended(84)},
      {"Shift-F10", KeyStroke::Extended(93)},
      {"Ctrl-F1", KeyStroke::Extended(94)},
      {"Ctrl-F10", KeyStroke::Extended(103)},
      {"Alt-F1", KeyStroke::Extended(104)},
      {"Alt-F10", KeyStroke::Extended(113)},
      // F11 and F12: 133/134, Shift 135/136, Ctrl 137/138, Alt 139/140.
      {"Shift-F11", KeyStroke::Extended(135)},
      {"Shift-F12", KeyStroke::Extended(136)},
      {"Ctrl-F11", KeyStroke::Extended(137)},
      {"Ctrl-F12", KeyStroke::Extended(138)},
      {"Alt-F11", KeyStroke::Extended(139)},
      {"Alt-F12", KeyStroke::Extended(140)},
      // Ctrl with the cursor keys.
      {"Ctrl-Left", KeyStroke::Extended(115)},
      {"Ctrl-Right", KeyStroke::Extended(116)},
      {"Ctrl-End", KeyStroke::Extended(117)},
      {"Ctrl-PgDn", KeyStroke::Extended(118)},
      {"Ctrl-Home", KeyStroke::Extended(119)},
      {"Ctrl-PgUp", KeyStroke::Extended(132)},
      {"Ctrl-Up", KeyStroke::Extended(141)},
      {"Ctrl-Down", KeyStroke::Extended(145)},
      {"Shift-Tab", KeyStroke::Extended(15)},
      {"Shift-Left", KeyStroke::Extended(75)},
      {"Ctrl-Enter", KeyStroke::Char(10, 28)},
      {"Ctrl-2", KeyStroke::Extended(3)},
      // Alt counts before Ctrl, Ctrl before Shift.
      {"Ctrl-Alt-Del", KeyStroke::Extended(163)},
      {"Shift-Ctrl-F1", KeyStroke::Extended(94)},
      {"Alt-Shift-F1", KeyStroke::Extended(104)},
      // Not keys: a character key without a modifier, a combination the PC lacks, no name.
      {"e", std::nullopt},
      {"1", std::nullopt},
      {"Ctrl-1", std::nullopt},
      {"Alt-", std::nullopt},
      {"Alt-ee", std::nullopt},
      {"Meta-e", std::nullopt},
      {"alt-e", std::nullopt},
      {"F13", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StrokeOfName(c.name), c.stroke) << c.name;
}

TEST(PcKeys, EveryFrontEndCodeNamesOneKey) {
  // Given the table, then no name, browser code or HID usage stands for two keys, and each
  // finds its own key again.
  std::set<std::string> names, codes;
  std::set<int> usages;
  for (const hosts::keys::PcKey& key : hosts::keys::Table()) {
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    EXPECT_TRUE(codes.insert(std::string(key.domCode)).second) << key.name;
    EXPECT_TRUE(usages.insert(key.hidUsage).second) << key.name;
    EXPECT_EQ(hosts::keys::FindByName(key.name), &key);
    bool keypad = true;
    EXPECT_EQ(hosts::keys::FindByDomCode(key.domCode, &keypad), &key);
    EXPECT_FALSE(keypad);
    EXPECT_EQ(hosts::keys::FindByHidUsage(key.hidUsage, &keypad), &key);
    EXPECT_FALSE(keypad);
    if (key.keypadHidUsage != 0) {
      EXPECT_TRUE(usages.insert(key.keypadHidUsage).second) << key.name;
      EXPECT_TRUE(codes.insert(std::string(key.keypadDomCode)).second) << key.name;
      EXPECT_EQ(hosts::keys::FindByHidUsage(key.keypadHidUsage, &keypad), &key);
      EXPECT_TRUE(keypad);
      EXPECT_EQ(hosts::keys::FindByDomCode(key.keypadDomCode, &keypad), &key);
      EXPECT_TRUE(keypad);
    }
    // Pause gives no stroke at all; a key without a character gives its plain stroke; one
    // with a character types it.
    if (hosts::keys::IsPause(key)) {
      for (const unsigned modifiers :
           {0u, hosts::keys::kShift, hosts::keys::kCtrl, hosts::keys::kAlt}) {
        EXPECT_FALSE(hosts::keys::Stroke(key, modifiers).has_value()) << modifiers;
      }
      continue;
    }
    const auto plain = hosts::keys::Stroke(key, 0);
    ASSERT_TRUE(plain.has_value()) << key.name;
    if (key.typesCharacter) {
      EXPECT_EQ(plain->code, static_cast<std::uint8_t>(key.name[0]));
    }
  }
  EXPECT_EQ(hosts::keys::FindByName("Numpad8"), nullptr);
  EXPECT_EQ(hosts::keys::FindByDomCode(""), nullptr);
  EXPECT_EQ(hosts::keys::FindByHidUsage(0), nullptr);
}

TEST(PcKeys, AltCodesOfLettersAreTheirScanCodes) {
  // The letter rows of the PC keyboard: QWERTYUIOP from 16, ASDFGHJKL from 30, ZXCVBNM from 44.
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int starts[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string name = std::string("Alt-") + rows[r][i];
      EXPECT_EQ(StrokeOfName(name), KeyStroke::Extended(static_cast<std::uint8_t>(starts[r] + i)))
          << name;
      EXPECT_EQ(StrokeOfName(std::string("Ctrl-") + rows[r][i]),
                KeyStroke::Char(static_cast<std::uint8_t>(rows[r][i] - 'a' + 1),
                                static_cast<std::uint8_t>(starts[r] + i)))
          << name;
    }
  }
}

}  // namespace
