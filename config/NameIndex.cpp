/*
 * Speeds up case-insensitive name lookups in a NamedCollection with an open-addressed table of
 * uppercase-folded name hashes. The table is built on the first IndexOf once the collection has at
 * least 32 positions, and Added then extends it. Smaller collections, and any collection whose
 * table could not get memory, are answered by the collection's own IndexOf.
 */
#include "config/NameIndex.h"

#include "objects/Allocation.h"
#include "objects/NamedCollection.h"
#include "platform/TextCase.h"

namespace {

// Below this many positions a scan costs less than building the table.
constexpr std::int32_t kIndexFrom = 32;

// Every character is uppercased before it is mixed in, so names that differ only in case hash
// alike, matching CompareTextNoCase in Slot.
std::uint64_t FoldedHash(const char* text) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (; *text != '\0'; ++text) {
    hash ^= static_cast<unsigned char>(UpperChar(*text));
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

NameIndex::NameIndex(const NamedCollection& collection) noexcept : collection(collection) {}

NameIndex::~NameIndex() { FreeBytes(entries); }

// The new table is allocated before the old one is touched, so a failure leaves the old table
// intact. Entries are inserted again because a slot depends on the capacity mask.
bool NameIndex::Resize(std::size_t wanted) noexcept {
  Entry* old = entries;
  std::size_t oldCapacity = capacity;
  Entry* grown = static_cast<Entry*>(AllocateBytes(sizeof(Entry) * wanted));
  if (grown == nullptr) return false;
  for (std::size_t i = 0; i < wanted; ++i) grown[i] = Entry{0, nullptr, 0};
  entries = grown;
  capacity = wanted;
  used = 0;
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    if (old[i].name != nullptr) Insert(old[i].hash, old[i].name, old[i].position);
  }
  FreeBytes(old);
  return true;
}

NameIndex::Entry& NameIndex::Slot(std::uint64_t hash, const char* name) const noexcept {
  std::size_t mask = capacity - 1;
  // Capacity is a power of two, so the mask wraps the probe. The loop ends because at least half
  // the slots are free. Hashes are compared before the text.
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    Entry& entry = entries[i];
    if (entry.name == nullptr || (entry.hash == hash && CompareTextNoCase(entry.name, name) == 0)) return entry;
  }
}

void NameIndex::Insert(std::uint64_t hash, const char* name, std::int32_t position) noexcept {
  Entry& entry = Slot(hash, name);
  // The first item of a name wins, as in the section's own look-up.
  if (entry.name != nullptr) return;
  entry = Entry{hash, name, position};
  ++used;
}

bool NameIndex::Indexed() noexcept {
  if (built) return true;
  const std::int32_t count = collection.Count();
  if (unusable || count < kIndexFrom) return false;
  // For 40 items, wanted doubles from 64 to 128 so that at least half stays free; for 32 items it
  // stays 64.
  std::size_t wanted = 64;
  while (wanted < static_cast<std::size_t>(count) * 2) wanted *= 2;
  // Without memory for the table the section is scanned: slower, but right.
  if (!Resize(wanted)) {
    unusable = true;
    return false;
  }
  // Positions go in ascending order, so for duplicate names Insert keeps the lowest one.
  for (std::int32_t position = 1; position <= count; ++position) {
    NamedObject* item = collection.Item(position);
    if (item != nullptr && item->GetName() != nullptr) Insert(FoldedHash(item->GetName()), item->GetName(), position);
  }
  built = true;
  return true;
}

std::int32_t NameIndex::IndexOf(const char* name) noexcept {
  if (name == nullptr) return 0;
  if (!Indexed()) return collection.IndexOf(name);
  const Entry& entry = Slot(FoldedHash(name), name);
  return entry.name != nullptr ? entry.position : 0;
}

void NameIndex::Added(const char* name, std::int32_t position) noexcept {
  // Before the table exists nothing is recorded, since building reads every item from the
  // collection. At capacity 64 with 32 used, (33)*2 > 64 doubles the table to 128.
  if (!built || name == nullptr || position == 0) return;
  if ((used + 1) * 2 > capacity && !Resize(capacity * 2)) {
    // Without memory to grow, the table is dropped for good, and later lookups scan the
    // collection.
    FreeBytes(entries);
    entries = nullptr;
    capacity = 0;
    used = 0;
    built = false;
    unusable = true;
    return;
  }
  Insert(FoldedHash(name), name, position);
}
