#include "hosts/terminal/terminal_keys.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "hosts/core/pc_keys.h"
#include "pc/cp437.h"

namespace hosts {

namespace {

using pc::KeyStroke;

constexpr std::uint8_t kEsc = 0x1B;
// No key sends more parameter bytes than this; a longer run is noise and is dropped.
constexpr std::size_t kMaxParams = 16;

// The keys of the PC that the control characters are typed with, as the BIOS reports them.
constexpr KeyStroke kEnter = KeyStroke::Char(13, 28);
constexpr KeyStroke kEscape = KeyStroke::Char(27, 1);
constexpr KeyStroke kBackspace = KeyStroke::Char(8, 14);
constexpr KeyStroke kTab = KeyStroke::Char(9, 15);
constexpr KeyStroke kCtrlC = KeyStroke::Char(3, 46);
constexpr std::uint8_t kCtrlS = 0x13;
// Ctrl-@ (NUL) is an extended key on the PC: code 0 with scan code 3.
constexpr KeyStroke kCtrlAt = KeyStroke::Extended(3);

bool IsParameterByte(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;  // parameters 0x30-0x3F, intermediates 0x20-0x2F
}
bool IsFinalByte(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// The first numeric parameter of a sequence ("15;2" gives 15); -1 when there is none or the
// parameters hold something other than digits and separators (private forms such as "?1").
// A number beyond every key's is held at kBeyondAnyKey, so that no run of digits overflows.
constexpr int kBeyondAnyKey = 1000;
int FirstParameter(std::string_view params) {
  int value = -1;
  for (const char c : params) {
    if (c == ';' || c == ':') break;
    if (c < '0' || c > '9') return -1;
    value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), kBeyondAnyKey);
  }
  return value;
}

bool ParamsAreNumeric(std::string_view params) {
  for (const char c : params) {
    if ((c < '0' || c > '9') && c != ';' && c != ':') return false;
  }
  return true;
}

// The key that the final byte of CSI or SS3 names, nothing for none.
const keys::PcKey* CursorKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return keys::FindByName("Up");
    case 'B':
      return keys::FindByName("Down");
    case 'C':
      return keys::FindByName("Right");
    case 'D':
      return keys::FindByName("Left");
    case 'H':
      return keys::FindByName("Home");
    case 'F':
      return keys::FindByName("End");
    case 'P':
      return keys::FindByName("F1");
    case 'Q':
      return keys::FindByName("F2");
    case 'R':
      return keys::FindByName("F3");
    case 'S':
      return keys::FindByName("F4");
    default:
      return nullptr;
  }
}

// The key of CSI n ~, nothing for none.
const keys::PcKey* TildeKey(int n) {
  static constexpr std::string_view kNames[] = {
      "",   "Home", "Ins", "Del", "End", "PgUp", "PgDn", "Home", "End", "", "",    "F1", "F2",
      "F3", "F4",   "F5",  "",    "F6",  "F7",   "F8",   "F9",   "F10", "", "F11", "F12"};
  if (n < 0 || n >= static_cast<int>(std::size(kNames)) || kNames[n].empty()) return nullptr;
  return keys::FindByName(kNames[n]);
}

// The modifiers of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl, ...: 1 + a bit mask of
// Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt. None for a missing or odd parameter.
unsigned ModifiersOf(int parameter) {
  if (parameter < 2 || parameter > 16) return 0;
  const int bits = parameter - 1;
  unsigned modifiers = 0;
  if (bits & 1) modifiers |= keys::kShift;
  if (bits & (2 | 8)) modifiers |= keys::kAlt;
  if (bits & 4) modifiers |= keys::kCtrl;
  return modifiers;
}

// The second numeric parameter of a sequence ("15;2" gives 2); -1 when there is none.
int SecondParameter(std::string_view params) {
  const std::size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos) return -1;
  return FirstParameter(params.substr(semicolon + 1));
}

void PushKey(const keys::PcKey* key, unsigned modifiers, std::vector<KeyStroke>& out) {
  if (!key) return;
  if (const auto stroke = keys::Stroke(*key, modifiers)) out.push_back(*stroke);
}

// The length of the UTF-8 character that `lead` starts, 0 for a byte that starts none.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void TerminalKeyDecoder::Feed(std::uint8_t byte, std::vector<KeyStroke>& keys) {
  switch (state_) {
    case State::kGround:
      Ground(byte, keys);
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
        overlong_ = false;
        return;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        params_.clear();
        overlong_ = false;
        return;
      }
      // Escape followed by Ctrl-S or Ctrl-C: Ctrl+Alt+S or Ctrl+Alt+C, the front end's keys.
      if (byte == kCtrlS || byte == kCtrlC.code) {
        state_ = State::kGround;
        commands_.push_back(byte == kCtrlS ? TerminalCommand::kSaveScreen
                                           : TerminalCommand::kToggleCapture);
        return;
      }
      // Escape followed by a letter or digit is how terminals send Alt with that key.
      if (byte < 0x80) {
        const keys::PcKey* key =
            keys::FindByName(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        if (key && key->typesCharacter) {
          state_ = State::kGround;
          PushKey(key, keys::kAlt, keys);
          return;
        }
      }
      // Escape followed by another key: the Escape key, then that key.
      keys.push_back(kEscape);
      state_ = State::kGround;
      Ground(byte, keys);
      return;
    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && byte == '[' && params_.empty()) {
        state_ = State::kLinuxF;
        return;
      }
      if (IsParameterByte(byte)) {
        if (params_.size() < kMaxParams) {
          params_.push_back(static_cast<char>(byte));
        } else {
          overlong_ = true;
        }
        return;
      }
      if (IsFinalByte(byte)) {
        const State was = state_;
        state_ = State::kGround;
        if (overlong_) return;
        if (was == State::kCsi) {
          FinishCsi(byte, keys);
        } else {
          FinishSs3(byte, keys);
        }
        return;
      }
      // A control or non-ASCII byte cannot be part of the sequence: it was cut short. Drop it
      // and take the byte afresh.
      state_ = State::kGround;
      Ground(byte, keys);
      return;
    case State::kLinuxF:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        static constexpr std::string_view kNames[] = {"F1", "F2", "F3", "F4", "F5"};
        PushKey(keys::FindByName(kNames[byte - 'A']), 0, keys);
      } else if (!IsFinalByte(byte)) {
        Ground(byte, keys);
      }
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        // The character was cut short: drop it and take the byte afresh.
        state_ = State::kGround;
        Ground(byte, keys);
        return;
      }
      utf8_.push_back(static_cast<char>(byte));
      if (utf8_.size() == utf8Need_) {
        state_ = State::kGround;
        std::size_t pos = 0;
        const char32_t u = pc::DecodeUtf8(utf8_, pos);
        const int code = pc::UnicodeToCp437(u);
        // Characters that code page 437 lacks cannot be typed on the PC; they are dropped.
        if (u != U'\uFFFD' && code > 0) {
          keys.push_back(KeyStroke::Char(static_cast<std::uint8_t>(code)));
        }
      }
      return;
  }
}

void TerminalKeyDecoder::Ground(std::uint8_t byte, std::vector<KeyStroke>& keys) {
  const bool afterCr = afterCr_;
  afterCr_ = false;
  switch (byte) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case '\r':
      afterCr_ = true;
      keys.push_back(kEnter);
      return;
    case '\n':
      if (!afterCr) keys.push_back(kEnter);
      return;
    case 0x7F:
    case 0x08:
      keys.push_back(kBackspace);
      return;
    case '\t':
      keys.push_back(kTab);
      return;
    case 0x03:
      keys.push_back(kCtrlC);
      return;
    case 0x00:
      keys.push_back(kCtrlAt);
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    keys.push_back(KeyStroke::Char(byte));
    return;
  }
  utf8Need_ = Utf8Length(byte);
  if (utf8Need_ == 0) return;  // a stray continuation byte or an invalid lead byte
  utf8_.assign(1, static_cast<char>(byte));
  state_ = State::kUtf8;
}

void TerminalKeyDecoder::FinishCsi(std::uint8_t final, std::vector<KeyStroke>& keys) {
  if (!ParamsAreNumeric(params_)) return;  // private forms (CSI ? ...) are no keys
  const unsigned modifiers = ModifiersOf(SecondParameter(params_));
  if (final == 'P' && params_.empty()) {
    keys.push_back(kPause);  // the Linux console's Pause key
  } else if (final == '~') {
    PushKey(TildeKey(FirstParameter(params_)), modifiers, keys);
  } else if (final == 'Z') {
    PushKey(keys::FindByName("Tab"), modifiers | keys::kShift, keys);  // Shift-Tab
  } else {
    PushKey(CursorKey(final), modifiers, keys);
  }
}

void TerminalKeyDecoder::FinishSs3(std::uint8_t final, std::vector<KeyStroke>& keys) {
  if (!ParamsAreNumeric(params_)) return;
  // The numeric keypad in application mode: SS3 M is its Enter, SS3 j to y its characters.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final == 'M') {
    keys.push_back(kEnter);
  } else if (final == 'X') {
    keys.push_back(KeyStroke::Char('='));
  } else if (final >= 'j' && final <= 'y') {
    keys.push_back(KeyStroke::Char(static_cast<std::uint8_t>(kKeypad[final - 'j'])));
  } else {
    // Some terminals send a modifier as SS3's only parameter (SS3 2 P for Shift-F1).
    PushKey(CursorKey(final), ModifiersOf(FirstParameter(params_)), keys);
  }
}

void TerminalKeyDecoder::Timeout(std::vector<KeyStroke>& keys) {
  switch (state_) {
    case State::kEscape:
      keys.push_back(kEscape);
      break;
    case State::kCsi:
    case State::kSs3:
      if (params_.empty() && state_ == State::kSs3) {
        PushKey(keys::FindByName("o"), keys::kAlt, keys);  // ESC O alone: Alt-O
      } else if (params_.empty()) {
        keys.push_back(kEscape);
        keys.push_back(KeyStroke::Char('['));
      }
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

}  // namespace hosts
