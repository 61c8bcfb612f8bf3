#include "hosts/web/web_keys.h"

#include "hosts/core/pc_keys.h"
#include "pc/cp437.h"

namespace hosts::web {

namespace {

// The one character of `key`, or nothing when it is a key name ("ArrowUp") or empty.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t u = pc::DecodeUtf8(key, pos);
  if (pos != key.size() || u == 0xFFFD) return std::nullopt;
  return u;
}

}  // namespace

std::optional<pc::KeyStroke> KeyFromBrowser(std::string_view code, std::string_view key,
                                            unsigned modifiers) {
  if (modifiers & kMeta) return std::nullopt;
  // AltGraph (or Ctrl with Alt, as Windows reports it) types a character.
  const bool altGraph =
      (modifiers & kAltGraph) || ((modifiers & keys::kCtrl) && (modifiers & keys::kAlt));
  if (altGraph) modifiers &= ~(keys::kCtrl | keys::kAlt | kAltGraph);
  const std::optional<char32_t> typed = SingleCharacter(key);

  bool onKeypad = false;
  const keys::PcKey* pcKey = keys::FindByDomCode(code, &onKeypad);
  // A layout's letter counts with Ctrl and Alt (Ctrl+Z on a German keyboard is the Z key's).
  if (typed && *typed < 0x80 && ((*typed | 0x20) >= 'a' && (*typed | 0x20) <= 'z')) {
    const char letter = static_cast<char>(*typed);
    pcKey = keys::FindByName(std::string_view(&letter, 1));
    onKeypad = false;
  }
  const bool held = (modifiers & (keys::kCtrl | keys::kAlt)) != 0;
  if (pcKey && (!pcKey->typesCharacter || held)) {
    // The keypad with Num Lock on types its digits, which come as the key text below.
    if (!(onKeypad && typed && pcKey->name != "Enter")) return keys::Stroke(*pcKey, modifiers);
  }
  if (held || !typed) return std::nullopt;
  const int c = pc::UnicodeToCp437(*typed);
  if (c <= 0 || c < 32) return std::nullopt;
  return pc::KeyStroke::Char(static_cast<std::uint8_t>(c));
}

bool IsPauseFromBrowser(std::string_view code) {
  const keys::PcKey* pcKey = keys::FindByDomCode(code);
  return pcKey && keys::IsPause(*pcKey);
}

}  // namespace hosts::web
