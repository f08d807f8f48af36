#pragma once
// A NamedObject owning items at 1-based positions. Removing an item leaves an
// empty position (a hole) that still counts in Count and is filled by the next
// Add; only Compact closes holes. Iterate with a position from 1 to Count,
// skipping positions where Item gives null.
//
// Ownership: the collection deletes its items when they are removed, replaced by
// Put, or when it is cleared or destroyed. Items given to Add, Exchange and Put
// become the collection's (Add only when it returns nonzero); Item, ItemByName
// and ItemWhere lend items; Exchange hands the previous item to the caller.

#include <cstdint>

#include "objects/NamedObject.h"

class Comparer;

// Asked by FindWhere for each named item; nonzero selects it. name and userValue
// are the ones given to FindWhere.
using ItemPredicate = std::int32_t (*)(NamedObject* item, const char* name, void* userValue);

class NamedCollection : public NamedObject {
 public:
  NamedCollection() noexcept;
  explicit NamedCollection(const char* name) noexcept;
  // Same name; clones of source's items in position order, without holes. An
  // item whose clone cannot be made is left out (Clone reports it as null).
  NamedCollection(const NamedCollection& source) noexcept;
  ~NamedCollection() override;

  // 18: INamedCollection, else as NamedObject.
  InterfaceWrapper* Query(InterfaceId id) override;
  // Null when the copy or any of its items cannot be allocated.
  NamedObject* Clone() const override;

  // Virtual operations in table order.

  // Position of item (the lowest hole, else a new last position); 0 for a null
  // item or when the longer array cannot be allocated (then nothing changes and
  // item stays the caller's).
  virtual std::int32_t Add(NamedObject* item);
  // Empties the first position holding this very pointer and deletes the item;
  // that position, or 0.
  virtual std::int32_t RemoveObject(NamedObject* item);
  virtual std::int32_t RemoveByName(const char* name);
  // Deletes the item and leaves the position empty; 0 when the position is out of
  // range or already empty.
  virtual std::int32_t RemoveAt(std::int32_t position);
  // Deletes every item; Count becomes 0.
  virtual void RemoveAll();
  // Without predicate ItemByName(name), else Item(FindWhere(...)).
  virtual NamedObject* ItemWhere(const char* name, ItemPredicate predicate, void* userValue) const;
  virtual NamedObject* ItemByName(const char* name) const;
  // Null for a hole or a position outside 1..Count.
  virtual NamedObject* Item(std::int32_t position) const;
  // First position of a named item for which predicate answers nonzero; 0 when
  // name or predicate is null or nothing is selected.
  virtual std::int32_t FindWhere(const char* name, ItemPredicate predicate, void* userValue) const;
  // Lowest position whose item's name equals name ignoring case; 0 when none or
  // name is null.
  virtual std::int32_t IndexOf(const char* name) const;
  // Lowest empty position, 0 when there is none.
  virtual std::int32_t FirstFree() const;
  // Positions, empty ones included.
  virtual std::int32_t Count() const;
  virtual NamedObject* ExchangeByName(const char* name, NamedObject* item);
  // Stores item (null empties the position) and returns the previous item, which
  // the caller now owns; null and no change for a position out of range.
  virtual NamedObject* Exchange(std::int32_t position, NamedObject* item);
  virtual std::int32_t PutByName(const char* name, NamedObject* item);
  // Deletes the previous item, stores item (null empties the position) and
  // returns position; 0 and no change for a position out of range.
  virtual std::int32_t Put(std::int32_t position, NamedObject* item);
  // Drops every empty position keeping the order; the new Count.
  virtual std::int32_t Compact();
  virtual void SwapByName(const char* nameA, const char* nameB);
  // Trades the contents of two positions when both are in range.
  virtual void Swap(std::int32_t positionA, std::int32_t positionB);
  // Exchange sort, ascending unless descending is nonzero; a null comparer sorts
  // by name (NameComparer). Not stable; holes go first ascending, last descending.
  virtual void Sort(Comparer* comparer, std::int32_t descending);

 protected:
  // Brings firstFree up to date after positions were emptied or filled.
  void FindFirstFree();
  // Room for at least one more position; false when it cannot be allocated.
  bool Grow();

  std::int32_t slotCount;     // positions, occupied or empty
  std::int32_t firstFree;     // lowest empty position, 0 when none
  NamedObject** slots;        // slotCount entries in use; null marks a hole
  std::int32_t slotCapacity;  // entries allocated; growing by half keeps adding linear
};
