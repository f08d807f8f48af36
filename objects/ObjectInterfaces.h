/*
 * Each table struct begins with the table it extends, so the base entries keep their slots and new
 * entries follow them. Compile-time asserts fix the slot numbers and the counts. The constexpr
 * tables fill the slots in struct order, with NamedCollectionEntries functions in the five slots
 * that take an item interface.
 */
#pragma once
// Tables of interfaces 17 (`INamedObject`), 18 (`INamedCollection`) and 20
// (`IComparer`). Entries pass and return objects as the classes' own pointers;
// only the "interface form" entries take an interface, whose `Clone` entry makes
// the copy that the collection then owns (the caller keeps its own object).
// See objects/InterfaceWrapper.h for how a table extends these.

#include <cstdint>

#include "objects/Comparer.h"
#include "objects/InterfaceWrapper.h"
#include "objects/NamedCollection.h"

// The four IObjectTable entries come first, so SetName lands in slot 4 and Clone in slot 8, nine
// entries in all.
struct INamedObjectTable {
  IObjectTable base;
  void (*SetName)(InterfaceWrapper* self, const char* text);
  const char* (*GetName)(InterfaceWrapper* self);
  std::int32_t (*NameEquals)(InterfaceWrapper* self, const char* text);
  NamedObject* (*MatchName)(InterfaceWrapper* self, const char* text);
  // A new object (not an interface) that the caller owns.
  NamedObject* (*Clone)(InterfaceWrapper* self);
};

// The nine INamedObject entries come first, so AddInterface is slot 9 and Sort slot 30, thirty-one
// entries in all.
struct INamedCollectionTable {
  INamedObjectTable base;
  std::int32_t (*AddInterface)(InterfaceWrapper* self, InterfaceWrapper* item);
  std::int32_t (*Add)(InterfaceWrapper* self, NamedObject* item);
  std::int32_t (*RemoveObject)(InterfaceWrapper* self, NamedObject* item);
  std::int32_t (*RemoveByName)(InterfaceWrapper* self, const char* name);
  std::int32_t (*RemoveAt)(InterfaceWrapper* self, std::int32_t position);
  NamedObject* (*ItemByName)(InterfaceWrapper* self, const char* name);
  NamedObject* (*Item)(InterfaceWrapper* self, std::int32_t position);
  std::int32_t (*IndexOf)(InterfaceWrapper* self, const char* name);
  std::int32_t (*FirstFree)(InterfaceWrapper* self);
  std::int32_t (*Count)(InterfaceWrapper* self);
  // Forms named Interface take an item interface and hand the collection a clone of it; their
  // neighbours pass the NamedObject pointer straight to the collection method.
  NamedObject* (*ExchangeByNameInterface)(InterfaceWrapper* self, const char* name, InterfaceWrapper* item);
  NamedObject* (*ExchangeByName)(InterfaceWrapper* self, const char* name, NamedObject* item);
  NamedObject* (*ExchangeInterface)(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item);
  NamedObject* (*Exchange)(InterfaceWrapper* self, std::int32_t position, NamedObject* item);
  std::int32_t (*PutByNameInterface)(InterfaceWrapper* self, const char* name, InterfaceWrapper* item);
  std::int32_t (*PutByName)(InterfaceWrapper* self, const char* name, NamedObject* item);
  std::int32_t (*PutInterface)(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item);
  std::int32_t (*Put)(InterfaceWrapper* self, std::int32_t position, NamedObject* item);
  std::int32_t (*Compact)(InterfaceWrapper* self);
  void (*SwapByName)(InterfaceWrapper* self, const char* nameA, const char* nameB);
  void (*Swap)(InterfaceWrapper* self, std::int32_t positionA, std::int32_t positionB);
  void (*Sort)(InterfaceWrapper* self, Comparer* comparer, std::int32_t descending);
};

// Eight comparison entries follow the four IObject ones: IsGreaterOrEqual in slot 4 through
// IsEqual in slot 11.
struct IComparerTable {
  IObjectTable base;
  std::int32_t (*IsGreaterOrEqual)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  std::int32_t (*IsLessOrEqual)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  std::int32_t (*IsLess)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  std::int32_t (*IsGreater)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  RefObject* (*Larger)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  RefObject* (*Smaller)(InterfaceWrapper* self, RefObject* a, RefObject* b);
  std::int32_t (*Accepts)(InterfaceWrapper* self, RefObject* a);
  std::int32_t (*IsEqual)(InterfaceWrapper* self, RefObject* a, RefObject* b);
};

// Each assert pins the slot of one entry, so inserting, removing or moving an entry fails the
// build instead of shifting the slots that holders index.
VELKORA_ASSERT_ENTRY(INamedObjectTable, SetName, 4);
VELKORA_ASSERT_ENTRY(INamedObjectTable, Clone, 8);
VELKORA_ASSERT_ENTRY(INamedCollectionTable, AddInterface, 9);
VELKORA_ASSERT_ENTRY(INamedCollectionTable, Sort, 30);
VELKORA_ASSERT_ENTRY(IComparerTable, IsGreaterOrEqual, 4);
VELKORA_ASSERT_ENTRY(IComparerTable, IsEqual, 11);
static_assert(EntryCount<IObjectTable>() == 4 && EntryCount<INamedObjectTable>() == 9 &&
                  EntryCount<INamedCollectionTable>() == 31 && EntryCount<IComparerTable>() == 12,
              "interface sizes are fixed: holders count on them");

// The interface forms of NamedCollection: they clone item through its own
// table (interface 17 or one that extends it); a clone the collection does not
// take is deleted again. Every other entry forwards to the operation of the
// same name on `target` (VELKORA_ENTRY); without a target they answer 0 or null.
namespace NamedCollectionEntries {
// Positions are 1-based. The position forms refuse anything outside 1..Count before cloning. The
// by-name forms look the name up with IndexOf and then face the same check, so a name whose index
// falls outside that range clones nothing. AddInterface deletes its clone when Add answers
// position 0.
std::int32_t AddInterface(InterfaceWrapper* self, InterfaceWrapper* item);
NamedObject* ExchangeByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item);
NamedObject* ExchangeInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item);
std::int32_t PutByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item);
std::int32_t PutInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item);
}  // namespace NamedCollectionEntries

// The base block is kObjectTable, followed by one slot per NamedObject method in the order of
// INamedObjectTable.
inline constexpr INamedObjectTable kNamedObjectTable = {
    kObjectTable,
    VELKORA_ENTRY(NamedObject::SetName),
    VELKORA_ENTRY(NamedObject::GetName),
    VELKORA_ENTRY(NamedObject::NameEquals),
    VELKORA_ENTRY(NamedObject::MatchName),
    VELKORA_ENTRY(NamedObject::Clone),
};

// Order must match INamedCollectionTable field by field. FirstFree, Count and Compact share one
// signature, so swapping two of them would still compile and silently call the wrong method.
inline constexpr INamedCollectionTable kNamedCollectionTable = {
    kNamedObjectTable,
    &NamedCollectionEntries::AddInterface,
    VELKORA_ENTRY(NamedCollection::Add),
    VELKORA_ENTRY(NamedCollection::RemoveObject),
    VELKORA_ENTRY(NamedCollection::RemoveByName),
    VELKORA_ENTRY(NamedCollection::RemoveAt),
    VELKORA_ENTRY(NamedCollection::ItemByName),
    VELKORA_ENTRY(NamedCollection::Item),
    VELKORA_ENTRY(NamedCollection::IndexOf),
    VELKORA_ENTRY(NamedCollection::FirstFree),
    VELKORA_ENTRY(NamedCollection::Count),
    &NamedCollectionEntries::ExchangeByNameInterface,
    VELKORA_ENTRY(NamedCollection::ExchangeByName),
    &NamedCollectionEntries::ExchangeInterface,
    VELKORA_ENTRY(NamedCollection::Exchange),
    &NamedCollectionEntries::PutByNameInterface,
    VELKORA_ENTRY(NamedCollection::PutByName),
    &NamedCollectionEntries::PutInterface,
    VELKORA_ENTRY(NamedCollection::Put),
    VELKORA_ENTRY(NamedCollection::Compact),
    VELKORA_ENTRY(NamedCollection::SwapByName),
    VELKORA_ENTRY(NamedCollection::Swap),
    VELKORA_ENTRY(NamedCollection::Sort),
};

// IsGreaterOrEqual, IsLessOrEqual, IsLess, IsGreater and IsEqual share one signature, as do Larger
// and Smaller, so only this order keeps each slot on its own method.
inline constexpr IComparerTable kComparerTable = {
    kObjectTable,
    VELKORA_ENTRY(Comparer::IsGreaterOrEqual),
    VELKORA_ENTRY(Comparer::IsLessOrEqual),
    VELKORA_ENTRY(Comparer::IsLess),
    VELKORA_ENTRY(Comparer::IsGreater),
    VELKORA_ENTRY(Comparer::Larger),
    VELKORA_ENTRY(Comparer::Smaller),
    VELKORA_ENTRY(Comparer::Accepts),
    VELKORA_ENTRY(Comparer::IsEqual),
};
