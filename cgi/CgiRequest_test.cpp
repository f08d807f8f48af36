/*
 * Tests the request globals and accessors. It checks that the handles work during static
 * construction, that lookups fall back to the shared placeholders, and that cloning yields either
 * a full copy or null.
 */
#include "cgi/CgiRequest.h"

#include <gtest/gtest.h>

#include <memory>

#include "objects/Allocation.h"

namespace {

// Reached during static construction, as the admin tool's application object does.
const char* const earlyText = FirstText(FindVariable(queryValues, "Action"));
// Both initializers run during this file's static initialization, before any test, showing that
// the placeholder already holds its single value then.
const std::int32_t earlyPlaceholderValues = emptyVariable->Count();

TEST(CgiGlobals, UsableDuringStaticConstruction) {
  EXPECT_STREQ(earlyText, "");
  EXPECT_EQ(earlyPlaceholderValues, 1);
  EXPECT_EQ(&ValueOf(emptyVariable, 1), &emptyValue);
  EXPECT_EQ(emptyVariable->GetName(), nullptr);
}

// A collection with a=[1, 12abc], b=[no text].
std::unique_ptr<CgiCollection> Sample() {
  std::unique_ptr<CgiCollection> collection(new (std::nothrow) CgiCollection());
  CgiVariable* a = new (std::nothrow) CgiVariable("a");
  a->Add(new (std::nothrow) CgiValue("1"));
  // The leading space is skipped and the sign read, so this value reads as -12.
  a->Add(new (std::nothrow) CgiValue(" -12abc"));
  CgiVariable* b = new (std::nothrow) CgiVariable("b");
  b->Add(new (std::nothrow) CgiValue(""));
  collection->Add(a);
  collection->Add(b);
  return collection;
}

TEST(CgiAccessors, MissingThingsReadAsPlaceholders) {
  auto collection = Sample();
  CgiVariable& a = FindVariable(*collection, "A");
  EXPECT_STREQ(a.GetName(), "a");
  EXPECT_EQ(&VariableAt(*collection, 2), &FindVariable(*collection, "b"));

  // The cases are an unknown name, a null name, an empty name, position 0 and a position past
  // Count; each must give the shared placeholder.
  for (CgiVariable* missing : {&FindVariable(*collection, "c"), &FindVariable(*collection, nullptr),
                               &FindVariable(*collection, ""), &VariableAt(*collection, 0),
                               &VariableAt(*collection, 3)}) {
    EXPECT_EQ(missing, &emptyVariable);
    EXPECT_STREQ(FirstText(*missing), "");
    EXPECT_EQ(FirstInteger(*missing), 0);
  }
  EXPECT_EQ(&ValueOf(a, 0), &emptyValue);
  EXPECT_EQ(&ValueOf(a, 3), &emptyValue);

  EXPECT_STREQ(FirstText(a), "1");
  EXPECT_EQ(FirstInteger(a), 1);
  EXPECT_EQ(ValueInteger(ValueOf(a, 2)), -12);
  EXPECT_STREQ(FirstText(FindVariable(*collection, "b")), "");
  EXPECT_EQ(FirstInteger(FindVariable(*collection, "b")), 0);
}

TEST(CgiCollection, CloneCopiesEveryLevelOrNothing) {
  auto collection = Sample();
  std::unique_ptr<NamedObject> copy(collection->Clone());
  auto* clone = dynamic_cast<CgiCollection*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(ValueText(ValueOf(FindVariable(*clone, "a"), 2)), " -12abc");
  EXPECT_NE(&FindVariable(*clone, "a"), &FindVariable(*collection, "a"));

  // Failing at any of the first eight allocations must give null rather than a partial tree;
  // deleting null does nothing.
  for (long successes = 0; successes < 8; ++successes) {
    FailAllocationsAfter(successes);
    NamedObject* partial = collection->Clone();
    ResetAllocationFailure();
    EXPECT_EQ(partial, nullptr) << successes;
    delete partial;
  }
}

}  // namespace
