/*
 * Implements the hole-keeping collection over a pointer array: slotCount positions are in use out
 * of slotCapacity allocated, and firstFree caches the lowest hole. Add fills that hole before
 * appending and grows the array by half when full; removals null a slot, delete the item and
 * rescan for firstFree, and every operation that can make or fill a hole rescans. Lookups scan in
 * position order, skipping holes and unnamed items; Sort reorders with Swap and a Comparer. The
 * array is taken from AllocateBytes and given back with FreeBytes.
 */
#include "objects/NamedCollection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "objects/Comparer.h"
#include "objects/ObjectInterfaces.h"

namespace {
NamedObject** AllocateSlots(std::int32_t count) {
  // Grow bounds count so that the byte count stays within int32 range.
  return static_cast<NamedObject**>(AllocateBytes(sizeof(NamedObject*) * static_cast<std::size_t>(count)));
}
}  // namespace

NamedCollection::NamedCollection() noexcept : slotCount(0), firstFree(0), slots(nullptr), slotCapacity(0) {}

NamedCollection::NamedCollection(const char* name) noexcept
    : NamedObject(name), slotCount(0), firstFree(0), slots(nullptr), slotCapacity(0) {}

NamedCollection::NamedCollection(const NamedCollection& source) noexcept
    : NamedObject(source), slotCount(0), firstFree(0), slots(nullptr), slotCapacity(0) {
  // Count includes holes; these are skipped, so the copy has no holes: a source "A,-,B" gives
  // "A,B".
  std::int32_t count = source.Count();
  for (std::int32_t position = 1; position <= count; ++position) {
    NamedObject* item = source.Item(position);
    if (item == nullptr) continue;
    NamedObject* copy = item->Clone();
    // An item Add refuses is deleted here rather than leaked; a null clone is skipped, and Clone
    // notices the shortfall.
    if (copy != nullptr && Add(copy) == 0) delete copy;
  }
}

// Qualified call: this class's RemoveAll deletes every item and frees the array.
NamedCollection::~NamedCollection() { NamedCollection::RemoveAll(); }

InterfaceWrapper* NamedCollection::Query(InterfaceId id) {
  // Each call makes a new wrapper holding one reference on this collection.
  if (id == kINamedCollection) return InterfaceWrapper::Make(this, kNamedCollectionTable);
  return NamedObject::Query(id);
}

NamedObject* NamedCollection::Clone() const {
  NamedCollection* copy = new (std::nothrow) NamedCollection(*this);
  if (copy == nullptr) return nullptr;
  // The copy constructor cannot report a lost item or name; a partial copy is no copy.
  std::int32_t items = 0;
  // Counts the source's items, holes excluded; for "A,-,B" that is 2, which the copy's Count must
  // equal.
  for (std::int32_t position = 1; position <= Count(); ++position) {
    if (Item(position) != nullptr) ++items;
  }
  // A named source with an unnamed copy means the name could not be copied.
  if (copy->Count() != items || (GetName() != nullptr && copy->GetName() == nullptr)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Linear scan from position 1, so firstFree is always the lowest hole, or 0.
void NamedCollection::FindFirstFree() {
  firstFree = 0;
  for (std::int32_t index = 0; index < slotCount; ++index) {
    if (slots[index] == nullptr) {
      firstFree = index + 1;
      return;
    }
  }
}

std::int32_t NamedCollection::Add(NamedObject* item) {
  if (item == nullptr) return 0;
  // Filling a hole needs no allocation, so it succeeds even when memory is short.
  if (firstFree != 0) {
    std::int32_t position = firstFree;
    slots[position - 1] = item;
    FindFirstFree();
    return position;
  }
  // Growth happens only when every allocated entry is in use; when it fails nothing has changed
  // and the item stays the caller's.
  if (slotCount == slotCapacity && !Grow()) return 0;
  slots[slotCount] = item;
  // The new 1-based position, equal to the new Count.
  return ++slotCount;
}

bool NamedCollection::Grow() {
  // The largest capacity whose byte size still fits in int32.
  constexpr std::int32_t kLargest = INT32_MAX / static_cast<std::int32_t>(sizeof(NamedObject*));
  if (slotCapacity >= kLargest) return false;
  // Starts at 4, then adds half: 4, 6, 9, 13; the min keeps the result from passing kLargest.
  std::int32_t capacity = slotCapacity < 4 ? 4 : slotCapacity + std::min(slotCapacity / 2, kLargest - slotCapacity);
  NamedObject** grown = AllocateSlots(capacity);
  if (grown == nullptr) return false;
  // Only the entries in use are copied; those past slotCount are never read before being written.
  if (slotCount > 0) std::memcpy(grown, slots, sizeof(NamedObject*) * static_cast<std::size_t>(slotCount));
  FreeBytes(slots);
  slots = grown;
  slotCapacity = capacity;
  return true;
}

std::int32_t NamedCollection::RemoveObject(NamedObject* item) {
  if (item == nullptr) return 0;
  for (std::int32_t index = 0; index < slotCount; ++index) {
    if (slots[index] == item) {
      slots[index] = nullptr;
      // The slot is cleared before the item is deleted.
      delete item;
      FindFirstFree();
      return index + 1;
    }
  }
  return 0;
}

// An unknown name gives IndexOf 0, which RemoveAt refuses.
std::int32_t NamedCollection::RemoveByName(const char* name) { return RemoveAt(IndexOf(name)); }

std::int32_t NamedCollection::RemoveAt(std::int32_t position) {
  // Refuses out-of-range positions and holes alike.
  if (position < 1 || position > slotCount || slots[position - 1] == nullptr) return 0;
  NamedObject* item = slots[position - 1];
  slots[position - 1] = nullptr;
  delete item;
  FindFirstFree();
  return position;
}

void NamedCollection::RemoveAll() {
  NamedObject** old = slots;
  std::int32_t count = slotCount;
  // Detach first so that an item's destructor never sees a half-cleared collection.
  slots = nullptr;
  slotCount = 0;
  firstFree = 0;
  slotCapacity = 0;
  // Holes are null, and deleting null does nothing.
  for (std::int32_t index = 0; index < count; ++index) delete old[index];
  FreeBytes(old);
}

NamedObject* NamedCollection::ItemWhere(const char* name, ItemPredicate predicate, void* userValue) const {
  if (predicate == nullptr) return ItemByName(name);
  // No match gives position 0, and Item(0) is null.
  return Item(FindWhere(name, predicate, userValue));
}

NamedObject* NamedCollection::ItemByName(const char* name) const { return Item(IndexOf(name)); }

NamedObject* NamedCollection::Item(std::int32_t position) const {
  if (position < 1 || position > slotCount) return nullptr;
  return slots[position - 1];
}

std::int32_t NamedCollection::FindWhere(const char* name, ItemPredicate predicate, void* userValue) const {
  if (name == nullptr || predicate == nullptr) return 0;
  for (std::int32_t index = 0; index < slotCount; ++index) {
    NamedObject* item = slots[index];
    // Holes and unnamed items are skipped without asking the predicate.
    if (item == nullptr || item->GetName() == nullptr) continue;
    if (predicate(item, name, userValue) != 0) return index + 1;
  }
  return 0;
}

std::int32_t NamedCollection::IndexOf(const char* name) const {
  if (name == nullptr) return 0;
  for (std::int32_t index = 0; index < slotCount; ++index) {
    NamedObject* item = slots[index];
    // Equality ignoring case; the first match wins, so of "Alpha" at 3 and "ALPHA" at 5, position
    // 3 is returned.
    if (item != nullptr && item->GetName() != nullptr && item->NameEquals(name) != 0) return index + 1;
  }
  return 0;
}

std::int32_t NamedCollection::FirstFree() const { return firstFree; }

std::int32_t NamedCollection::Count() const { return slotCount; }

NamedObject* NamedCollection::ExchangeByName(const char* name, NamedObject* item) {
  return Exchange(IndexOf(name), item);
}

NamedObject* NamedCollection::Exchange(std::int32_t position, NamedObject* item) {
  // Unlike Put, nothing is deleted: the previous item goes back to the caller.
  if (position < 1 || position > slotCount) return nullptr;
  NamedObject* previous = slots[position - 1];
  slots[position - 1] = item;
  // Storing null makes a hole and storing into a hole fills one, so the scan is repeated.
  FindFirstFree();
  return previous;
}

std::int32_t NamedCollection::PutByName(const char* name, NamedObject* item) { return Put(IndexOf(name), item); }

std::int32_t NamedCollection::Put(std::int32_t position, NamedObject* item) {
  if (position < 1 || position > slotCount) return 0;
  NamedObject* previous = slots[position - 1];
  slots[position - 1] = item;
  // Putting an item back at its own position must not delete it.
  if (previous != item) delete previous;
  FindFirstFree();
  return position;
}

std::int32_t NamedCollection::Compact() {
  // Within the array already there, so compacting cannot fail.
  std::int32_t kept = 0;
  for (std::int32_t index = 0; index < slotCount; ++index) {
    // kept never passes index, so items only move down and keep their order.
    if (slots[index] != nullptr) slots[kept++] = slots[index];
  }
  slotCount = kept;
  // No holes remain, so there is no lowest hole.
  firstFree = 0;
  return slotCount;
}

void NamedCollection::SwapByName(const char* nameA, const char* nameB) { Swap(IndexOf(nameA), IndexOf(nameB)); }

void NamedCollection::Swap(std::int32_t positionA, std::int32_t positionB) {
  if (positionA < 1 || positionA > slotCount || positionB < 1 || positionB > slotCount) return;
  NamedObject* held = slots[positionA - 1];
  slots[positionA - 1] = slots[positionB - 1];
  slots[positionB - 1] = held;
  // Swapping a hole with an item moves the hole, so firstFree is recomputed.
  FindFirstFree();
}

void NamedCollection::Sort(Comparer* comparer, std::int32_t descending) {
  NameComparer byName;
  // The default comparer lives on the stack for the length of the sort.
  if (comparer == nullptr) comparer = &byName;
  std::int32_t count = Count();
  // For each i, every later j whose item should come before (or ties with) position i is swapped
  // in; ascending "b,D,a": i=1 swaps a in, giving "a,D,b", then i=2 swaps b before D, giving
  // "a,b,D".
  for (std::int32_t i = 1; i < count; ++i) {
    for (std::int32_t j = i; j <= count; ++j) {
      NamedObject* a = Item(j);
      NamedObject* b = Item(i);
      // Ties also swap, which is why the sort is not stable; holes reach the comparer as null.
      std::int32_t before = descending == 0 ? comparer->IsLessOrEqual(a, b) : comparer->IsGreaterOrEqual(a, b);
      if (before != 0) Swap(i, j);
    }
  }
}
