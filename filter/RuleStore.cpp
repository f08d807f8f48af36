#include "filter/RuleStore.h"

#include <cstring>
#include <new>

#include "config/ConfigFile.h"
#include "objects/RegistryKey.h"
#include "platform/FileLease.h"

namespace {

const char kRegistryPath[] = "Software\\Quillan soft\\Velkora";
const char kRegistryValue[] = "Configuration File";

// Open mode the filter gives its configuration; the store keeps it without use.
constexpr int kFilterOpenMode = 0;

using Clock = std::chrono::steady_clock;

// The registered path into path; false when there is none or it does not fit,
// since loading whatever a cut path names would be wrong.
bool ReadRegisteredPath(char (&path)[ConfigSnapshot::kPathSize]) {
  bool found = false;
  RegistryKey key(HKEY_LOCAL_MACHINE, kRegistryPath);
  if (key.IsOpen() != 0) {
    char* text = key.ReadString(kRegistryValue);
    if (text != nullptr) {
      std::size_t length = std::strlen(text);
      if (length < sizeof path) {
        std::memcpy(path, text, length + 1);
        found = true;
      }
      FreeBytes(text);
    }
  }
  key.Close();
  return found;
}

// A snapshot without configuration, tried again when its file's presence or time
// differs from what it records, or after the retry time.
ConfigSnapshot* Failed(ConfigSnapshot* snapshot) {
  if (snapshot->path[0] != '\0') snapshot->present = ReadFileTime(snapshot->path, &snapshot->stamp);
  return snapshot;
}

}  // namespace

ConfigSnapshot::ConfigSnapshot() noexcept
    : tree(nullptr), present(false), triedAt(Clock::now()), recheck(false), holds(0) {
  path[0] = '\0';
}

ConfigSnapshot::~ConfigSnapshot() { delete tree; }

RuleStore::RuleStore() noexcept
    : retryMilliseconds(kRetryMilliseconds),
      settleMilliseconds(kSettleMilliseconds),
      checkMilliseconds(kCheckMilliseconds),
      loadHook(nullptr),
      loadHookContext(nullptr),
      current(nullptr),
      loading(false),
      nextCheck(0) {
  Release(Acquire());
}

RuleStore::~RuleStore() {
  Release(current);
  current = nullptr;
}

ConfigSnapshot* RuleStore::Hold() noexcept {
  gateLock.Enter();
  ConfigSnapshot* snapshot = current;
  if (snapshot != nullptr) snapshot->holds.fetch_add(1, std::memory_order_relaxed);
  gateLock.Leave();
  return snapshot;
}

void RuleStore::Release(ConfigSnapshot* snapshot) noexcept {
  if (snapshot != nullptr && snapshot->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete snapshot;
}

bool RuleStore::CheckDue() noexcept {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  if (now < nextCheck.load(std::memory_order_relaxed)) return false;
  // Requests that come at the same moment may all look; that costs only time.
  nextCheck.store(now + static_cast<std::int64_t>(checkMilliseconds.load()) * 1000000, std::memory_order_relaxed);
  return true;
}

ConfigSnapshot* RuleStore::Acquire() noexcept {
  ConfigSnapshot* held = Hold();
  if (held != nullptr && !CheckDue()) return held;
  if (!NeedsLoad(held)) return held;
  bool idle = false;
  if (!loading.compare_exchange_strong(idle, true, std::memory_order_acquire)) return held;

  // Only the loading request replaces the snapshot in use, so what it holds now
  // stays in use until it does; another load may have ended since the first look.
  Release(held);
  held = Hold();
  if (NeedsLoad(held)) {
    ConfigSnapshot* fresh = Load(held);
    if (fresh != nullptr) {
      gateLock.Enter();
      ConfigSnapshot* replaced = current;
      current = fresh;
      gateLock.Leave();
      Release(replaced);
      Release(held);
      held = fresh;
    }
  }
  loading.store(false, std::memory_order_release);
  return held;
}

bool RuleStore::NeedsLoad(const ConfigSnapshot* snapshot) const noexcept {
  if (snapshot == nullptr) return true;
  FileTime stamp = snapshot->stamp;
  if (snapshot->tree != nullptr) {
    // Every request comes here: a look at the path settles the usual case, and
    // only a changed file is opened, as one that cannot be opened never counts as
    // changed.
    if (!LookUpFileTime(snapshot->path, &stamp)) return false;
    bool due = snapshot->recheck && Clock::now() >= snapshot->recheckAt;
    if (stamp == snapshot->stamp && !due) return false;
    if (!ReadFileTime(snapshot->path, &stamp)) return false;
    return stamp != snapshot->stamp || due;
  }
  bool present = snapshot->path[0] != '\0' && ReadFileTime(snapshot->path, &stamp);
  if (present != snapshot->present || stamp != snapshot->stamp) return true;
  return Clock::now() - snapshot->triedAt >= std::chrono::milliseconds(retryMilliseconds.load());
}

ConfigSnapshot* RuleStore::Load(const ConfigSnapshot* previous) noexcept {
  if (loadHook != nullptr) loadHook(loadHookContext, false);
  ConfigSnapshot* fresh = new (std::nothrow) ConfigSnapshot;
  if (fresh == nullptr) return nullptr;
  fresh->holds.store(2, std::memory_order_relaxed);
  if (!ReadRegisteredPath(fresh->path)) {
    // The path last read stays, as does the look at its file.
    if (previous != nullptr) std::memcpy(fresh->path, previous->path, sizeof fresh->path);
    return Failed(fresh);
  }

  FileLease lease;
  switch (lease.Open(fresh->path, settleMilliseconds.load())) {
    case FileLease::Result::quiet:
      break;
    case FileLease::Result::busy:
      delete fresh;
      return nullptr;
    case FileLease::Result::unavailable:
      // As when the time check cannot open it: the configuration from it stays.
      if (previous != nullptr && previous->tree != nullptr && std::strcmp(previous->path, fresh->path) == 0) {
        delete fresh;
        return nullptr;
      }
      return Failed(fresh);
  }
  fresh->present = true;
  fresh->stamp = lease.Stamp();

  ConfigFile* tree = new (std::nothrow) ConfigFile(fresh->path, kFilterOpenMode);
  std::int32_t loaded = tree != nullptr ? tree->Load() : 0;
  if (loadHook != nullptr) loadHook(loadHookContext, true);
  // A file renamed away during the read was read whole: it serves until the file
  // that took its name is loaded, which the next look starts.
  FileLease::Since since = lease.SinceOpen(fresh->path);
  bool replaced = since == FileLease::Since::replaced;
  lease.Close();
  if (since == FileLease::Since::written) {
    delete tree;
    delete fresh;
    return nullptr;
  }
  if (loaded == 0 || !fresh->rules.Build(tree)) {
    delete tree;
    return fresh;
  }
  fresh->tree = tree;
  unsigned int repeat = StampMayRepeatMilliseconds(fresh->stamp);
  if (replaced) {
    // The new file may carry the old one's time.
    fresh->recheck = true;
    fresh->recheckAt = Clock::now();
  } else if (repeat != 0) {
    fresh->recheck = true;
    fresh->recheckAt = Clock::now() + std::chrono::milliseconds(repeat);
  }
  return fresh;
}
