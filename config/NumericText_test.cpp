/*
 * Checks ParseHex32 and ParseAnyBase64 against tables of input text and expected result. Each hex
 * row starts its output at 0x12345678, so a row that finds no number also proves the output was
 * left untouched.
 */
#include "config/NumericText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Regression rows: numbers between 2^63 and 2^64 saturated to FFFFFFFF, so a
// byte line 8000000000000041 stored FF instead of 41.
TEST(NumericTextTest, HexKeepsTheLowBitsOfEverySixtyFourBitNumber) {
  // found is the expected return value; value is what out must hold afterwards.
  struct Row {
    const char* text;
    int found;
    std::uint32_t value;
  };
  // "-41" reads magnitude 0x41, negated modulo 2^64 to 0xFFFFFFFFFFFFFFBF, which keeps 0xFFFFFFBF.
  // "0x" skips no prefix because no hex digit follows it, so only the "0" is read.
  const Row rows[] = {
      {"0", 1, 0x0},
      {"FF", 1, 0xFF},
      {"0x1F", 1, 0x1F},
      {"0X1f", 1, 0x1F},
      {" \t2Ag", 1, 0x2A},
      {"+2A", 1, 0x2A},
      {"0x", 1, 0x0},
      {"ffffffff", 1, 0xFFFFFFFF},
      {"100000000", 1, 0x0},
      {"7FFFFFFFFFFFFFFF", 1, 0xFFFFFFFF},
      {"8000000000000041", 1, 0x41},
      {"FFFFFFFFFFFFFF7F", 1, 0xFFFFFF7F},
      {"FFFFFFFFFFFFFFFF", 1, 0xFFFFFFFF},
      {"10000000000000041", 1, 0xFFFFFFFF},  // beyond 64 bits
      {"-1", 1, 0xFFFFFFFF},
      {"-41", 1, 0xFFFFFFBF},
      {"-8000000000000041", 1, 0xFFFFFFBF},
      {"x1", 0, 0x12345678},
      {"-", 0, 0x12345678},
      {"", 0, 0x12345678},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::uint32_t value = 0x12345678;
    EXPECT_EQ(ParseHex32(row.text, &value), row.found);
    EXPECT_EQ(value, row.value);
  }
}

// A positive number saturates at 2^63 - 1 and a negative one at 2^63 before negation. So
// "-0x8000000000000000" fits exactly and becomes INT64_MIN, while "0x8000000000000041" clips to
// INT64_MAX.
TEST(NumericTextTest, SignedNumbersSaturateAtTheirLimits) {
  struct Row {
    const char* text;
    std::int64_t value;
  };
  const Row rows[] = {
      {"0x7FFFFFFFFFFFFFFF", INT64_MAX},
      {"0x8000000000000041", INT64_MAX},
      {"-0x8000000000000000", INT64_MIN},
      {"-99999999999999999999", INT64_MIN},
      {"-0x41", -0x41},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::int64_t value = 0;
    EXPECT_EQ(ParseAnyBase64(row.text, &value), 1);
    EXPECT_EQ(value, row.value);
  }
}

}  // namespace
