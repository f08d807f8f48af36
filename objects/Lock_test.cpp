/*
 * Tests the recursive Lock: that it is held until every Enter has its Leave, that it serialises
 * threads, and that a failed system lock creation (forced with FailSystemLockCreation) lets Enter
 * retry, fail, or pass without holding anything.
 */
#include "objects/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Sleep.h"

namespace {

TEST(Lock, EnteredTwiceItIsFreeForOthersOnlyAfterTwoLeaves) {
  Lock lock;
  ASSERT_EQ(lock.Enter(), 1);
  ASSERT_EQ(lock.Enter(), 1);
  // One Leave for two Enters: the lock is still held.
  lock.Leave();

  std::atomic<bool> entered{false};
  std::thread other([&] {
    EXPECT_EQ(lock.Enter(), 1);
    entered = true;
    lock.Leave();
  });
  // The other thread gets 50 ms to try; entered still being false shows it is waiting.
  SleepMilliseconds(50);
  EXPECT_FALSE(entered.load());
  lock.Leave();
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(Lock, KeepsThreadsApart) {
  Lock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        lock.Enter();
        // Entering twice under contention checks recursion; counter ends at exactly 4 * 5000 only
        // if the increments never overlap.
        lock.Enter();
        ++counter;
        lock.Leave();
        lock.Leave();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 4 * 5000);
}

TEST(Lock, AFailedInitialisationNeitherBlocksNorFails) {
  struct Row {
    const char* name;
    int failingCreations;  // the constructor takes the first
    bool initUnlocked;     // Init(1) after construction, taking the next creation
    std::int32_t enter;
    bool initialisedAfter;
  } rows[] = {
      {"Enter retries and then works", 1, false, 1, true},
      {"Enter retries and fails again", 2, false, 0, false},
      {"unlockedOnFailure lets Enter pass at once", 2, true, 1, false},
  };
  // First row: the constructor's creation fails, then Enter's retry succeeds, so Enter gives 1 and
  // the lock is initialised.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FailSystemLockCreation(row.failingCreations);
    Lock lock;
    EXPECT_EQ(lock.flags.load() & Lock::initialised, 0u);
    if (row.initUnlocked) {
      // Creation fails again so Init answers 0, yet it still sets unlockedOnFailure.
      EXPECT_EQ(lock.Init(1), 0);
    }
    EXPECT_EQ(lock.Enter(), row.enter);
    EXPECT_EQ((lock.flags.load() & Lock::initialised) != 0, row.initialisedAfter);
    // Creation is restored before the checks below so that they create nothing that fails.
    FailSystemLockCreation(0);
    if (row.enter == 1) lock.Leave();
    if (!row.initialisedAfter) {
      // Nothing is held: another thread gets through, and Leave does nothing.
      lock.Leave();
      std::thread other([&] {
        // Enter may give 1 without holding anything, so the thread finishes either way.
        if (lock.Enter() == 1) lock.Leave();
      });
      other.join();
    }
  }
}

}  // namespace
