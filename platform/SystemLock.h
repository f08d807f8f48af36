#pragma once
// The operating system's recursive mutual-exclusion lock. Create may fail when the
// system is short of resources; every other call needs a successful Create first
// and no Destroy since.

#include <pthread.h>

class SystemLock {
 public:
  SystemLock() noexcept = default;
  SystemLock(const SystemLock&) = delete;
  SystemLock& operator=(const SystemLock&) = delete;

  bool Create() noexcept;
  void Destroy() noexcept;
  // Blocks while another thread holds the lock; the holder may acquire it again.
  // False when it cannot be taken (the holder's recursion limit): nothing is held then.
  bool Acquire() noexcept;
  // Gives back one Acquire of the calling thread; does nothing for a thread that
  // does not hold the lock.
  void Release() noexcept;

 private:
  pthread_mutex_t mutex;
};

// Test hook: the next `count` calls of Create fail, as under memory pressure.
void FailSystemLockCreation(int count) noexcept;
