#pragma once
// A recursive mutual-exclusion lock that survives a failed initialisation: when the
// system cannot create it, Enter returns without holding anything (0, or 1 when
// built with unlockedOnFailure) and Leave does nothing, so guarded code runs
// unguarded rather than not at all. Not a RefObject; not copyable.

#include <atomic>
#include <cstdint>

#include "objects/Allocation.h"
#include "platform/SystemLock.h"

class Lock {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr std::uint32_t initialised = 1;
  static constexpr std::uint32_t unlockedOnFailure = 2;

  // Initialises with unlockedOnFailure cleared.
  Lock() noexcept;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  virtual ~Lock();
  // 1 with the lock held (the holder may enter again; each 1 wants one Leave).
  // When the lock cannot work: 1 at once with unlockedOnFailure, else one more try
  // to initialise, and 0 when that fails too; nothing is held then.
  virtual std::int32_t Enter();
  // Gives back one Enter of the calling thread.
  virtual void Leave();

  // Creates the system lock unless it exists; sets unlockedOnFailure from the
  // argument either way. Nonzero when the lock is initialised.
  std::int32_t Init(std::int32_t unlockedOnFailure);

  SystemLock section;
  // Atomic because Enter reads it on every thread while a retried Init may set it.
  std::atomic<std::uint32_t> flags;
};
