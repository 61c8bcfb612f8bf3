// User input as it appears in a message on standard error: a message must not carry bytes that
// a terminal would act on, nor echo a huge piece of input whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

// The most characters of one item that a message shows: more than a file name usually has.
inline constexpr std::size_t kMessageItemLength = 200;

// `item` (a key script's directive, an option, a file name) for a message: control characters
// (C0, DEL and C1) and bytes that are no UTF-8 written as \xHH, a backslash as \\, every other
// character as it is; past `limit` characters, cut there and ended with "…".
std::string MessageItem(std::string_view item, std::size_t limit = kMessageItemLength);

}  // namespace hosts
