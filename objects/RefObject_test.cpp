/*
 * Exercises RefObject through a Counted subclass that reports its destruction via a flag. It
 * covers counting without deletion, deletion by the last Release under autoDelete, copies
 * restarting the count, and the reference Query takes along with its allocation-failure path.
 */
#include "objects/RefObject.h"

#include <gtest/gtest.h>

#include "objects/InterfaceWrapper.h"

namespace {

// destroyed may be null; the flag lets a test see deletion without touching the freed object.
struct Counted : RefObject {
  explicit Counted(std::int32_t autoDelete = 0, bool* destroyed = nullptr)
      : RefObject(autoDelete), destroyed(destroyed) {}
  ~Counted() override {
    if (destroyed != nullptr) *destroyed = true;
  }
  bool* destroyed;
};

TEST(RefObjectCount, AddRefAndReleaseReturnOldAndNewCountsWithoutDeleting) {
  bool destroyed = false;
  Counted object(0, &destroyed);
  EXPECT_EQ(object.refCount, 0);
  EXPECT_EQ(object.AddRef(), 0);
  EXPECT_EQ(object.refCount, 1);
  // Release returns the new count, so going from 1 to 0 gives 0, while AddRef above gave the old
  // count 0.
  EXPECT_EQ(object.Release(), 0);
  EXPECT_FALSE(destroyed);
  // The count is not kept from going below 0.
  EXPECT_EQ(object.Release(), -1);
  EXPECT_EQ(object.refCount, -1);
}

TEST(RefObjectCount, AutoDeleteObjectIsDeletedByTheReleaseThatReachesZero) {
  bool destroyed = false;
  Counted* object = new (std::nothrow) Counted(1, &destroyed);
  ASSERT_NE(object, nullptr);
  object->AddRef();
  object->AddRef();
  EXPECT_EQ(object->Release(), 1);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_TRUE(destroyed);
}

TEST(RefObjectCount, CopyStartsAtZeroAndKeepsAutoDelete) {
  Counted source(1);
  source.AddRef();
  RefObject copy(source);
  EXPECT_EQ(copy.refCount, 0);
  EXPECT_EQ(copy.autoDelete, 1);
  RefObject fromNull(static_cast<const RefObject*>(nullptr));
  EXPECT_EQ(fromNull.autoDelete, 0);
}

TEST(RefObjectQuery, OffersOnlyInterfaceOne) {
  Counted object;
  InterfaceWrapper* base = object.Query(kIObject);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->target, &object);
  EXPECT_EQ(base->table, &kObjectTable);
  // The wrapper holds one reference on the object, and releasing the wrapper drops the count back
  // to 0.
  EXPECT_EQ(object.refCount, 1);
  for (InterfaceId id : {0, 2, kINamedObject, kINamedCollection, kIComparer, kIBoundObject}) {
    EXPECT_EQ(object.Query(id), nullptr) << id;
  }
  EXPECT_EQ(base->Release(), 0);
  EXPECT_EQ(object.refCount, 0);
}

TEST(RefObjectQuery, FailedWrapperAllocationGivesNullAndTakesNoReference) {
  Counted object;
  FailAllocationsAfter(0);
  InterfaceWrapper* base = object.Query(kIObject);
  ResetAllocationFailure();
  EXPECT_EQ(base, nullptr);
  // A failed wrapper allocation must leave the count untouched, so no reference is left behind.
  EXPECT_EQ(object.refCount, 0);
}

}  // namespace
