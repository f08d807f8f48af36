/*
 * Tests NameComparer's two operations over pairings of null, an object without interface 17,
 * unnamed objects and named objects, then the orderings Comparer derives from them, and checks
 * that every interface taken while comparing is released.
 */
#include "objects/Comparer.h"

#include <gtest/gtest.h>

#include "objects/InterfaceWrapper.h"
#include "objects/NamedObject.h"

namespace {

// Answers no interface 17, so the name comparer treats it as missing.
struct Anonymous : RefObject {};

TEST(NameComparer, MissingAndUnnamedObjectsAreTestedInOrder) {
  NamedObject x("x");
  NamedObject lowerB("b");
  NamedObject upperB("B");
  NamedObject abc("abc");
  NamedObject upperAbd("ABD");
  NamedObject unnamed;
  NamedObject alsoUnnamed;
  Anonymous anonymous;
  // The expected answers for one pair (a, b); "no 17, null" shows that a null object and one
  // without interface 17 are both missing and so equal.
  struct Case {
    const char* label;
    RefObject* a;
    RefObject* b;
    std::int32_t greaterOrEqual;
    std::int32_t equal;
  } cases[] = {
      {"x, null", &x, nullptr, 1, 0},
      {"null, x", nullptr, &x, 0, 0},
      {"null, null", nullptr, nullptr, 0, 1},
      {"no 17, x", &anonymous, &x, 0, 0},
      {"x, no 17", &x, &anonymous, 1, 0},
      {"no 17, null", &anonymous, nullptr, 0, 1},
      {"unnamed, x", &unnamed, &x, 1, 0},
      {"x, unnamed", &x, &unnamed, 0, 0},
      {"unnamed, unnamed", &unnamed, &alsoUnnamed, 1, 1},
      {"unnamed, null", &unnamed, nullptr, 1, 0},
      {"b, B", &lowerB, &upperB, 1, 1},
      {"abc, ABD", &abc, &upperAbd, 0, 0},
      {"ABD, abc", &upperAbd, &abc, 1, 0},
      {"x, b", &x, &lowerB, 1, 0},
  };
  NameComparer comparer;
  for (const Case& c : cases) {
    EXPECT_EQ(comparer.IsGreaterOrEqual(c.a, c.b), c.greaterOrEqual) << c.label;
    EXPECT_EQ(comparer.IsEqual(c.a, c.b), c.equal) << c.label;
  }
  // Every interface taken to read a name was given back.
  for (RefObject* object : {static_cast<RefObject*>(&x), static_cast<RefObject*>(&unnamed),
                            static_cast<RefObject*>(&anonymous)}) {
    // Each comparison took interface 17 on the object and released it, so the count is back at 0.
    EXPECT_EQ(object->refCount, 0);
  }
}

TEST(NameComparer, AnObjectWhoseInterfaceCannotBeMadeIsMissing) {
  NamedObject a("a");
  NamedObject b("b");
  NameComparer comparer;
  // With no allocation allowed, interface 17 cannot be made for either object, so both read as
  // missing: a is not greater or equal (0), and two missing objects are equal (1).
  FailAllocationsAfter(0);
  EXPECT_EQ(comparer.IsGreaterOrEqual(&a, &b), 0);
  EXPECT_EQ(comparer.IsEqual(&a, &b), 1);
  ResetAllocationFailure();
}

TEST(ComparerDerived, FollowFromGreaterOrEqualAndEqual) {
  NamedObject a("a");
  NamedObject b("B");
  NamedObject otherA("A");
  // Trace for "null, a": IsGreaterOrEqual is 0 because null is missing, so IsLessOrEqual and
  // IsLess are 1, IsGreater is 0, Larger gives a and Smaller gives the null.
  struct Case {
    const char* label;
    RefObject* left;
    RefObject* right;
    std::int32_t lessOrEqual, less, greater;
    RefObject* larger;
    RefObject* smaller;
  } cases[] = {
      {"a, B", &a, &b, 1, 1, 0, &b, &a},
      {"B, a", &b, &a, 0, 0, 1, &b, &a},
      // Equal names: both "or equal" tests hold, so Larger and Smaller answer the first.
      {"a, A", &a, &otherA, 1, 0, 0, &a, &a},
      {"null, a", nullptr, &a, 1, 1, 0, &a, nullptr},
  };
  NameComparer comparer;
  for (const Case& c : cases) {
    EXPECT_EQ(comparer.IsLessOrEqual(c.left, c.right), c.lessOrEqual) << c.label;
    EXPECT_EQ(comparer.IsLess(c.left, c.right), c.less) << c.label;
    EXPECT_EQ(comparer.IsGreater(c.left, c.right), c.greater) << c.label;
    EXPECT_EQ(comparer.Larger(c.left, c.right), c.larger) << c.label;
    EXPECT_EQ(comparer.Smaller(c.left, c.right), c.smaller) << c.label;
  }
  EXPECT_EQ(comparer.Accepts(&a), 1);
  EXPECT_EQ(comparer.Accepts(nullptr), 1);
}

TEST(ComparerQuery, AnswersOneAndTwentyOnly) {
  NameComparer comparer;
  InterfaceWrapper* object = comparer.Query(kIObject);
  InterfaceWrapper* ordering = comparer.Query(kIComparer);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(ordering, nullptr);
  EXPECT_EQ(comparer.Query(kINamedObject), nullptr);
  EXPECT_EQ(comparer.Query(kINamedCollection), nullptr);
  // Each Query that answered made a new interface holding one reference on the comparer; the two
  // null answers took none.
  EXPECT_EQ(comparer.refCount, 2);
  object->Release();
  ordering->Release();
  EXPECT_EQ(comparer.refCount, 0);
}

}  // namespace
