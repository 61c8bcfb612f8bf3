// User input in messages: what a terminal would act on is written out, a long item is cut.
#include "hosts/core/message_item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hosts::MessageItem;

TEST(MessageItem, ControlBytesAndBrokenUtf8AreWrittenOut) {
  struct Case {
    std::string item;
    std::string shown;
  };
  const Case cases[] = {
      {"keys.txt", "keys.txt"},
      {"", ""},
      {"Grüße ä→☺", "Grüße ä→☺"},                   // characters as they are
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},   // an escape sequence and BEL
      {std::string("a\0b", 3), "a\\x00b"},          // NUL
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},  // every C0 byte
      {"del\x7f", "del\\x7F"},                      // DEL
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // C1 CSI, as UTF-8
      {"\x9b"
       "2J",
       "\\x9B2J"},                       // C1 CSI, as a byte alone
      {"\xc3(", "\\xC3("},               // a sequence broken off
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // U+FFFD itself is a character
      {"a\\x1B", "a\\\\x1B"},            // a backslash is doubled
  };
  for (const Case& c : cases) {
    // Given a piece of input, when it is made a message item, then it shows as expected.
    EXPECT_EQ(MessageItem(c.item), c.shown) << c.item;
  }
}

TEST(MessageItem, LongItemIsCutAfterTheLimitInCharacters) {
  struct Case {
    std::string item;
    std::size_t limit;
    std::string shown;
  };
  const std::string limitAs(hosts::kMessageItemLength, 'a');
  const Case cases[] = {
      {limitAs, hosts::kMessageItemLength, limitAs},
      {limitAs + "b", hosts::kMessageItemLength, limitAs + "\u2026"},
      {std::string(16u << 20, 'x'), 3, "xxx\u2026"},
      // Characters count as one, escaped or not.
      {"äöüß", 2, "äö\u2026"},
      {"\x1b\x1b\x1b", 2, "\\x1B\\x1B\u2026"},
      {"abc", std::string::npos, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageItem(c.item, c.limit), c.shown) << c.item.size() << " bytes";
  }
}

}  // namespace
