/*
 * Wraps a recursive pthread mutex. Create first consumes one pending failure from a shared atomic
 * counter set by FailSystemLockCreation. Concurrent Creates therefore fail no more often than
 * requested.
 */
#include "platform/SystemLock.h"

#include <atomic>

namespace {
std::atomic<int> failingCreations{0};
}  // namespace

void FailSystemLockCreation(int count) noexcept { failingCreations.store(count); }

bool SystemLock::Create() noexcept {
  int pending = failingCreations.load();
  while (pending > 0) {
    // On failure compare_exchange_weak reloads pending, so the loop retries with the current count
    // until a decrement succeeds or the count reaches 0.
    if (failingCreations.compare_exchange_weak(pending, pending - 1)) return false;
  }
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  // Recursive, and owner-checked so that a stray release cannot free another thread's hold.
  bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
            pthread_mutex_init(&mutex, &attributes) == 0;
  // The attributes are destroyed whether or not the mutex was made.
  pthread_mutexattr_destroy(&attributes);
  return ok;
}

void SystemLock::Destroy() noexcept { pthread_mutex_destroy(&mutex); }

bool SystemLock::Acquire() noexcept { return pthread_mutex_lock(&mutex) == 0; }

void SystemLock::Release() noexcept { pthread_mutex_unlock(&mutex); }
