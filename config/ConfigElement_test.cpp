/*
 * Checks ConfigElement through its public calls. A table of converting setters is applied to one
 * element of each number type and of String. Further tests cover getters on mismatched types, byte
 * resizing, SetType and deep cloning. The last test covers allocation failures driven by
 * FailAllocationsAfter and ResetAllocationFailure.
 */
#include "config/ConfigElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One element of each convertible type, fresh for every call.
struct Elements {
  // The starting values 7, 1.5, "old", 2.5 and 9 are what the blank-text row expects to survive.
  ConfigElement asInt{std::int32_t{7}};
  ConfigElement asFloat{1.5f};
  ConfigElement asString{"old"};
  ConfigElement asDouble{2.5};
  ConfigElement asInt64{std::int64_t{9}};
};

TEST(ConfigElementTest, ConvertingSettersFollowTheTable) {
  struct Row {
    const char* what;
    void (*set)(ConfigElement&);
    std::int32_t asInt;
    float asFloat;
    const char* asText;
    double asDouble;
    std::int64_t asInt64;
  };
  // Each row is applied to all five elements and gives the value each then reports. 1e10 saturates
  // Int at 2147483647 and prints as 1e+10, and 2^32+5 keeps only 5 in Int. "0x10" reads as 0 for
  // the integer types but 16 for Float and Double. Null acts as SetFromInt(0), so String holds
  // "0".
  const Row rows[] = {
      {"int -3", [](ConfigElement& e) { e.SetFromInt(-3); }, -3, -3.0f, "-3", -3.0, -3},
      {"float -2.7", [](ConfigElement& e) { e.SetFromFloat(-2.7f); }, -2, -2.7f, "-2.7", static_cast<double>(-2.7f), -2},
      {"double 1e10", [](ConfigElement& e) { e.SetFromDouble(1e10); }, 2147483647, 1e10f, "1e+10", 1e10,
       10000000000},
      {"int64 2^32+5", [](ConfigElement& e) { e.SetFromInt64((std::int64_t{1} << 32) + 5); }, 5, 4294967301.0f,
       "4294967301", 4294967301.0, 4294967301},
      {"text 12abc", [](ConfigElement& e) { e.SetFromText("12abc"); }, 12, 12.0f, "12abc", 12.0, 12},
      {"text abc", [](ConfigElement& e) { e.SetFromText("abc"); }, 0, 0.0f, "abc", 0.0, 0},
      {"text 0x10 is decimal 0", [](ConfigElement& e) { e.SetFromText("0x10"); }, 0, 16.0f, "0x10", 16.0, 0},
      {"text blank keeps numbers", [](ConfigElement& e) { e.SetFromText("  "); }, 7, 1.5f, "  ", 2.5, 9},
      {"text null is int 0", [](ConfigElement& e) { e.SetFromText(nullptr); }, 0, 0.0f, "0", 0.0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Elements e;
    // The list holds pointers, so each row changes the members of e themselves and not copies.
    for (ConfigElement* element : {&e.asInt, &e.asFloat, &e.asString, &e.asDouble, &e.asInt64}) row.set(*element);
    EXPECT_EQ(e.asInt.AsInt(), row.asInt);
    EXPECT_FLOAT_EQ(e.asFloat.AsFloat(), row.asFloat);
    EXPECT_STREQ(e.asString.AsText(), row.asText);
    EXPECT_DOUBLE_EQ(e.asDouble.AsDouble(), row.asDouble);
    EXPECT_EQ(e.asInt64.AsInt64(), row.asInt64);
    // The types never change.
    EXPECT_EQ(e.asInt.GetType(), ConfigType::Int);
    EXPECT_EQ(e.asString.GetType(), ConfigType::String);
  }
}

TEST(ConfigElementTest, ConvertingSettersIgnoreOtherTypesAndReturnTheirArgument) {
  ConfigElement empty;
  std::uint8_t data[] = {1, 2};
  ConfigElement bytes(data, 2);
  // Empty and Bytes take no conversion: every setter answers zero or null, and the byte payload
  // stays at 2 bytes.
  for (ConfigElement* element : {&empty, &bytes}) {
    EXPECT_EQ(element->SetFromInt(5), 0);
    EXPECT_EQ(element->SetFromFloat(5.0f), 0.0f);
    EXPECT_EQ(element->SetFromDouble(5.0), 0.0);
    EXPECT_EQ(element->SetFromInt64(5), 0);
    EXPECT_EQ(element->SetFromText("5"), nullptr);
  }
  EXPECT_EQ(bytes.BytesSize(), 2u);
  ConfigElement number(std::int32_t{1});
  const char* text = "42";
  // Compares identity, not contents: SetFromText hands back the caller's pointer.
  EXPECT_EQ(number.SetFromText(text), text);
  EXPECT_EQ(number.SetFromInt(3), 3);
  EXPECT_EQ(number.SetFromText(nullptr), nullptr);
}

TEST(ConfigElementTest, GettersAnswerZeroForOtherTypes) {
  ConfigElement text("abc");
  EXPECT_EQ(text.AsInt(), 0);
  EXPECT_EQ(text.AsDouble(), 0.0);
  EXPECT_EQ(text.BytesData(), nullptr);
  EXPECT_EQ(text.BytesSize(), 0u);
  ConfigElement number(std::int32_t{3});
  EXPECT_STREQ(number.AsText(), "");
  // The cast selects the text constructor, whose null gives the empty text.
  ConfigElement nullText(static_cast<const char*>(nullptr));
  EXPECT_STREQ(nullText.AsText(), "");
  ConfigElement empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(number.IsEmpty());
}

TEST(ConfigElementTest, ResizeBytesKeepsLeadingBytes) {
  std::uint8_t data[] = {0xDE, 0xAD, 0xBE, 0xEF};
  ConfigElement bytes(data, 4);
  // Shrinking from 4 to 2 keeps DE AD; growing to 3 then adds one zero byte at index 2.
  std::uint8_t* smaller = bytes.ResizeBytes(2);
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(bytes.BytesSize(), 2u);
  EXPECT_EQ(smaller[0], 0xDE);
  EXPECT_EQ(smaller[1], 0xAD);
  std::uint8_t* larger = bytes.ResizeBytes(3);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(larger[0], 0xDE);
  EXPECT_EQ(larger[2], 0);

  ConfigElement text("x");
  EXPECT_EQ(text.ResizeBytes(4), nullptr);

  // No buffer, yet still a Bytes element, so it can grow.
  ConfigElement none(nullptr, 0);
  EXPECT_EQ(none.BytesData(), nullptr);
  EXPECT_NE(none.ResizeBytes(1), nullptr);
}

TEST(ConfigElementTest, SetTypeDropsThePayload) {
  ConfigElement element("text");
  // Leaving String frees the text, and the Bytes element starts with no buffer.
  element.SetType(ConfigType::Bytes);
  EXPECT_EQ(element.BytesData(), nullptr);
  EXPECT_EQ(element.BytesSize(), 0u);
  element.SetType(ConfigType::String);
  EXPECT_STREQ(element.AsText(), "");
  // SetText(nullptr) stores and returns the empty text.
  EXPECT_STREQ(element.SetText(nullptr), "");
  EXPECT_STREQ(element.SetText("new"), "new");
  element.SetType(ConfigType::Int);
  EXPECT_EQ(element.AsInt(), 0);
  // After SetType(Int), SetText refuses and returns null.
  EXPECT_EQ(element.SetText("x"), nullptr);
}

TEST(ConfigElementTest, CloneIsDeep) {
  std::uint8_t data[] = {1, 2, 3};
  ConfigElement bytes(data, 3);
  bytes.SetName("k");
  std::unique_ptr<ConfigElement> copy(static_cast<ConfigElement*>(bytes.Clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "k");
  ASSERT_EQ(copy->BytesSize(), 3u);
  // Distinct buffers holding the same bytes show that the copy is deep.
  EXPECT_NE(copy->BytesData(), bytes.BytesData());
  EXPECT_EQ(std::memcmp(copy->BytesData(), data, 3), 0);

  ConfigElement text("abc");
  std::unique_ptr<ConfigElement> textCopy(static_cast<ConfigElement*>(text.Clone()));
  ASSERT_NE(textCopy, nullptr);
  // Changing the source after cloning leaves the copy's text as it was.
  text.SetText("changed");
  EXPECT_STREQ(textCopy->AsText(), "abc");
}

TEST(ConfigElementTest, AllocationFailuresKeepTheOldPayload) {
  ConfigElement text("old");
  std::uint8_t data[] = {1, 2};
  ConfigElement bytes(data, 2);
  // From here each call that needs memory is expected to return null while the element keeps its
  // payload.
  FailAllocationsAfter(0);
  EXPECT_EQ(text.SetText("new"), nullptr);
  EXPECT_EQ(bytes.ResizeBytes(8), nullptr);
  EXPECT_EQ(text.Clone(), nullptr);
  // SetFromInt on a String needs a text copy, and its failure leaves "old".
  text.SetFromInt(5);
  ResetAllocationFailure();
  EXPECT_STREQ(text.AsText(), "old");
  EXPECT_EQ(bytes.BytesSize(), 2u);

  // A clone whose text cannot be copied is no clone at all.
  FailAllocationsAfter(1);
  EXPECT_EQ(text.Clone(), nullptr);
  ResetAllocationFailure();
}

}  // namespace
