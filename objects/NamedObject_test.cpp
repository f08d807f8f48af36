/*
 * Checks NamedObject's name handling case by case: stored copies, empty text meaning no name,
 * setting a name to itself, CopyName output, case-insensitive matching and cloning. It also uses
 * the allocation-failure hooks to make SetName drop the name and Clone return null.
 */
#include "objects/NamedObject.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(NamedObjectName, SetNameStoresACopyAndEmptyMeansNone) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{nullptr, nullptr}, {"", nullptr}, {"Alpha", "Alpha"}, {"a b", "a b"}};
  for (const Case& c : cases) {
    // Each case starts from a named object, so a null result shows the old name was really
    // cleared.
    NamedObject object("previous");
    char text[16] = {0};
    if (c.text != nullptr) std::strcpy(text, c.text);
    object.SetName(c.text != nullptr ? text : nullptr);
    // Overwriting the source after SetName proves the stored name does not point into text.
    text[0] = 'X';  // the object holds its own copy
    if (c.expected == nullptr) {
      EXPECT_EQ(object.GetName(), nullptr) << (c.text ? c.text : "(null)");
    } else {
      EXPECT_STREQ(object.GetName(), c.expected);
    }
  }
  EXPECT_EQ(NamedObject("").GetName(), nullptr);
  EXPECT_EQ(NamedObject(nullptr).GetName(), nullptr);
}

TEST(NamedObjectName, SetNameWithItsOwnNameKeepsIt) {
  NamedObject object("Self");
  object.SetName(object.GetName());
  EXPECT_STREQ(object.GetName(), "Self");
}

TEST(NamedObjectName, CopyNameReturnsLengthAndStoresEmptyTextWithoutName) {
  char buffer[16];
  // Filling the buffer with '#' shows that CopyName really writes the terminating NUL.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(NamedObject("Section").CopyName(buffer), 7);
  EXPECT_STREQ(buffer, "Section");
  EXPECT_EQ(NamedObject().CopyName(buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(NamedObject("x").CopyName(nullptr), 0);
}

TEST(NamedObjectName, NameEqualsIgnoresAsciiCaseAndUnnamedEqualsOnlyNull) {
  // "[x]" and "{X}" differ only by the bit that separates upper and lower case letters, so that
  // case holds the comparison to letters alone.
  struct Case {
    const char* name;
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"Alpha", "alpha", 1}, {"Alpha", "ALPHA", 1}, {"Alpha", "Alpha", 1}, {"Alpha", "Alph", 0},
      {"Alpha", "Alphas", 0}, {"Alpha", nullptr, 0}, {"Alpha", "", 0},     {nullptr, nullptr, 1},
      {nullptr, "", 0},      {nullptr, "x", 0},     {"a_1", "A_1", 1},     {"[x]", "{X}", 0},
  };
  for (const Case& c : cases) {
    NamedObject object(c.name);
    EXPECT_EQ(object.NameEquals(c.text), c.expected)
        << (c.name ? c.name : "(none)") << " vs " << (c.text ? c.text : "(null)");
    EXPECT_EQ(object.MatchName(c.text), c.expected != 0 ? &object : nullptr);
  }
}

TEST(NamedObjectClone, CopiesTheNameIntoANewObjectWithCountZero) {
  NamedObject source("Origin");
  source.AddRef();
  NamedObject* copy = source.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &source);
  EXPECT_STREQ(copy->GetName(), "Origin");
  EXPECT_NE(copy->GetName(), source.GetName());
  // The source was raised to 1 beforehand, so 0 here shows the count is not copied.
  EXPECT_EQ(copy->refCount, 0);
  delete copy;

  NamedObject unnamed;
  copy = unnamed.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), nullptr);
  delete copy;
}

TEST(NamedObjectAllocation, FailuresGiveNoNameOrNoClone) {
  NamedObject object("Kept");
  // With no allocation allowed the copy of "Lost" fails, yet SetName still frees "Kept", leaving
  // no name.
  FailAllocationsAfter(0);
  object.SetName("Lost");
  EXPECT_EQ(object.GetName(), nullptr);
  ResetAllocationFailure();

  object.SetName("Named");
  // With 0 successes the object allocation fails. With 1 the object is built but its name copy
  // fails, and Clone deletes it.
  for (long successes : {0L, 1L}) {  // the object itself, then its name
    FailAllocationsAfter(successes);
    NamedObject* copy = object.Clone();
    ResetAllocationFailure();
    EXPECT_EQ(copy, nullptr) << successes;
    delete copy;
  }
}

}  // namespace
