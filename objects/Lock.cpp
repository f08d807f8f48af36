#include "objects/Lock.h"

#include <pthread.h>

namespace {
// Serialises retried initialisations, which Enter may run on many threads at once.
// A static initialiser cannot fail.
pthread_mutex_t initGuard = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

Lock::Lock() noexcept : flags(0) { Init(0); }

Lock::~Lock() {
  if ((flags.load() & initialised) != 0) section.Destroy();
}

std::int32_t Lock::Init(std::int32_t unlocked) {
  pthread_mutex_lock(&initGuard);
  std::uint32_t state = flags.load() & initialised;
  // Creating it again would lose a lock that some thread may hold.
  if (state == 0 && section.Create()) state = initialised;
  flags.store(state | (unlocked != 0 ? unlockedOnFailure : 0));
  pthread_mutex_unlock(&initGuard);
  return state != 0 ? 1 : 0;
}

std::int32_t Lock::Enter() {
  std::uint32_t state = flags.load();
  if ((state & initialised) == 0) {
    if ((state & unlockedOnFailure) != 0) return 1;
    if (Init(0) == 0) return 0;
  }
  return section.Acquire() ? 1 : 0;
}

void Lock::Leave() {
  if ((flags.load() & initialised) != 0) section.Release();
}
