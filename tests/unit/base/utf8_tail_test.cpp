// Where a piece of UTF-8 read from a pipe stops being whole.
#include "base/utf8_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(CompleteUtf8Length, CutsOnlyAnUnfinishedLastCharacter) {
  const std::pair<std::string, size_t> cases[] = {
      {"abc", 3},       {"caf\xC3\xA9", 5}, {"caf\xC3", 3},          {"\xE2\x82\xAC", 3},
      {"x\xE2\x82", 1}, {"x\xE2", 1},       {"\xF0\x9F\x8E\xAC", 4}, {"\xF0\x9F\x8E", 0},
      {"", 0},          {"\x80\x80", 2},  // stray continuation bytes are the converter's matter
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(CompleteUtf8Length(text), length) << text;
}
