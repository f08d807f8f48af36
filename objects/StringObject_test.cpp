/*
 * Exercises StringObject through its public methods, mostly as tables of inputs and expected
 * texts. Read turns any returned string into a comparable std::string. The fixture's TearDown
 * clears forced allocation failures, so a test that stops early cannot fail the next one's
 * allocations. The allocation tests rely on FailAllocationsAfter(n) letting n allocations through
 * and failing the next, and the Mid cases show that the result object counts before its buffer.
 */
#include "objects/StringObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "objects/InterfaceWrapper.h"

namespace {

using Owned = std::unique_ptr<StringObject>;

// "(null)" for a string without a readable text, so tables can say both.
std::string Read(const StringObject* s) {
  if (s == nullptr) return "(no object)";
  // Text() is null both for no text and for an invalid string, so both read as "(null)".
  return s->Text() != nullptr ? s->Text() : "(null)";
}

class StringObjectTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAllocationFailure(); }
};

TEST_F(StringObjectTest, DefaultStringHasNoTextUntilAppend) {
  StringObject s;
  EXPECT_EQ(nullptr, s.Text());
  EXPECT_EQ(0, s.Length());
  EXPECT_EQ(1, s.IsValid());
  EXPECT_EQ(0, s.GetPosition());
  // Appending to a string with no text joins a zero-length held text with the tail.
  s.Append("ab");
  EXPECT_STREQ("ab", s.Text());
  EXPECT_EQ(2, s.Length());
}

TEST_F(StringObjectTest, InvalidStringReadsAsEmptyWhateverItHolds) {
  StringObject s("x12/y");
  s.SetStatus(1).SetPosition(3);
  char buffer[8] = "junk";
  EXPECT_EQ(0, s.IsValid());
  EXPECT_EQ(0, s.Length());
  EXPECT_EQ(nullptr, s.Text());
  EXPECT_EQ(buffer, s.CopyTo(buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(-1, s.Find("x", 0));
  EXPECT_EQ(-1, s.FindChar('/'));
  EXPECT_EQ('\0', s.CharAt(0));
  // Length() is 0 while invalid, so position 3 clamps to 0.
  EXPECT_EQ(0, s.ClampedPosition());
  // ToInt reads the held text regardless of the status.
  EXPECT_EQ(0, StringObject("x").ToInt());
  StringObject number("42");
  number.SetStatus(1);
  EXPECT_EQ(42, number.ToInt());
  // Appending revives the held text.
  s.Append("z");
  EXPECT_STREQ("x12/yz", s.Text());
  EXPECT_EQ(1, s.IsValid());
}

TEST_F(StringObjectTest, ConstructorsCopyOrLeaveWithoutText) {
  StringObject source("abc");
  source.SetPosition(2);
  StringObject invalid("abc");
  invalid.SetStatus(2);

  StringObject copy(source);
  EXPECT_STREQ("abc", copy.Text());
  EXPECT_NE(source.Text(), copy.Text());
  // The copy constructor goes through the pointer one, which starts at position 0 whatever the
  // source held.
  EXPECT_EQ(0, copy.GetPosition());

  StringObject fromInvalid(&invalid);
  EXPECT_EQ(nullptr, fromInvalid.Text());
  // invalid has status 2, so its Text() is null and the copy has no text, yet status 0.
  EXPECT_EQ(1, fromInvalid.IsValid());

  StringObject fromNull(static_cast<const StringObject*>(nullptr));
  EXPECT_EQ(nullptr, fromNull.Text());
  EXPECT_EQ(1, fromNull.IsValid());
  EXPECT_EQ(nullptr, StringObject(static_cast<const char*>(nullptr)).Text());
  EXPECT_EQ(1, StringObject(std::uint8_t{1}).GetStatus());
}

TEST_F(StringObjectTest, MidLeftRight) {
  StringObject s("abcdef");
  struct Case {
    const char* name;
    StringObject* (*make)(const StringObject&);
    const char* expected;
  };
  const Case cases[] = {
      {"Mid(2,3)", [](const StringObject& x) { return x.Mid(2, 3); }, "cde"},
      {"Mid(-2,5)", [](const StringObject& x) { return x.Mid(-2, 5); }, "ef"},
      {"Mid(6,1)", [](const StringObject& x) { return x.Mid(6, 1); }, ""},
      {"Mid(1,-4)", [](const StringObject& x) { return x.Mid(1, -4); }, ""},
      {"Mid(-10,2)", [](const StringObject& x) { return x.Mid(-10, 2); }, "ab"},
      {"Mid(1,INT_MAX)", [](const StringObject& x) { return x.Mid(1, 0x7fffffff); }, "bcdef"},
      {"Left(3)", [](const StringObject& x) { return x.Left(3); }, "abc"},
      {"Right(2)", [](const StringObject& x) { return x.Right(2); }, "ef"},
      {"Right(0)", [](const StringObject& x) { return x.Right(0); }, ""},
      {"Right(-1)", [](const StringObject& x) { return x.Right(-1); }, ""},
      // Beyond the length the whole text, not a start counted from the end twice.
      {"Right(7) gives all", [](const StringObject& x) { return x.Right(7); }, "abcdef"},
      {"Right(10) gives all", [](const StringObject& x) { return x.Right(10); }, "abcdef"},
  };
  // Mid(-2,5) on "abcdef" starts at 6 - 2 = 4 and keeps the 2 characters left, giving "ef".
  // Mid(-10,2) starts below 0 and is raised to 0, giving "ab". Mid(1,-4) keeps nothing, yet still
  // gives a valid empty text.
  for (const Case& c : cases) {
    Owned result(c.make(s));
    ASSERT_NE(nullptr, result) << c.name;
    EXPECT_EQ(1, result->IsValid()) << c.name;
    EXPECT_EQ(c.expected, Read(result.get())) << c.name;
  }
  // Past the end, and on strings without text, the empty text is allocated.
  Owned none(StringObject().Mid(0, 3));
  // A string without text has length 0, so start 0 is already at the end and Mid returns a new ""
  // text.
  EXPECT_STREQ("", none->Text());
  EXPECT_STREQ("abcdef", s.Text());
}

TEST_F(StringObjectTest, FindIgnoresCase) {
  StringObject s("abcdef");
  struct Case {
    const char* pattern;
    int start;
    int expected;
  } const cases[] = {
      {"CD", 0, 2},  {"x", 0, -1},   {"", 3, 3},       {"abcdefg", 0, -1}, {"ab", -5, 0},
      {"ab", 1, -1}, {"EF", 4, 4},   {"ef", 5, -1},    {"", 6, 6},         {"", 7, -1},
      {nullptr, 0, -1},
  };
  // The table expects the empty pattern to be found at any start up to the length, 6, and -1 past
  // it; a null pattern gives -1.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, s.Find(c.pattern, c.start)) << (c.pattern ? c.pattern : "null") << " from " << c.start;
  // An empty or text-less string reads as empty, so even the empty pattern is not found there.
  EXPECT_EQ(-1, StringObject("").Find("", 0));
  EXPECT_EQ(-1, StringObject().Find("", 0));
  EXPECT_EQ(2, StringObject("a/b/c").FindChar('b'));
  // The terminating NUL is not part of the text, so it is not found.
  EXPECT_EQ(-1, s.FindChar('\0'));
}

TEST_F(StringObjectTest, Equals) {
  StringObject s("abc");
  StringObject none;
  EXPECT_EQ(1, s.Equals("ABC", 0));
  EXPECT_EQ(0, s.Equals("ABC", 1));
  EXPECT_EQ(1, s.Equals("abc", 1));
  EXPECT_EQ(0, s.Equals("abcd", 0));
  EXPECT_EQ(0, s.Equals(nullptr, 0));
  EXPECT_EQ(1, s.Equals(s.Text(), 1));
  EXPECT_EQ(1, none.Equals(nullptr, 1));
  EXPECT_EQ(0, none.Equals("a", 0));
}

TEST_F(StringObjectTest, ReplaceRangeAndDelete) {
  struct Case {
    const char* text;
    const char* insert;
    int pos;
    int count;
    const char* expected;
  } const cases[] = {
      {"abc", "Z", 1, 10, "aZ"},     {"abc", "Z", 3, 0, "abc"},   {"abc", "Z", -1, 1, "abc"},
      {"abc", "XY", 1, 1, "aXYc"},   {"abc", "Z", 0, -3, "Zabc"}, {"abc", nullptr, 0, 2, "c"},
      {"abc", "", 0, 3, ""},         {"abc", "Z", 2, 0x7fffffff, "abZ"},
  };
  // Each row traces ReplaceRange: "XY" at 1 for 1 in "abc" gives "a" + "XY" + "c"; count -3 acts
  // as 0, so "Z" goes before "abc"; pos 3 equals the length and changes nothing.
  for (const Case& c : cases) {
    StringObject s(c.text);
    EXPECT_EQ(&s, &s.ReplaceRange(c.insert, c.pos, c.count));
    EXPECT_STREQ(c.expected, s.Text()) << c.text << " at " << c.pos << "," << c.count;
  }
  StringObject path("/x");
  EXPECT_STREQ("x", path.DeleteRange(0, 1).Text());
  StringObject none;
  // Without text the length is 0, so pos 0 is out of range and the text stays null.
  EXPECT_EQ(nullptr, none.ReplaceRange("Z", 0, 1).Text());
}

TEST_F(StringObjectTest, ReplaceTrailing) {
  struct Case {
    const char* text;
    const char* set;
    const char* replacement;
    const char* expected;
  } const cases[] = {
      {"a/b//?", "/?", "", "a/b"}, {"abc", "/?", "", "abc"}, {"//", "/?", "", ""},
      {"a&&", "&", "x", "ax"},     {"abc", "&", "x", "abc"}, {"a&", nullptr, "", "a&"},
      {"a&", "", "", "a&"},        {"a&", "&", nullptr, "a"}, {"", "&", "x", ""},
  };
  // For "a&&" with set "&", both ampersands form one run that is replaced once by "x", giving
  // "ax"; an empty set matches nothing.
  for (const Case& c : cases) {
    StringObject s(c.text);
    s.ReplaceTrailing(c.set, c.replacement);
    EXPECT_STREQ(c.expected, s.Text()) << c.text;
  }
}

TEST_F(StringObjectTest, CharAtAndToInt) {
  StringObject s("abc");
  EXPECT_EQ('a', s.CharAt(0));
  EXPECT_EQ('c', s.CharAt(2));
  EXPECT_EQ('\0', s.CharAt(3));
  EXPECT_EQ('\0', s.CharAt(10));
  EXPECT_EQ('\0', s.CharAt(-1));
  EXPECT_EQ('\0', StringObject().CharAt(0));

  struct Case {
    const char* text;
    int expected;
  } const numbers[] = {
      {"0x1A", 26}, {"-12", -12}, {"abc", 0},       {"  +7", 7},           {"017", 15},
      {"12ab", 12}, {"", 0},      {"99999999999", 0x7fffffff}, {"-99999999999", -0x7fffffff - 1},
  };
  // strtol with base 0 reads "017" as octal 15 and "0x1A" as hex 26, stops "12ab" at the letters,
  // and the eleven-digit values clamp to the int limits.
  for (const Case& c : numbers) EXPECT_EQ(c.expected, StringObject(c.text).ToInt()) << c.text;
  EXPECT_EQ(0, StringObject().ToInt());
}

TEST_F(StringObjectTest, BeforeAndAfter) {
  StringObject s("host/path/x");
  StringObject slash("/");
  Owned before(s.Before("/"));
  Owned after(s.After(slash));
  EXPECT_EQ("host", Read(before.get()));
  EXPECT_EQ("path/x", Read(after.get()));

  StringObject host("host");
  Owned missingAfter(host.After("|"));
  Owned missingBefore(host.Before("|"));
  EXPECT_EQ(1, missingAfter->IsValid());
  // Absent separators give a valid string without text, unlike the empty text Before gives when
  // the separator leads.
  EXPECT_EQ(nullptr, missingAfter->Text());
  EXPECT_EQ(nullptr, missingBefore->Text());

  // Separators are found ignoring case; an empty text before the first one stays allocated.
  StringObject mixed("aXbxc");
  // "x" matches the "X" at index 1 first, so After starts at 2.
  Owned afterX(mixed.After("x"));
  Owned leading(StringObject("/a").Before("/"));
  EXPECT_EQ("bxc", Read(afterX.get()));
  EXPECT_EQ("", Read(leading.get()));
}

TEST_F(StringObjectTest, CopyToChecksRoom) {
  StringObject s("abc");
  char buffer[8] = "zzzzzzz";
  // Size 3 cannot hold "abc" and its NUL, so nothing is written and null comes back.
  EXPECT_EQ(nullptr, s.CopyTo(buffer, 3));
  EXPECT_STREQ("zzzzzzz", buffer);
  EXPECT_EQ(nullptr, s.CopyTo(buffer, -1));
  EXPECT_EQ(nullptr, s.CopyTo(nullptr, 8));
  EXPECT_EQ(buffer, s.CopyTo(buffer, 4));
  EXPECT_STREQ("abc", buffer);
  EXPECT_EQ(buffer, StringObject().CopyTo(buffer, 0));
  EXPECT_STREQ("", buffer);
}

TEST_F(StringObjectTest, AssignAttachAndPosition) {
  StringObject s("abc");
  s.SetPosition(9);
  EXPECT_EQ(3, s.ClampedPosition());
  s.SetPosition(-4);
  EXPECT_EQ(0, s.ClampedPosition());
  s.SetPosition(2);

  // Assigning from a pointer into its own text still yields "bc", and Assign leaves the position
  // at 2.
  s.Assign(s.Text() + 1);  // from its own text
  EXPECT_STREQ("bc", s.Text());
  EXPECT_EQ(2, s.GetPosition());

  // Assign(nullptr) drops the text but keeps status 1, and the next real Assign resets it to 0.
  s.SetStatus(1).Assign(nullptr);
  EXPECT_EQ(nullptr, s.Text());
  EXPECT_EQ(1, s.GetStatus());
  s.Assign("new");
  EXPECT_STREQ("new", s.Text());
  EXPECT_EQ(1, s.IsValid());

  char* buffer = DuplicateText("taken");
  // Attach keeps the status, so the buffer shows through Text() only after the status is reset to
  // 0.
  s.SetStatus(2).Attach(buffer);
  EXPECT_EQ(2, s.GetStatus());
  s.SetStatus(0);
  EXPECT_EQ(buffer, s.Text());

  StringObject self("ab");
  // Append reads its own text as the tail before the old buffer is freed.
  self.Append(self.Text());
  EXPECT_STREQ("abab", self.Text());
  EXPECT_EQ(self.Length(), 4);
  self.Append(nullptr);
  EXPECT_STREQ("abab", self.Text());
}

TEST_F(StringObjectTest, CloneKeepsPositionAndStatus) {
  StringObject s("abc");
  s.SetPosition(2);
  Owned clone(s.Clone());
  EXPECT_STREQ("abc", clone->Text());
  EXPECT_EQ(2, clone->GetPosition());
  EXPECT_EQ(1, clone->IsValid());

  s.SetStatus(2);
  Owned invalid(s.Clone());
  EXPECT_EQ(2, invalid->GetStatus());
  s.SetStatus(0);
  invalid->SetStatus(0);
  // Clone copied status 2 onto a copy whose constructor saw Text() as null, so clearing the status
  // shows no text.
  EXPECT_EQ(nullptr, invalid->Text());
}

TEST_F(StringObjectTest, FailedAppendKeepsTextAndMarksStatus2) {
  StringObject s("ab");
  FailAllocationsAfter(0);
  s.Append("cd");
  ResetAllocationFailure();
  EXPECT_EQ(2, s.GetStatus());
  // Status 2 makes the kept "ab" read as empty until the next Append succeeds.
  EXPECT_EQ(0, s.Length());
  EXPECT_EQ(nullptr, s.Text());
  s.Append("z");
  EXPECT_EQ(0, s.GetStatus());
  EXPECT_STREQ("abz", s.Text());
}

TEST_F(StringObjectTest, OtherAllocationFailures) {
  FailAllocationsAfter(0);
  StringObject failed("abc");
  ResetAllocationFailure();
  EXPECT_EQ(1, failed.GetStatus());
  EXPECT_EQ(nullptr, failed.Text());

  StringObject assigned("old");
  FailAllocationsAfter(0);
  assigned.Assign("new");
  ResetAllocationFailure();
  EXPECT_EQ(1, assigned.GetStatus());
  assigned.SetStatus(0);
  EXPECT_EQ(nullptr, assigned.Text());  // Assign has already let the old text go

  StringObject replaced("abc");
  FailAllocationsAfter(0);
  replaced.ReplaceTrailing("c", "");
  ResetAllocationFailure();
  EXPECT_EQ(1, replaced.GetStatus());
  replaced.SetStatus(0);
  // ReplaceTrailing keeps "abc" when its join fails; only the status marks the failure.
  EXPECT_STREQ("abc", replaced.Text());

  // The result object succeeds, its buffer does not.
  StringObject s("abcdef");
  FailAllocationsAfter(1);
  // With one allocation allowed, the result object succeeds and its buffer fails, so Mid hands
  // back status 1.
  Owned mid(s.Mid(1, 2));
  FailAllocationsAfter(1);
  Owned before(s.Before("c"));
  ResetAllocationFailure();
  ASSERT_NE(nullptr, mid);
  EXPECT_EQ(1, mid->GetStatus());
  EXPECT_EQ(nullptr, mid->Text());
  ASSERT_NE(nullptr, before);
  EXPECT_EQ(1, before->GetStatus());

  FailAllocationsAfter(0);
  Owned nothing(s.Mid(1, 2));
  ResetAllocationFailure();
  // With none allowed, the object itself fails, which is the case where Mid returns null.
  EXPECT_EQ(nullptr, nothing);

  // A clone whose text could not be copied is not passed off as valid.
  FailAllocationsAfter(1);
  Owned clone(s.Clone());
  ResetAllocationFailure();
  ASSERT_NE(nullptr, clone);
  // Clone's object allocates but the text copy fails; status 1 is kept rather than overwritten
  // with the source's 0.
  EXPECT_EQ(1, clone->GetStatus());
}

TEST_F(StringObjectTest, OffersOnlyInterface1) {
  StringObject s("abc");
  InterfaceWrapper* object = s.Query(kIObject);
  ASSERT_NE(nullptr, object);
  // Query raises the reference count to 1 and Release drops it back to 0; the other interface id
  // gives null.
  EXPECT_EQ(1, s.refCount);
  EXPECT_EQ(nullptr, s.Query(kINamedObject));
  object->Release();
  EXPECT_EQ(0, s.refCount);
}

}  // namespace
