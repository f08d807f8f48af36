#pragma once
// The filter's configuration: found through the registry value "Configuration
// File" of HKEY_LOCAL_MACHINE\Software\Quillan soft\Velkora, loaded when the store
// is built, and loaded again when the file's last-write time changes (newer or
// older) or the last load failed. No request ever waits for a load:
//
//   ConfigSnapshot* snapshot = store.Acquire();
//   ConfigSection* config = snapshot != nullptr ? snapshot->tree : nullptr;
//   ... read config ...
//   store.Release(snapshot);
//
// Acquire checks the file's time, at most once every checkMilliseconds in a
// process: a look at a file is a system call, which costs more than the whole
// rewrite, and a save is still served within that time and the load's. When the
// time changed, the request that gets to load
// reads the file into a new snapshot beside the one in use and puts it in place
// when it is complete; it then reads the new one. Requests that come meanwhile go
// on with the snapshot in use, or with none, and do not load themselves. A replaced
// snapshot is freed by whichever Release gives back its last hold.
//
// What a load keeps and when the next one comes:
// - The stamp kept is the one read before the file was read, so a save during a
//   load makes the next request load again. A stamp that a later write may repeat
//   (platform/FileTime.h) is loaded once more when that time has passed.
// - A file that a program holds open for writing, or that changed less than
//   settleMilliseconds ago where no lease can be taken (platform/FileLease.h),
//   reads as unchanged and is not loaded; neither is a file written while it was
//   read. Each following request tries again until it loads. A file that another
//   was renamed over while it was read was read whole and is put in place; the
//   next look loads the new one.
// - A loaded configuration stays when its file disappears or cannot be opened.
// - While none is loaded (no registry value, a path longer than 259 characters,
//   the file missing or unreadable) a request costs one check of the file's time:
//   the load is tried again when the file appears, disappears or its time changes,
//   and otherwise once retryMilliseconds have passed since the last try. A registry
//   value set later is therefore seen within retryMilliseconds.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "filter/RuleIndex.h"
#include "objects/Allocation.h"
#include "objects/Lock.h"
#include "platform/FileTime.h"

class ConfigSection;

// One load's outcome. Nothing in it changes once it is in place but holds.
class ConfigSnapshot {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr std::size_t kPathSize = 260;

  ConfigSnapshot() noexcept;
  // Deletes the tree.
  ~ConfigSnapshot();
  ConfigSnapshot(const ConfigSnapshot&) = delete;
  ConfigSnapshot& operator=(const ConfigSnapshot&) = delete;

  // Owned; null when the load failed or no path was registered.
  ConfigSection* tree;
  // What requests read of tree; empty while tree is null.
  RuleIndex rules;
  // The file loaded or tried; empty when the registry never named one.
  char path[kPathSize];
  // Whether the file could be opened, and its last-write time then.
  bool present;
  FileTime stamp;
  // When the load was tried; a failed one is tried again retryMilliseconds later.
  std::chrono::steady_clock::time_point triedAt;
  // A loaded stamp that a later write may repeat is loaded once more from then on.
  bool recheck;
  std::chrono::steady_clock::time_point recheckAt;
  // One for being in use, one for each request between Acquire and Release.
  std::atomic<std::int32_t> holds;
};

class RuleStore {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr unsigned int kRetryMilliseconds = 1000;
  static constexpr unsigned int kSettleMilliseconds = 150;
  static constexpr unsigned int kCheckMilliseconds = 10;

  // Performs the first load.
  RuleStore() noexcept;
  // Gives up the snapshot in use; every Acquire must have been released.
  ~RuleStore();
  RuleStore(const RuleStore&) = delete;
  RuleStore& operator=(const RuleStore&) = delete;

  // The snapshot in use, after loading the file first when it changed and no other
  // request is loading; null while no load has ended yet. Valid until the Release
  // that gives it back.
  ConfigSnapshot* Acquire() noexcept;
  // Gives back one Acquire; null does nothing.
  void Release(ConfigSnapshot* snapshot) noexcept;

  // Settings; tests change them.
  std::atomic<unsigned int> retryMilliseconds;
  std::atomic<unsigned int> settleMilliseconds;
  std::atomic<unsigned int> checkMilliseconds;
  // Test hook, called by the loading request when it starts a load (read false),
  // and once the new tree is read but before its file is checked and the tree is
  // put in place (read true).
  void (*loadHook)(void* context, bool read);
  void* loadHookContext;

  // End of the interface; what follows is the store's state.

  // True when the file's time or presence differs from what snapshot holds, or a
  // planned retry or recheck is due. null: nothing was ever put in place.
  bool NeedsLoad(const ConfigSnapshot* snapshot) const noexcept;
  // A new snapshot with two holds (the store's and the caller's), or null when the
  // one in use stays: the file is busy, was written while it was read, or cannot
  // be opened while a configuration from it is loaded.
  ConfigSnapshot* Load(const ConfigSnapshot* previous) noexcept;
  ConfigSnapshot* Hold() noexcept;
  // True when checkMilliseconds have passed since the last look at the file, and
  // then counts this one as the last.
  bool CheckDue() noexcept;

  // Guarded by gateLock, held only to read or replace the pointer and count a hold.
  ConfigSnapshot* current;
  Lock gateLock;
  // Set by the one request that loads.
  std::atomic<bool> loading;
  // When the file is looked at next, in steady-clock nanoseconds.
  std::atomic<std::int64_t> nextCheck;
};
