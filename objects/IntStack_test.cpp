/*
 * Tests last-in first-out order, the 0 answers of an empty stack, that a push whose allocation
 * fails leaves count and top as they were, and that Clear leaves the stack usable.
 */
#include "objects/IntStack.h"

#include <gtest/gtest.h>

namespace {

TEST(IntStack, PushPopTopCount) {
  IntStack stack;
  EXPECT_EQ(stack.Push(5), 1);
  EXPECT_EQ(stack.Push(7), 1);
  EXPECT_EQ(stack.Pop(), 7);
  EXPECT_EQ(stack.Top(), 5);
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Pop(), 5);
  EXPECT_EQ(stack.Pop(), 0);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(stack.Top(), 0);
}

TEST(IntStack, FailedPushLeavesTheStackAsItWas) {
  IntStack stack;
  stack.Push(3);
  // No allocation is allowed, so the node for the next Push cannot be made.
  FailAllocationsAfter(0);
  EXPECT_EQ(stack.Push(4), 0);
  ResetAllocationFailure();
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Top(), 3);
}

TEST(IntStack, ClearEmptiesAndTheStackIsUsableAfterwards) {
  IntStack stack;
  for (std::int32_t value = -2; value <= 2; ++value) stack.Push(value);
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(stack.Top(), 0);
  stack.Push(9);
  EXPECT_EQ(stack.Top(), 9);
  // The destructor frees the remaining node (the leak checker would object).
}

}  // namespace
