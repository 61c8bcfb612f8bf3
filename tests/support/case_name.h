// Names for the cases of parameterised tests, made from what the case is, so that every case
// has a readable name of its own in the test list (GoogleTest's and CTest's).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

// `text` as a test name: its letters and digits, every run of other characters one "_" between
// them ("starts off, then on" gives "starts_off_then_on").
inline std::string CaseName(const std::string& text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      gap = false;
      name += c;
    } else {
      gap = true;
    }
  }
  return name.empty() ? "_" : name;
}

// Typed characters as a test name: letters and digits as they are, every other character by a
// name of its own, all joined by "_" ("0.5\r-1\r" gives "0_dot_5_Enter_minus_1_Enter"), so
// that no two texts give the same name.
inline std::string KeysName(const std::string& keys) {
  std::string name;
  bool inWord = false;
  const auto add = [&](const std::string& word) {
    if (!name.empty()) name += '_';
    name += word;
  };
  for (const char c : keys) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      if (!inWord && !name.empty()) name += '_';
      name += c;
      inWord = true;
      continue;
    }
    inWord = false;
    switch (c) {
      case '\r':
        add("Enter");
        break;
      case '\x1b':
        add("Esc");
        break;
      case ' ':
        add("Space");
        break;
      case '.':
        add("dot");
        break;
      case ',':
        add("comma");
        break;
      case '-':
        add("minus");
        break;
      case '+':
        add("plus");
        break;
      default: {
        char code[8];
        std::snprintf(code, sizeof code, "x%02X", u);
        add(code);
      }
    }
  }
  return name.empty() ? "none" : name;
}

// A number as a test name: its shortest decimal form that reads back as the same number,
// without an exponent where a few decimals do, spelt as KeysName does ("0_dot_0125",
// "minus_2", "1e_minus_300").
inline std::string NumberName(double value) {
  char text[40];
  const double size = value < 0 ? -value : value;
  if (size < 1e16) {
    for (int decimals = 0; decimals <= 10; ++decimals) {
      std::snprintf(text, sizeof text, "%.*f", decimals, value);
      if (std::strtod(text, nullptr) == value) return KeysName(text);
    }
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return KeysName(text);
}

// The name generator of cases that carry their name in a member `name`.
struct ByCaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return CaseName(param.param.name);
  }
};

}  // namespace testing_support
