/*
 * Exercises StringValue through its public calls. Read turns an invalid value into "<invalid>", so
 * every expectation is a plain string. Allocation failures are forced with FailAllocationsAfter
 * and undone with ResetAllocationFailure. Table cases cover Mid's negative and extreme arguments,
 * exact search, apostrophe doubling, copies that own their text, the status after failures, UTF-16
 * conversion and the interfaces Query offers.
 */
#include "objects/StringValue.h"

#include <gtest/gtest.h>

#include <string>

#include "objects/InterfaceWrapper.h"

namespace {

std::string Read(const StringValue& v) {
  if (!v.IsValid()) return "<invalid>";
  return v.Text() != nullptr ? v.Text() : "<no text>";
}

class StringValueTest : public ::testing::Test {
 protected:
  // A failed ASSERT returns before a test's own reset, so the reset is repeated here; otherwise
  // later tests would keep failing allocations.
  void TearDown() override { ResetAllocationFailure(); }
};

TEST_F(StringValueTest, AlwaysHoldsAText) {
  StringValue empty;
  ASSERT_NE(nullptr, empty.Text());
  EXPECT_STREQ("", empty.Text());
  EXPECT_EQ(0, empty.Length());
  EXPECT_STREQ("", StringValue(nullptr).Text());

  StringValue v("abc");
  v.Assign(nullptr);
  EXPECT_STREQ("", v.Text());
  v.Assign("xyz").Assign(v.Text() + 1);  // from its own text
  EXPECT_EQ("yz", Read(v));
  v.Clear();
  EXPECT_STREQ("", v.Text());
}

TEST_F(StringValueTest, Mid) {
  StringValue v("abcdef");
  struct Case {
    int start;
    int count;
    const char* expected;
  } const cases[] = {
      {2, 2, "cd"}, {4, -2, "cd"}, {2, 0, ""},   {-3, 2, "de"},  {1, -5, "a"},
      {6, 1, ""},   {-10, 3, ""},  {-8, 4, "ab"}, {0, 99, "abcdef"}, {3, -0x7fffffff - 1, "abc"},
      {0x7fffffff, 0x7fffffff, ""},
  };
  // {3, INT_MIN} negates the count to 2147483648 in long long and drops the start to 3 -
  // 2147483648; clipping at 0 then leaves a count of 3, giving "abc". {0x7fffffff, 0x7fffffff}
  // starts past the end and gives the empty value.
  for (const Case& c : cases) {
    StringValue mid = v.Mid(c.start, c.count);
    EXPECT_EQ(c.expected, Read(mid)) << c.start << "," << c.count;
  }
  EXPECT_EQ("abc", Read(v.Left(3)));
  EXPECT_EQ("", Read(v.Left(-2)));
  // The source is unchanged, because each slice is a new value.
  EXPECT_EQ("abcdef", Read(v));
}

TEST_F(StringValueTest, SplittingAtSeparators) {
  StringValue path("PATH=D:/x=y");
  StringValue equals("=");
  EXPECT_EQ("PATH", Read(path.Before("=")));
  EXPECT_EQ("D:/x=y", Read(path.After(equals)));
  StringValue bare("NOVALUE");
  EXPECT_EQ("", Read(bare.Before("=")));
  EXPECT_EQ("", Read(bare.After(equals)));
  // A null separator is found nowhere, so After gives the empty value.
  EXPECT_EQ("", Read(bare.After(nullptr)));

  StringValue header("a (b) c");
  // The calls chain because each returns a new value: After("(") gives "b) c", and Before(")")
  // then gives "b".
  EXPECT_EQ("b", Read(header.After("(").Before(")")));
  EXPECT_EQ("", Read(StringValue("a () c").After("(").Before(")")));
}

TEST_F(StringValueTest, SearchIsExact) {
  StringValue v("Abcabc");
  struct Case {
    const char* pattern;
    int start;
    int expected;
  } const cases[] = {{"abc", 0, 3}, {"ABC", 0, -1}, {"Abc", 0, 0}, {"abc", 4, -1},
                     {"", 2, 2},    {"c", -3, 2},   {nullptr, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, v.Find(c.pattern, c.start)) << (c.pattern ? c.pattern : "null");
  EXPECT_EQ(-1, StringValue("Abc").Find("abc", 0));
  EXPECT_EQ(1, v.FindChar('b'));
  EXPECT_EQ(-1, v.FindChar('B'));
}

TEST_F(StringValueTest, DoubleApostrophes) {
  struct Case {
    const char* text;
    const char* expected;
  } const cases[] = {{"a'b", "a''b"}, {"", ""}, {"''", "''''"}, {"plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, Read(StringValue(c.text).DoubleApostrophes())) << c.text;

  StringValue quoted("it's");
  FailAllocationsAfter(1);  // the plain copy succeeds, the doubled text does not
  StringValue copy = quoted.DoubleApostrophes();
  ResetAllocationFailure();
  EXPECT_EQ("it's", Read(copy));
}

TEST_F(StringValueTest, CopiesOwnTheirText) {
  StringValue v("abc");
  StringValue copy(v);
  // The pointers differ, which shows the copy has a buffer of its own.
  EXPECT_NE(v.Text(), copy.Text());
  copy.Assign("x");
  EXPECT_EQ("abc", Read(v));
  copy = v;
  EXPECT_EQ("abc", Read(copy));
  // Self-assignment keeps both the text and the status, because AssignValue reads other's status
  // before assigning.
  copy = copy;
  EXPECT_EQ("abc", Read(copy));

  char buffer[4] = "zzz";
  // Size 3 leaves no room for the NUL after "abc", so null comes back; size 4 fits exactly.
  EXPECT_EQ(nullptr, v.CopyTo(buffer, 3));
  EXPECT_EQ(buffer, v.CopyTo(buffer, 4));
  EXPECT_STREQ("abc", buffer);
}

TEST_F(StringValueTest, AllocationFailuresGiveStatus1) {
  FailAllocationsAfter(0);
  StringValue failed("abc");
  // Even the empty text needs an allocation, so the default value fails too.
  StringValue failedEmpty;
  ResetAllocationFailure();
  EXPECT_EQ(1, failed.GetStatus());
  EXPECT_EQ(nullptr, failed.Text());
  EXPECT_EQ(0, failed.Length());
  EXPECT_EQ(1, failedEmpty.GetStatus());

  // An invalid value copies to the empty text with its status 1.
  StringValue copyOfFailed(failed);
  ASSERT_EQ(1, copyOfFailed.GetStatus());
  // Assign(nullptr) goes through Clear, whose Init resets the status to 0.
  copyOfFailed.Assign(nullptr);
  EXPECT_STREQ("", copyOfFailed.Text());

  // A copy that cannot be made does not pass for a valid value.
  StringValue good("abc");
  FailAllocationsAfter(0);
  StringValue copy(good);
  ResetAllocationFailure();
  EXPECT_EQ(1, copy.GetStatus());

  StringValue assigned("old");
  FailAllocationsAfter(0);
  assigned.Assign("new");
  ResetAllocationFailure();
  EXPECT_EQ(1, assigned.GetStatus());
  // A successful AssignValue takes good's status 0, so the earlier failure does not stick.
  assigned.AssignValue(good);
  EXPECT_EQ("abc", Read(assigned));
  assigned.AssignValue(failed);
  // Copying an invalid value brings its status 1 along, although the empty text was stored.
  EXPECT_EQ(1, assigned.GetStatus());

  StringValue source("abcdef");
  FailAllocationsAfter(0);
  // Mid allocates through the private length constructor, whose failure gives status 1.
  StringValue mid = source.Mid(1, 2);
  ResetAllocationFailure();
  EXPECT_EQ(1, mid.GetStatus());
}

TEST_F(StringValueTest, ToWide) {
  StringValue v("a\x80\xE9z");
  // The '#' fill shows which units ToWide writes.
  char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(nullptr, v.ToWide(buffer, -1));
  EXPECT_EQ(nullptr, v.ToWide(nullptr, 2));
  EXPECT_EQ(buffer, v.ToWide(buffer, 99));  // clipped to the length
  const char16_t expected[] = {u'a', u'\u20AC', u'\u00E9', u'z', u'\0', u'#'};
  // Index 4 holds the NUL after the four clipped characters, and index 5 keeps its '#'.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], buffer[i]) << i;
  v.ToWide(buffer, 1);
  EXPECT_EQ(u'a', buffer[0]);
  EXPECT_EQ(u'\0', buffer[1]);
}

TEST_F(StringValueTest, OffersOnlyInterface1) {
  StringValue v("abc");
  InterfaceWrapper* object = v.Query(kIObject);
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(nullptr, v.Query(kINamedObject));
  object->Release();
  // Releasing the wrapper leaves the value's reference count at 0.
  EXPECT_EQ(0, v.refCount);
}

}  // namespace
