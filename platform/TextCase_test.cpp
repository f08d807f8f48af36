/*
 * Checks both text comparisons by the sign of their result, null taken as empty and bytes above
 * 127 included. It also checks UpperChar over all 256 byte values.
 */
#include "platform/TextCase.h"

#include <gtest/gtest.h>

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TextCase, ComparisonsOrderAsciiNamesAndTreatNullAsEmpty) {
  struct Case {
    const char* a;
    const char* b;
    int noCase;     // sign of CompareTextNoCase
    int withCase;   // sign of CompareText
  } cases[] = {
      {"abc", "ABC", 0, 1},   {"a", "b", -1, -1},   {"b", "D", -1, 1},   {"D", "b", 1, -1},
      {"ab", "abc", -1, -1},  {"", "", 0, 0},       {nullptr, "", 0, 0}, {nullptr, "a", -1, -1},
      {"a", nullptr, 1, 1},   {"x1", "X1", 0, 1},   {"\xe9", "a", 1, 1},  {"A\xe9", "a\xe9", 0, -1},
  };
  // Only signs are compared, as the functions return byte differences. Example: "b" and "D" give 1
  // with case ('b' is 0x62, 'D' 0x44), but -1 without, since 'B' comes before 'D'; "\xe9" sorts
  // above "a" because bytes compare as unsigned.
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareTextNoCase(c.a, c.b)), c.noCase) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.withCase) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
  }
}

TEST(TextCase, UpperCharChangesOnlyAsciiLetters) {
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    // In ASCII a lower-case letter minus 32 is its upper case.
    char expected = (code >= 'a' && code <= 'z') ? static_cast<char>(code - 32) : c;
    EXPECT_EQ(UpperChar(c), expected) << code;
  }
}

}  // namespace
