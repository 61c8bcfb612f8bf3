/*
 * Turns a script into a flat list of items in one pass from left to right: each turn of the loop
 * takes one character or one braced directive and appends one item, or stops with an error. A
 * directive's text is tried as a literal brace, a key name, a snapshot and a hold, in that order.
 * Items read before a fault stay in the list, so it is usable only after a true result.
 */
#include "hosts/key_script.h"

#include <charconv>
#include <utility>

#include "hosts/pc_keys.h"
#include "hosts/snapshot.h"
#include "pc/cp437.h"

namespace hosts {

namespace {

// The most frames that the holds of one script add up to (about 19 days of virtual time).
constexpr std::int64_t kMaxFrames = 100'000'000;

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  std::int64_t totalFrames = 0;
  std::size_t pos = 0;
  while (pos < script.size()) {
    // Kept for the error messages, which give byte offsets from 0; decoding a character moves pos
    // on.
    const std::size_t at = pos;
    if (script[pos] != '{') {
      const char32_t u = pc::DecodeUtf8(script, pos);
      const int c = u == 0xFFFD ? -1 : pc::UnicodeToCp437(u);
      // Code 0 is refused as well, because 0 introduces an extended key.
      if (c < 0 || c == 0) {
        error = "key script: character at byte " + std::to_string(at) +
                " has no code page 437 key code";
        return false;
      }
      items.push_back(
          {ScriptItem::Kind::kKey, pc::KeyStroke::Char(static_cast<std::uint8_t>(c)), {}, 0});
      continue;
    }
    // "{{}" is a literal brace; otherwise the directive runs to the next "}".
    std::size_t close = script.find('}', pos + 1);
    if (script.substr(pos, 3) == "{{}") close = pos + 2;
    if (close == std::string_view::npos) {
      error = "key script: \"{\" at byte " + std::to_string(at) + " is never closed";
      return false;
    }
    // For "{F1}" at byte 0, close is 3, the name is "F1" and pos becomes 4.
    const std::string_view name = script.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    if (name == "{") {
      items.push_back({ScriptItem::Kind::kKey, pc::KeyStroke::Char('{', 26), {}, 0});
      continue;
    }
    if (const auto key = keys::StrokeOfName(name)) {
      items.push_back({ScriptItem::Kind::kKey, *key, {}, 0});
      continue;
    }
    if (name.substr(0, 5) == "snap:") {
      const std::string_view path = name.substr(5);
      if (!IsSnapshotName(path)) {
        error = "key script: {snap:FILE} needs a file name ending in .png or .txt";
        return false;
      }
      items.push_back({ScriptItem::Kind::kSnap, {}, std::string(path), 0});
      continue;
    }
    if (name.substr(0, 7) == "frames:") {
      const std::string_view number = name.substr(7);
      std::int64_t n = -1;
      // Parsing stops at the first character that is no digit, so "12x" is caught by comparing
      // `end`.
      const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
      if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 0 ||
          n > kMaxFrames) {
        error = "key script: {frames:N} needs a whole number from 0 to 100000000";
        return false;
      }
      // Bounded in all, so that the virtual clock can never run past its range.
      totalFrames += n;
      // Two holds of 60000000 each pass the check above, but the second fails here.
      if (totalFrames > kMaxFrames) {
        error = "key script: the {frames:N} of a script hold at most 100000000 frames in all";
        return false;
      }
      items.push_back({ScriptItem::Kind::kFrames, {}, {}, n});
      continue;
    }
    error = "key script: unknown key or directive {" + std::string(name) + "}";
    return false;
  }
  return true;
}

}  // namespace hosts
