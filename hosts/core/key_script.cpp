#include "hosts/core/key_script.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hosts/core/message_item.h"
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
  const auto at = std::lower_bound(
      directives_.begin(), directives_.end(), index,
      [](const Directive& d, std::size_t i) { return static_cast<std::size_t>(d.at) < i; });
  const Directive& d = *at;
  const auto kind = static_cast<Kind>((d.pathSizeAndKind >> kKindShift) + 1);
  if (kind == Kind::kFrames) return {kind, {}, {}, d.value};
  return {kind, {}, std::string_view(paths_).substr(d.value, d.pathSizeAndKind & kPathSizeMask), 0};
}

void KeyScript::Clear() {
  entries_.clear();
  directives_.clear();
  paths_.clear();
}

// The parser of scripts and of key files. It goes over the text twice: first it counts the
// items (a character, a brace group, a line end of a key file) and the room the directives and
// their paths can take, which is cheap, so that the second pass stores each item into memory
// taken once at its final size. A malformed text can count more than it holds; the second pass
// stops at the first fault and never stores more than was counted.
class KeyScriptParser {
 public:
  // `file`: the text is a key file's content, whose line ends but a final one type Enter.
  KeyScriptParser(std::string_view text, bool file, KeyScript& items, std::string& error)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(begin_ + text.size()),
        file_(file),
        items_(items),
        error_(error) {
    if (file_) {
      // The file's final line end only closes its last line.
      if (text.ends_with("\r\n")) {
        end_ -= 2;
      } else if (text.ends_with('\n')) {
        end_ -= 1;
      }
    }
  }

  bool Parse() {
    items_.Clear();
    // A path's size shares its word with the kind.
    if (static_cast<std::size_t>(end_ - begin_) > KeyScript::kPathSizeMask) {
      error_ = "key script: larger than 1 GiB";
      return false;
    }
    Count();
    items_.entries_.resize(count_.items + kSpare);
    items_.directives_.reserve(count_.directives);
    items_.paths_.reserve(count_.pathBytes);
    out_ = items_.entries_.data();
    const bool ok = file_ ? Store<true>() : Store<false>();
    if (!ok) {
      items_.Clear();
      return false;
    }
    items_.entries_.resize(static_cast<std::size_t>(out_ - items_.entries_.data()));
    return true;
  }

 private:
  struct Counts {
    std::size_t items = 0;
    std::size_t directives = 0;
    std::size_t pathBytes = 0;
  };

  // Eight bytes at a time: the bytes of a word that equal `byte` have their top bit set in
  // the result (the lowest such byte exactly; enough to tell whether there is one).
  static std::uint64_t Word(const unsigned char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  static constexpr std::uint64_t kOnes = 0x0101010101010101u;
  static constexpr std::uint64_t kTops = 0x8080808080808080u;
  static std::uint64_t Equal(std::uint64_t w, unsigned char byte) {
    const std::uint64_t x = w ^ (kOnes * byte);
    return (x - kOnes) & ~x & kTops;
  }
  // Whether the brace group's name of `size` bytes at `name` is the key table's Pause, which
  // gives no key but a directive.
  static bool IsPauseName(const unsigned char* name, std::size_t size) {
    return size == 5 && name[0] == 'P' &&
           std::string_view(reinterpret_cast<const char*>(name), size) == "Pause";
  }

  // Where the brace group opened at `open` ends: at its "}", or in a key file at a line end
  // before it (whose {Enter} closes the group in the file's script); `end_` when never closed.
  [[gnu::always_inline]] const unsigned char* GroupEnd(const unsigned char* open) const {
    const unsigned char* p = open + 1;
    for (; end_ - p >= 8; p += 8) {
      const std::uint64_t w = Word(p);
      const std::uint64_t ends = Equal(w, '}') | (file_ ? Equal(w, '\n') : 0);
      // The lowest byte marked is the first end.
      if (ends != 0) return p + __builtin_ctzll(ends) / 8;
    }
    while (p < end_ && *p != '}' && !(file_ && *p == '\n')) ++p;
    return p;
  }

  // Counts the items, each a byte that starts a character (a CR of a key file's CR LF too,
  // which costs no more than its byte's share) or a brace group, eight bytes at a time up to
  // each "{".
  void Count() {
    const unsigned char* p = begin_;
    const unsigned char* const end = end_;
    Counts n;
    while (p < end) {
      if (*p == '{') {
        const unsigned char* close = GroupEnd(p);
        if (close == end) break;  // never closed: the second pass stops there
        ++n.items;
        const auto size = static_cast<std::size_t>(close - p - 1);
        if (size > 0 && (p[1] == 's' || p[1] == 'f' || IsPauseName(p + 1, size))) {
          ++n.directives;
          if (p[1] == 's' && size > 5) n.pathBytes += size - 5;
        }
        p = close + 1;
        continue;
      }
      if (end - p < 8) {
        // A UTF-8 continuation byte is 10xxxxxx.
        n.items += (*p & 0xC0) != 0x80 ? 1 : 0;
        ++p;
        continue;
      }
      const std::uint64_t w = Word(p);
      const std::uint64_t open = Equal(w, '{');
      // The lowest byte marked is the first "{".
      const int plain = open == 0 ? 8 : __builtin_ctzll(open) / 8;
      const std::uint64_t before =
          plain == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * plain)) - 1;
      const std::uint64_t continuation = w & ~(w << 1) & kTops & before;
      // The marks' count: each byte's mark moved to its low bit, the bytes summed up.
      n.items += static_cast<std::size_t>(plain) -
                 static_cast<std::size_t>(((continuation >> 7) * kOnes) >> 56);
      p += plain;
    }
    count_ = n;
  }

  // The byte number of `p` in the script: in a key file's script every line end before it
  // has become {Enter} (for messages only: counted when needed).
  std::size_t ScriptByte(const unsigned char* p) const {
    std::size_t at = static_cast<std::size_t>(p - begin_);
    if (!file_) return at;
    for (const unsigned char* q = begin_; q < p; ++q) {
      if (*q == '\n') at += q > begin_ && q[-1] == '\r' ? 5 : 6;  // 1 or 2 bytes for 7
    }
    return at;
  }

  template <bool kFile>
  bool Store() {
    // The position, the next entry and the end in locals, which the compiler keeps in
    // registers; the next entry goes back to `out_` around the rarer calls.
    const unsigned char* p = begin_;
    const unsigned char* const end = end_;
    std::uint16_t* out = out_;
    while (p < end) {
      // Most of a script is plain ASCII, and a key file's LF is Enter: eight bytes at a time.
      if (end - p >= 8) {
        // All eight stored (the entries have room to spare for it), kept up to the first
        // byte that is not plain or needs a closer look.
        const std::uint64_t w = Word(p);
        std::uint64_t other = (w & kTops) | Equal(w, '{') | Equal(w, 0);
        if (kFile) other |= Equal(w, '\r');
        for (int i = 0; i < 8; ++i) {
          out[i] = kFile && p[i] == '\n' ? kEnter : static_cast<std::uint16_t>(p[i]);
        }
        // The lowest byte marked is the first such byte.
        const int plain = other == 0 ? 8 : __builtin_ctzll(other) / 8;
        out += plain;
        p += plain;
        if (plain == 8) continue;
      }
      const unsigned b = *p;
      if (b < 0x80 && b != '{' && b != 0 && !(kFile && b == '\r')) {
        *out++ = kFile && b == '\n' ? kEnter : static_cast<std::uint16_t>(b);
        ++p;
        continue;
      }
      if (b == '{') {
        out_ = out;
        p = Group(p);
        if (!p) return false;
        out = out_;
        continue;
      }
      if (kFile && b == '\r') {
        // CR LF is a line end; a lone CR is the code of Enter.
        const bool lineEnd = p + 1 < end && p[1] == '\n';
        *out++ = lineEnd ? kEnter : static_cast<std::uint16_t>(b);
        p += lineEnd ? 2 : 1;
        continue;
      }
      int length = 1;
      const int c = pc::Cp437OfUtf8(p, end, length);
      if (c == 0) {
        error_ = "key script: character at byte " + std::to_string(ScriptByte(p)) +
                 " has no code page 437 key code";
        return false;
      }
      *out++ = static_cast<std::uint16_t>(c);
      p += length;
    }
    out_ = out;
    return true;
  }

  // The brace group that opens at `open`; where the text goes on after it, null after a
  // fault.
  [[gnu::always_inline]] const unsigned char* Group(const unsigned char* open) {
    // "{{}" is a literal brace; otherwise the directive runs to the next "}".
    if (end_ - open >= 3 && open[1] == '{' && open[2] == '}') {
      *out_++ = kBrace;
      return open + 3;
    }
    const unsigned char* close = GroupEnd(open);
    if (close == end_) {
      error_ = "key script: \"{\" at byte " + std::to_string(ScriptByte(open)) + " is never closed";
      return nullptr;
    }
    const auto* name = reinterpret_cast<const char*>(open + 1);
    const auto size = static_cast<std::size_t>(close - open - 1);
    if (*close == '\n') {
      // A line end inside the group: in the file's script its {Enter} closes the group, whose
      // name is no key or directive then; the message tells it as that script has it.
      std::string inScript(name, size);
      if (!inScript.empty() && inScript.back() == '\r') inScript.pop_back();
      inScript += "{Enter";
      Item(inScript);
      return nullptr;
    }
    return Item(std::string_view(name, size)) ? close + 1 : nullptr;
  }

  // The item named `name` by a brace group.
  bool Item(std::string_view name) {
    if (name.empty() || (name[0] != 's' && name[0] != 'f')) {
      if (const std::uint16_t entry = KeyEntry(name)) {
        *out_++ = entry;
        return true;
      }
      if (IsPauseName(reinterpret_cast<const unsigned char*>(name.data()), name.size())) {
        AddDirective(KeyScript::Kind::kPause, 0, 0);
        return true;
      }
    } else if (name.substr(0, 5) == "snap:" || name.substr(0, 5) == "shot:") {
      const std::string_view path = name.substr(5);
      const bool snap = name[1] == 'n';
      if (!IsSnapshotName(path)) {
        error_ = std::string("key script: {") + (snap ? "snap" : "shot") +
                 ":FILE} needs a file name ending in .png or .txt";
        return false;
      }
      AddDirective(snap ? KeyScript::Kind::kSnap : KeyScript::Kind::kShot,
                   static_cast<std::uint32_t>(items_.paths_.size()),
                   static_cast<std::uint32_t>(path.size()));
      items_.paths_.append(path);
      return true;
    } else if (name.substr(0, 7) == "frames:") {
      const std::string_view number = name.substr(7);
      // Digits only, the value checked as it grows.
      std::int64_t n = 0;
      bool valid = !number.empty();
      for (const char digit : number) {
        n = n * 10 + (digit - '0');
        if (digit < '0' || digit > '9' || n > kMaxFrames) {
          valid = false;
          break;
        }
      }
      if (!valid) {
        error_ = "key script: {frames:N} needs a whole number from 0 to 100000000";
        return false;
      }
      // Bounded in all, so that the virtual clock can never run past its range.
      totalFrames_ += n;
      if (totalFrames_ > kMaxFrames) {
        error_ = "key script: the {frames:N} of a script hold at most 100000000 frames in all";
        return false;
      }
      AddDirective(KeyScript::Kind::kFrames, static_cast<std::uint32_t>(n), 0);
      return true;
    }
    error_ = "key script: unknown key or directive {" + MessageItem(name) + "}";
    return false;
  }

  // The entry of the key named `name`, 0 for none. A script names few keys many times: the
  // names met recently are kept by a hash of the name, which spares the key table's look-up.
  std::uint16_t KeyEntry(std::string_view name) {
    const std::size_t size = name.size();
    // Names of up to 16 bytes with 16 bytes of text from their start are compared as two
    // words; the others go to the table each time.
    if (size == 0 || size > 16 || end_ - reinterpret_cast<const unsigned char*>(name.data()) < 16) {
      return Lookup(name);
    }
    const auto* at = reinterpret_cast<const unsigned char*>(name.data());
    std::uint64_t low = Word(at);
    std::uint64_t high = Word(at + 8);
    if (size < 8) {
      low &= (std::uint64_t{1} << (8 * size)) - 1;
      high = 0;
    } else if (size < 16) {
      high &= (std::uint64_t{1} << (8 * (size - 8))) - 1;
    }
    CachedName& cached = cache_[((low ^ (high * 31)) * 0x9E3779B97F4A7C15u) >> 58];
    if (cached.low == low && cached.high == high && cached.size == size) return cached.entry;
    const std::uint16_t entry = Lookup(name);
    if (entry != 0) cached = CachedName{low, high, static_cast<std::uint8_t>(size), entry};
    return entry;
  }

  static std::uint16_t Lookup(std::string_view name) {
    const auto key = keys::StrokeOfName(name);
    return key ? static_cast<std::uint16_t>(key->code | (key->scan << 8)) : 0;
  }

  void AddDirective(KeyScript::Kind kind, std::uint32_t value, std::uint32_t pathSize) {
    const auto at = static_cast<std::uint32_t>(out_ - items_.entries_.data());
    items_.directives_.push_back(
        {at, value, pathSize | ((static_cast<std::uint32_t>(kind) - 1) << KeyScript::kKindShift)});
    *out_++ = 0;
  }

  struct CachedName {
    std::uint64_t low = 0;   // the name's first eight bytes, zeros past its end
    std::uint64_t high = 0;  // the next eight
    std::uint8_t size = 0;   // 0 for an empty slot
    std::uint16_t entry = 0;
  };

  // Entries past the count that a store of eight at once may write.
  static constexpr std::size_t kSpare = 8;
  static constexpr std::uint16_t kEnter = 13 | (28 << 8);
  static constexpr std::uint16_t kBrace = '{' | (26 << 8);

  const unsigned char* begin_;
  const unsigned char* end_;
  bool file_;
  KeyScript& items_;
  std::string& error_;
  Counts count_;
  std::uint16_t* out_ = nullptr;
  std::int64_t totalFrames_ = 0;
  std::array<CachedName, 64> cache_{};
};

bool ParseKeyScript(std::string_view script, KeyScript& items, std::string& error) {
  return KeyScriptParser(script, false, items, error).Parse();
}

bool ParseKeyFile(std::string_view content, KeyScript& items, std::string& error) {
  return KeyScriptParser(content, true, items, error).Parse();
}

}  // namespace hosts
