#include "hosts/terminal_keys.h"

#include <algorithm>
#include <string_view>

#include "pc/cp437.h"

namespace hosts {

namespace {

using pc::KeyStroke;
namespace scan = pc::scan;

constexpr std::uint8_t kEsc = 0x1B;
// No key sends more parameter bytes than this; a longer run is noise and is dropped.
constexpr std::size_t kMaxParams = 16;
// Shift-Tab, which terminals send as CSI Z.
constexpr std::uint8_t kScanBackTab = 15;

// The keys of the PC that the control characters are typed with, as the BIOS reports them.
constexpr KeyStroke kEnter = KeyStroke::Char(13, 28);
constexpr KeyStroke kEscape = KeyStroke::Char(27, 1);
constexpr KeyStroke kBackspace = KeyStroke::Char(8, 14);
constexpr KeyStroke kTab = KeyStroke::Char(9, 15);
constexpr KeyStroke kCtrlC = KeyStroke::Char(3, 46);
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

// The scan code of the key that the final byte of CSI or SS3 names, 0 for none.
std::uint8_t CursorKeyScan(std::uint8_t final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// The scan code of the key of CSI n ~, 0 for none.
std::uint8_t TildeKeyScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(scan::kF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(scan::kF1 + 5 + (n - 17));
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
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
      // Escape followed by another key (as Alt sends it): the Escape key, then that key.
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
        keys.push_back(KeyStroke::Extended(static_cast<std::uint8_t>(scan::kF1 + (byte - 'A'))));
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
  std::uint8_t code = 0;
  if (final == '~') {
    code = TildeKeyScan(FirstParameter(params_));
  } else if (final == 'Z') {
    code = kScanBackTab;
  } else {
    code = CursorKeyScan(final);
  }
  if (code != 0) keys.push_back(KeyStroke::Extended(code));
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
  } else if (const std::uint8_t code = CursorKeyScan(final); code != 0) {
    keys.push_back(KeyStroke::Extended(code));
  }
}

void TerminalKeyDecoder::Timeout(std::vector<KeyStroke>& keys) {
  switch (state_) {
    case State::kEscape:
      keys.push_back(kEscape);
      break;
    case State::kCsi:
    case State::kSs3:
      if (params_.empty()) {
        keys.push_back(kEscape);
        keys.push_back(KeyStroke::Char(state_ == State::kCsi ? '[' : 'O'));
      }
      break;
    default:
      break;
  }
  state_ = State::kGround;
}

}  // namespace hosts
