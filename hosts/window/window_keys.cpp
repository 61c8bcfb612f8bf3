#include "hosts/window/window_keys.h"

#include <string_view>

#include "hosts/core/pc_keys.h"
#include "pc/cp437.h"

namespace hosts::window {

namespace {

// SDL's scan codes are the USB HID usages of the keyboard page, which the key table names.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_UP == 82 && SDL_SCANCODE_KP_8 == 96 && SDL_SCANCODE_KP_PERIOD == 99 &&
              SDL_SCANCODE_PAUSE == 72);

// The letter key that `key` types in the current layout (a to z), or the key at its place when
// the layout has no Latin letters; nothing for other keys.
const keys::PcKey* LetterKey(const SDL_Keysym& key) {
  char letter = 0;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    letter = static_cast<char>(key.sym);
  } else if (key.sym >= 128 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    letter = static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
  }
  return letter ? keys::FindByName(std::string_view(&letter, 1)) : nullptr;
}

}  // namespace

std::optional<pc::KeyStroke> KeyFromKeyDown(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // AltGr (reported as Mode, or as Ctrl with Alt on some systems) types a character instead.
  const bool altGr = (key.mod & KMOD_MODE) != 0 || (ctrl && (key.mod & KMOD_ALT) != 0);
  const bool alt = (key.mod & KMOD_ALT) != 0 && !altGr;
  unsigned modifiers = 0;
  if (key.mod & KMOD_SHIFT) modifiers |= keys::kShift;
  if (ctrl && !altGr) modifiers |= keys::kCtrl;
  if (alt) modifiers |= keys::kAlt;

  bool onKeypad = false;
  const keys::PcKey* pcKey = LetterKey(key);
  if (!pcKey) pcKey = keys::FindByHidUsage(key.scancode, &onKeypad);
  if (!pcKey) return std::nullopt;
  if (pcKey->typesCharacter) {
    // Plain and with Shift the character comes as text; with Ctrl or Alt the PC's code for it.
    if ((modifiers & (keys::kCtrl | keys::kAlt)) == 0) return std::nullopt;
    // (Letters count by what the layout types, the digit row by its keys' place.)
    return keys::Stroke(*pcKey, modifiers);
  }
  // With Num Lock on the keypad types digits, which arrive as text; its Enter stays Enter.
  if (onKeypad && (key.mod & KMOD_NUM) != 0 && pcKey->name != "Enter") return std::nullopt;
  return keys::Stroke(*pcKey, modifiers);
}

bool IsPauseKey(const SDL_Keysym& key) {
  const keys::PcKey* pcKey = keys::FindByHidUsage(key.scancode);
  return pcKey && keys::IsPause(*pcKey);
}

bool DropsFollowingText(const SDL_Keysym& key) {
  const auto stroke = KeyFromKeyDown(key);
  if (!stroke) return false;
  bool onKeypad = false;
  const keys::PcKey* pcKey = LetterKey(key);
  if (!pcKey) pcKey = keys::FindByHidUsage(key.scancode, &onKeypad);
  return pcKey && pcKey->typesCharacter;
}

void KeysFromText(const char* utf8, std::vector<pc::KeyStroke>& out) {
  const std::string_view text(utf8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t u = pc::DecodeUtf8(text, pos);
    const int c = u == 0xFFFD ? -1 : pc::UnicodeToCp437(u);
    if (c > 0) out.push_back(pc::KeyStroke::Char(static_cast<std::uint8_t>(c)));
  }
}

}  // namespace hosts::window
