#include "hosts/core/key_script.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "hosts/core/pc_keys.h"
#include "hosts/outputs/snapshot.h"
#include "pc/cp437.h"

namespace hosts {

namespace {

// The most frames that the holds of one script add up to (about 19 days of virtual time).
constexpr std::int64_t kMaxFrames = 100'000'000;

}  // namespace

KeyScript::Item KeyScript::At(std::size_t index) const {
  const std::uint16_t entry = entries_[index];
  if (entry != 0) {
    return {Kind::kKey,
            pc::KeyStroke{static_cast<std::uint8_t>(entry & 0xFF),
                          static_cast<std::uint8_t>(entry >> 8)},
            {},
            0};
  }
  const auto at =
      std::lower_bound(directiveAt_.begin(), directiveAt_.end(), static_cast<std::uint32_t>(index));
  const Directive& d = directives_[static_cast<std::size_t>(at - directiveAt_.begin())];
  return {d.kind, {}, std::string_view(paths_).substr(d.pathStart, d.pathSize), d.frames};
}

void KeyScript::Clear() {
  entries_.clear();
  directives_.clear();
  directiveAt_.clear();
  paths_.clear();
}

void KeyScript::AddKey(pc::KeyStroke key) {
  entries_.push_back(static_cast<std::uint16_t>(key.code | (key.scan << 8)));
}

void KeyScript::AddPath(Kind kind, std::string_view path) {
  directiveAt_.push_back(static_cast<std::uint32_t>(entries_.size()));
  directives_.push_back({0, static_cast<std::uint32_t>(paths_.size()),
                         static_cast<std::uint32_t>(path.size()), kind});
  paths_.append(path);
  entries_.push_back(0);
}

void KeyScript::AddFrames(std::int64_t frames) {
  directiveAt_.push_back(static_cast<std::uint32_t>(entries_.size()));
  directives_.push_back({frames, 0, 0, Kind::kFrames});
  entries_.push_back(0);
}

bool ParseKeyScript(std::string_view script, KeyScript& items, std::string& error) {
  items.Clear();
  // Never more items than bytes.
  items.Reserve(script.size());
  std::int64_t totalFrames = 0;
  std::size_t pos = 0;
  while (pos < script.size()) {
    const std::size_t at = pos;
    if (script[pos] != '{') {
      const char32_t u = pc::DecodeUtf8(script, pos);
      const int c = u == 0xFFFD ? -1 : pc::UnicodeToCp437(u);
      if (c < 0 || c == 0) {
        error = "key script: character at byte " + std::to_string(at) +
                " has no code page 437 key code";
        return false;
      }
      items.AddKey(pc::KeyStroke::Char(static_cast<std::uint8_t>(c)));
      continue;
    }
    // "{{}" is a literal brace; otherwise the directive runs to the next "}".
    std::size_t close = script.find('}', pos + 1);
    if (script.substr(pos, 3) == "{{}") close = pos + 2;
    if (close == std::string_view::npos) {
      error = "key script: \"{\" at byte " + std::to_string(at) + " is never closed";
      return false;
    }
    const std::string_view name = script.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    if (name == "{") {
      items.AddKey(pc::KeyStroke::Char('{', 26));
      continue;
    }
    if (const auto key = keys::StrokeOfName(name)) {
      items.AddKey(*key);
      continue;
    }
    if (name.substr(0, 5) == "snap:" || name.substr(0, 5) == "shot:") {
      const std::string_view path = name.substr(5);
      const bool snap = name[1] == 'n';
      if (!IsSnapshotName(path)) {
        error = std::string("key script: {") + (snap ? "snap" : "shot") +
                ":FILE} needs a file name ending in .png or .txt";
        return false;
      }
      items.AddPath(snap ? KeyScript::Kind::kSnap : KeyScript::Kind::kShot, path);
      continue;
    }
    if (name.substr(0, 7) == "frames:") {
      const std::string_view number = name.substr(7);
      std::int64_t n = -1;
      const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
      if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 0 ||
          n > kMaxFrames) {
        error = "key script: {frames:N} needs a whole number from 0 to 100000000";
        return false;
      }
      // Bounded in all, so that the virtual clock can never run past its range.
      totalFrames += n;
      if (totalFrames > kMaxFrames) {
        error = "key script: the {frames:N} of a script hold at most 100000000 frames in all";
        return false;
      }
      items.AddFrames(n);
      continue;
    }
    error = "key script: unknown key or directive {" + std::string(name) + "}";
    return false;
  }
  return true;
}

}  // namespace hosts
