/*
 * Walks the item one decoded character at a time, copying printable ones and escaping the source
 * bytes of the others.
 */
#include "hosts/core/message_item.h"

#include "pc/cp437.h"

namespace hosts {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // A plain char may be signed, and a negative value would index before kHex.
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

}  // namespace

std::string MessageItem(std::string_view item, std::size_t limit) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t pos = 0; pos < item.size(); ++shown) {
    if (shown == limit) {
      out += "\u2026";
      break;
    }
    const std::size_t start = pos;
    const char32_t u = pc::DecodeUtf8(item, pos);
    const std::string_view bytes = item.substr(start, pos - start);
    // A typed U+FFFD decodes like a malformed byte; only its three source bytes tell them apart.
    const bool invalid = u == 0xFFFD && bytes != "\uFFFD";
    if (invalid || u < 0x20 || (u >= 0x7F && u < 0xA0)) {
      AppendEscaped(out, bytes);
    } else if (u == '\\') {
      out += "\\\\";
    } else {
      out += bytes;
    }
  }
  return out;
}

}  // namespace hosts
