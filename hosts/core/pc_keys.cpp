#include "hosts/core/pc_keys.h"

#include <array>

namespace hosts::keys {

namespace {

using pc::KeyStroke;

constexpr KeyStroke kNone{};
constexpr KeyStroke C(std::uint8_t code, std::uint8_t scan) {
  return KeyStroke::Char(code, scan);
}
constexpr KeyStroke X(std::uint8_t scan) {
  return KeyStroke::Extended(scan);
}

// A key that moves the cursor or edits: the same stroke with Shift, its own ones with Ctrl and
// Alt (those of the enhanced keyboard for Ctrl+Up, Alt+arrows and the like).
constexpr PcKey Cursor(std::string_view name, std::string_view dom, int hid, int keypadHid,
                       std::string_view keypadDom, std::uint8_t plain, std::uint8_t ctrl,
                       std::uint8_t alt) {
  return {name, dom, hid, keypadHid, keypadDom, X(plain), X(plain), X(ctrl), X(alt), false};
}

// F1 to F10: 59 to 68, with Shift 84 to 93, with Ctrl 94 to 103, with Alt 104 to 113.
constexpr PcKey Function(std::string_view name, std::string_view dom, int n) {
  const auto i = static_cast<std::uint8_t>(n - 1);
  return {name, dom, 57 + n, 0, "", X(59 + i), X(84 + i), X(94 + i), X(104 + i), false};
}

// A letter key: the letter, the capital with Shift, 1 to 26 with Ctrl, 0 and the scan code with
// Alt.
constexpr PcKey Letter(std::string_view name, std::string_view dom, std::uint8_t scan) {
  const char c = name[0];
  return {name,
          dom,
          4 + (c - 'a'),
          0,
          "",
          C(static_cast<std::uint8_t>(c), scan),
          C(static_cast<std::uint8_t>(c - 'a' + 'A'), scan),
          C(static_cast<std::uint8_t>(c - 'a' + 1), scan),
          X(scan),
          true};
}

// A key of the digit row: with Alt 0 and 120 to 131 (1 to 9, 0, minus, equals).
constexpr PcKey Digit(std::string_view name, std::string_view dom, int hid, char shifted,
                      std::uint8_t scan, KeyStroke ctrl, std::uint8_t alt) {
  return {name,
          dom,
          hid,
          0,
          "",
          C(static_cast<std::uint8_t>(name[0]), scan),
          C(static_cast<std::uint8_t>(shifted), scan),
          ctrl,
          X(alt),
          true};
}

constexpr std::array<PcKey, 65> kTable = {{
    {"Enter", "Enter", 40, 88, "NumpadEnter", C(13, 28), C(13, 28), C(10, 28), X(28), false},
    {"Esc", "Escape", 41, 0, "", C(27, 1), C(27, 1), C(27, 1), X(1), false},
    {"Backspace", "Backspace", 42, 0, "", C(8, 14), C(8, 14), C(127, 14), X(14), false},
    {"Tab", "Tab", 43, 0, "", C(9, 15), X(15), X(148), X(165), false},
    Cursor("Up", "ArrowUp", 82, 96, "Numpad8", 72, 141, 152),
    Cursor("Down", "ArrowDown", 81, 90, "Numpad2", 80, 145, 160),
    Cursor("Left", "ArrowLeft", 80, 92, "Numpad4", 75, 115, 155),
    Cursor("Right", "ArrowRight", 79, 94, "Numpad6", 77, 116, 157),
    Cursor("Home", "Home", 74, 95, "Numpad7", 71, 119, 151),
    Cursor("End", "End", 77, 89, "Numpad1", 79, 117, 159),
    Cursor("PgUp", "PageUp", 75, 97, "Numpad9", 73, 132, 153),
    Cursor("PgDn", "PageDown", 78, 91, "Numpad3", 81, 118, 161),
    Cursor("Ins", "Insert", 73, 98, "Numpad0", 82, 146, 162),
    Cursor("Del", "Delete", 76, 99, "NumpadDecimal", 83, 147, 163),
    Function("F1", "F1", 1),
    Function("F2", "F2", 2),
    Function("F3", "F3", 3),
    Function("F4", "F4", 4),
    Function("F5", "F5", 5),
    Function("F6", "F6", 6),
    Function("F7", "F7", 7),
    Function("F8", "F8", 8),
    Function("F9", "F9", 9),
    Function("F10", "F10", 10),
    // F11 and F12 came with the enhanced keyboard, with codes of their own.
    {"F11", "F11", 68, 0, "", X(133), X(135), X(137), X(139), false},
    {"F12", "F12", 69, 0, "", X(134), X(136), X(138), X(140), false},
    Letter("a", "KeyA", 30),
    Letter("b", "KeyB", 48),
    Letter("c", "KeyC", 46),
    Letter("d", "KeyD", 32),
    Letter("e", "KeyE", 18),
    Letter("f", "KeyF", 33),
    Letter("g", "KeyG", 34),
    Letter("h", "KeyH", 35),
    Letter("i", "KeyI", 23),
    Letter("j", "KeyJ", 36),
    Letter("k", "KeyK", 37),
    Letter("l", "KeyL", 38),
    Letter("m", "KeyM", 50),
    Letter("n", "KeyN", 49),
    Letter("o", "KeyO", 24),
    Letter("p", "KeyP", 25),
    Letter("q", "KeyQ", 16),
    Letter("r", "KeyR", 19),
    Letter("s", "KeyS", 31),
    Letter("t", "KeyT", 20),
    Letter("u", "KeyU", 22),
    Letter("v", "KeyV", 47),
    Letter("w", "KeyW", 17),
    Letter("x", "KeyX", 45),
    Letter("y", "KeyY", 21),
    Letter("z", "KeyZ", 44),
    // Ctrl+2 is NUL, which the BIOS gives as an extended key; Ctrl+6 and Ctrl+- are 30 and 31.
    Digit("1", "Digit1", 30, '!', 2, kNone, 120),
    Digit("2", "Digit2", 31, '@', 3, X(3), 121),
    Digit("3", "Digit3", 32, '#', 4, kNone, 122),
    Digit("4", "Digit4", 33, '$', 5, kNone, 123),
    Digit("5", "Digit5", 34, '%', 6, kNone, 124),
    Digit("6", "Digit6", 35, '^', 7, C(30, 7), 125),
    Digit("7", "Digit7", 36, '&', 8, kNone, 126),
    Digit("8", "Digit8", 37, '*', 9, kNone, 127),
    Digit("9", "Digit9", 38, '(', 10, kNone, 128),
    Digit("0", "Digit0", 39, ')', 11, kNone, 129),
    Digit("-", "Minus", 45, '_', 12, C(31, 12), 130),
    Digit("=", "Equal", 46, '+', 13, kNone, 131),
    // Pause enters nothing into the buffer: the BIOS holds the program until the next key.
    {"Pause", "Pause", 72, 0, "", kNone, kNone, kNone, kNone, false},
}};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names of more than one character, looked up through an open-addressed table of the key
// indices (kNoKey for an empty slot) by a hash of the name: key scripts name keys by the million.
constexpr std::uint8_t kNoKey = 0xFF;
constexpr std::size_t kNameSlots = 256;
constexpr std::size_t NameSlot(std::string_view name) {
  std::size_t h = name.size();
  for (const char c : name) h = h * 31 + static_cast<unsigned char>(c);
  return h % kNameSlots;
}
constexpr std::array<std::uint8_t, kNameSlots> kByName = [] {
  std::array<std::uint8_t, kNameSlots> slots{};
  for (auto& slot : slots) slot = kNoKey;
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].name.size() < 2) continue;
    std::size_t at = NameSlot(kTable[i].name);
    while (slots[at] != kNoKey) at = (at + 1) % kNameSlots;
    slots[at] = static_cast<std::uint8_t>(i);
  }
  return slots;
}();
// The keys named by one character, by that character.
constexpr std::array<std::uint8_t, 256> kByCharacter = [] {
  std::array<std::uint8_t, 256> keys{};
  for (auto& key : keys) key = kNoKey;
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].name.size() == 1) {
      keys[static_cast<unsigned char>(kTable[i].name[0])] = static_cast<std::uint8_t>(i);
    }
  }
  return keys;
}();

}  // namespace

bool IsPause(const PcKey& key) {
  return key.name == "Pause";
}

std::span<const PcKey> Table() {
  return kTable;
}

const PcKey* FindByName(std::string_view name) {
  if (name.size() == 1) {
    const std::uint8_t i = kByCharacter[static_cast<unsigned char>(Lower(name[0]))];
    return i == kNoKey ? nullptr : &kTable[i];
  }
  for (std::size_t at = NameSlot(name); kByName[at] != kNoKey; at = (at + 1) % kNameSlots) {
    const PcKey& key = kTable[kByName[at]];
    if (key.name == name) return &key;
  }
  return nullptr;
}

const PcKey* FindByDomCode(std::string_view code, bool* onKeypad) {
  if (onKeypad) *onKeypad = false;
  if (code.empty()) return nullptr;
  for (const PcKey& key : kTable) {
    if (key.domCode == code) return &key;
    if (key.keypadDomCode == code) {
      if (onKeypad) *onKeypad = true;
      return &key;
    }
  }
  return nullptr;
}

const PcKey* FindByHidUsage(int usage, bool* onKeypad) {
  if (onKeypad) *onKeypad = false;
  if (usage <= 0) return nullptr;
  for (const PcKey& key : kTable) {
    if (key.hidUsage == usage) return &key;
    if (key.keypadHidUsage == usage) {
      if (onKeypad) *onKeypad = true;
      return &key;
    }
  }
  return nullptr;
}

std::optional<pc::KeyStroke> Stroke(const PcKey& key, unsigned modifiers) {
  const KeyStroke stroke = (modifiers & kAlt)     ? key.alt
                           : (modifiers & kCtrl)  ? key.ctrl
                           : (modifiers & kShift) ? key.shift
                                                  : key.plain;
  if (stroke == kNone) return std::nullopt;
  return stroke;
}

std::optional<pc::KeyStroke> StrokeOfName(std::string_view name) {
  unsigned modifiers = 0;
  for (;;) {
    if (name.substr(0, 6) == "Shift-" && name.size() > 6) {
      modifiers |= kShift;
      name.remove_prefix(6);
    } else if (name.substr(0, 5) == "Ctrl-" && name.size() > 5) {
      modifiers |= kCtrl;
      name.remove_prefix(5);
    } else if (name.substr(0, 4) == "Alt-" && name.size() > 4) {
      modifiers |= kAlt;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  const PcKey* key = FindByName(name);
  if (!key || (key->typesCharacter && modifiers == 0)) return std::nullopt;
  return Stroke(*key, modifiers);
}

}  // namespace hosts::keys
