// The host options: the key script of a --keys-file.
#include "hosts/core/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyFileScript, LineEndsTypeEnterButTheFinalOne) {
  struct Case {
    std::string content;
    std::string script;
  };
  const Case cases[] = {
      {"0.5\n10\n1\nsn", "0.5{Enter}10{Enter}1{Enter}sn"},
      {"0.5\n10\n1\nsn\n", "0.5{Enter}10{Enter}1{Enter}sn"},
      {"0.5\r\n10\r\nsn\r\n", "0.5{Enter}10{Enter}sn"},
      // A mixed file, and a lone CR (already the code of Enter) kept as it is.
      {"a\r\nb\nc\rd", "a{Enter}b{Enter}c\rd"},
      // Only one final line end is dropped: an empty last line is an Enter.
      {"1\n\n", "1{Enter}"},
      {"1\r\n\r\n", "1{Enter}"},
      {"\n", ""},
      {"", ""},
      {"x{Enter}\n{snap:a.txt}", "x{Enter}{Enter}{snap:a.txt}"},
  };
  for (const Case& c : cases) EXPECT_EQ(hosts::KeyFileScript(c.content), c.script) << c.content;
}

}  // namespace
