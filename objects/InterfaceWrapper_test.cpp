/*
 * Checks that an interface obtained from an object's Query is a function table whose entries sit
 * at fixed positions, by reading entries through raw pointer arithmetic as a caller that knows
 * only indices would. Covers which interface numbers each class offers and the tables they map to,
 * one object reference per wrapper, QueryInterface refusing the identifiers tried, forwarding into
 * a derived class's overrides, an extended table keeping its base entries in place, and ownership
 * in interface forms (a copy is stored) versus object forms (the pointer itself is stored).
 */
#include "objects/InterfaceWrapper.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/Comparer.h"
#include "objects/NamedCollection.h"
#include "objects/ObjectInterfaces.h"

namespace {

// What a holder that knows only positions does: read the table from the first
// word of the interface, then the entry at index, as a function of the given type.
template <typename Function>
Function EntryAt(InterfaceWrapper* interface, std::size_t index) {
  // Each entry must be exactly one InterfaceEntry wide, or index times sizeof(InterfaceEntry)
  // would land between entries.
  static_assert(sizeof(Function) == sizeof(InterfaceEntry), "entries are plain function pointers");
  const unsigned char* table = nullptr;
  // The first pointer-sized word of the wrapper is taken as the table address; memcpy reads it
  // without casting the wrapper to a pointer type.
  std::memcpy(&table, interface, sizeof table);
  Function entry = nullptr;
  // Indices count from 0, so index 5 reads the bytes starting at 5 * sizeof(InterfaceEntry) past
  // the table address.
  std::memcpy(&entry, table + index * sizeof(InterfaceEntry), sizeof entry);
  return entry;
}

using CountFn = std::int32_t (*)(InterfaceWrapper*);
using ItemFn = NamedObject* (*)(InterfaceWrapper*, std::int32_t);
using NameFn = const char* (*)(InterfaceWrapper*);
using TextFn = std::int32_t (*)(InterfaceWrapper*, const char*);
using PairFn = std::int32_t (*)(InterfaceWrapper*, RefObject*, RefObject*);
using PickFn = RefObject* (*)(InterfaceWrapper*, RefObject*, RefObject*);
using QueryInterfaceFn = std::int32_t (*)(InterfaceWrapper*, const void*, void**);

// The caller owns the returned collection and must delete it; the collection owns each item that
// Add accepts.
NamedCollection* MakeCollection(const char* name, std::initializer_list<const char*> items) {
  NamedCollection* collection = new (std::nothrow) NamedCollection(name);
  for (const char* item : items) collection->Add(new (std::nothrow) NamedObject(item));
  return collection;
}

TEST(InterfacePositions, EntriesAreReachedByTheirPlaceInTheTable) {
  NamedCollection* collection = MakeCollection("Rules", {"first", "second", "third"});
  // Removing position 2 leaves a hole, so Count stays 3 while FirstFree becomes 2, and Item at 2
  // is null; the entries below check all three.
  collection->RemoveAt(2);
  // Each Query makes a new wrapper holding one reference on the collection, released in the loop
  // at the end.
  InterfaceWrapper* items = collection->Query(kINamedCollection);
  ASSERT_NE(items, nullptr);

  // Entries 0 to 2 are the reference entries used in the loop below; the name entries follow, and
  // the collection's own entries start later in the same table.
  EXPECT_STREQ(EntryAt<NameFn>(items, 5)(items), "Rules");                 // GetName
  // The name comparison ignores case, so "RULES" matches "Rules" and answers 1.
  EXPECT_EQ(EntryAt<TextFn>(items, 6)(items, "RULES"), 1);                 // NameEquals
  EXPECT_EQ(EntryAt<ItemFn>(items, 15)(items, 1), collection->Item(1));    // Item
  EXPECT_EQ(EntryAt<ItemFn>(items, 15)(items, 2), nullptr);
  // Also case-blind: "Third" finds "third" at position 3, past the hole at 2.
  EXPECT_EQ(EntryAt<TextFn>(items, 16)(items, "Third"), 3);                // IndexOf
  EXPECT_EQ(EntryAt<CountFn>(items, 17)(items), 2);                        // FirstFree
  EXPECT_EQ(EntryAt<CountFn>(items, 18)(items), 3);                        // Count
  // Compact drops the hole, leaving "first,third" and returning the new Count, 2, which the direct
  // call below confirms.
  EXPECT_EQ(EntryAt<CountFn>(items, 27)(items), 2);                        // Compact
  EXPECT_EQ(collection->Count(), 2);

  NameComparer comparer;
  InterfaceWrapper* ordering = comparer.Query(kIComparer);
  ASSERT_NE(ordering, nullptr);
  NamedObject a("a");
  NamedObject b("b");
  // By name "b" sorts after "a", so IsGreaterOrEqual is 1, IsLess 0, Smaller picks &a, and an
  // object compared with itself is equal.
  EXPECT_EQ(EntryAt<PairFn>(ordering, 4)(ordering, &b, &a), 1);            // IsGreaterOrEqual
  EXPECT_EQ(EntryAt<PairFn>(ordering, 6)(ordering, &b, &a), 0);            // IsLess
  EXPECT_EQ(EntryAt<PickFn>(ordering, 9)(ordering, &b, &a), &a);           // Smaller
  EXPECT_EQ(EntryAt<PairFn>(ordering, 11)(ordering, &a, &a), 1);           // IsEqual

  // Each wrapper starts holding the one reference its Query took.
  for (InterfaceWrapper* interface : {items, ordering}) {
    // out starts non-null (its own address), so finding null afterwards shows QueryInterface wrote
    // it.
    void* out = &out;
    EXPECT_EQ(EntryAt<QueryInterfaceFn>(interface, 0)(interface, "any", &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    // AddRef and the first Release give 1 and the second Release gives 0, the same pattern the
    // next test checks through the member functions.
    EXPECT_EQ(EntryAt<CountFn>(interface, 1)(interface), 1);  // AddRef
    EXPECT_EQ(EntryAt<CountFn>(interface, 2)(interface), 1);  // Release
    EXPECT_EQ(EntryAt<CountFn>(interface, 2)(interface), 0);  // the last Release deletes it
  }
  // Both object counts are back to 0 once each wrapper released its reference; a count of 0 does
  // not delete the object, so the collection is still deleted by hand.
  EXPECT_EQ(collection->refCount, 0);
  EXPECT_EQ(comparer.refCount, 0);
  delete collection;
}

// Two Queries on one object give two distinct wrappers; the object's count follows the number of
// live wrappers, not the wrappers' own AddRef and Release calls.
TEST(InterfaceQuery, EachQueryMakesANewInterfaceHoldingOneReference) {
  NamedObject object("Named");
  InterfaceWrapper* first = object.Query(kINamedObject);
  InterfaceWrapper* second = object.Query(kINamedObject);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(object.refCount, 2);
  EXPECT_EQ(first->AddRef(), 1);
  EXPECT_EQ(first->Release(), 1);
  // The AddRef/Release pair on first left the object count untouched at 2; only the Release that
  // ends a wrapper takes one off.
  EXPECT_EQ(object.refCount, 2);
  EXPECT_EQ(first->Release(), 0);
  EXPECT_EQ(object.refCount, 1);
  EXPECT_EQ(second->Release(), 0);
  EXPECT_EQ(object.refCount, 0);
}

// Interface numbers accumulate down the class chain: a NamedObject offers 1 and 17, a
// NamedCollection also 18, a NameComparer offers 20 and not 17; a null table in a row means Query
// must return null.
TEST(InterfaceQuery, NumbersFollowTheClassChain) {
  NamedObject object("o");
  NamedCollection collection("c");
  NameComparer comparer;
  struct Case {
    const char* label;
    RefObject* target;
    InterfaceId id;
    const IObjectTable* table;  // null: not offered
  } cases[] = {
      {"object 1", &object, kIObject, &kObjectTable},
      {"object 17", &object, kINamedObject, &kNamedObjectTable.base},
      {"object 18", &object, kINamedCollection, nullptr},
      {"object 20", &object, kIComparer, nullptr},
      {"collection 1", &collection, kIObject, &kObjectTable},
      {"collection 17", &collection, kINamedObject, &kNamedObjectTable.base},
      {"collection 18", &collection, kINamedCollection, &kNamedCollectionTable.base.base},
      {"collection 257", &collection, kIConfigNode, nullptr},
      {"comparer 20", &comparer, kIComparer, &kComparerTable.base},
      {"comparer 17", &comparer, kINamedObject, nullptr},
  };
  for (const Case& c : cases) {
    InterfaceWrapper* interface = c.target->Query(c.id);
    if (c.table == nullptr) {
      EXPECT_EQ(interface, nullptr) << c.label;
      continue;
    }
    ASSERT_NE(interface, nullptr) << c.label;
    // The wrapper's table is the address of the table constant for that number, reached through
    // the .base chain for derived tables.
    EXPECT_EQ(interface->table, c.table) << c.label;
    EXPECT_EQ(interface->target, c.target) << c.label;
    // Query through an interface asks its object again.
    InterfaceWrapper* again = interface->Query(c.id);
    ASSERT_NE(again, nullptr) << c.label;
    EXPECT_NE(again, interface);
    // None of these targets offers kIBoundObject, and the refusal takes no reference that would
    // need releasing.
    EXPECT_EQ(interface->Query(kIBoundObject), nullptr) << c.label;
    again->Release();
    interface->Release();
    // Releasing both wrappers returns the stack object's count to 0; the object itself stays
    // alive.
    EXPECT_EQ(c.target->refCount, 0) << c.label;
  }
}

// Three identifiers are tried, null among them; each is refused and out is cleared.
TEST(InterfaceQuery, QueryInterfaceAlwaysRefuses) {
  NamedCollection collection;
  InterfaceWrapper* interface = collection.Query(kINamedCollection);
  ASSERT_NE(interface, nullptr);
  const char identifiers[2][16] = {{0}, {'\x01', '\x02'}};
  for (const void* identifier : {static_cast<const void*>(nullptr), static_cast<const void*>(identifiers[0]),
                                 static_cast<const void*>(identifiers[1])}) {
    // out starts pointing at the wrapper so that the null check after the call shows it was
    // overwritten.
    void* out = interface;
    EXPECT_EQ(interface->QueryInterface(identifier, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
  }
  // A null out pointer is accepted as well and still answered with kNoInterface.
  EXPECT_EQ(interface->QueryInterface(identifiers[0], nullptr), kNoInterface);
  interface->Release();
}

// Padded's Count is NamedCollection's plus 100, so the table entry answering 100 for an empty
// collection shows it reaches the override through virtual dispatch.
TEST(InterfaceForwarding, ReachesTheOverridesOfADerivedClass) {
  struct Padded : NamedCollection {
    std::int32_t Count() const override { return NamedCollection::Count() + 100; }
  } padded;
  InterfaceWrapper* items = padded.Query(kINamedCollection);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Entries<INamedCollectionTable>().Count(items), 100);
  items->Release();
}

// A table extending interface 18 the documented way, as the configuration classes do.
struct IFlaggedTable {
  // With the collection table as its first member, entries keep their indices from interface 18
  // and Flag follows after them.
  INamedCollectionTable base;
  std::int32_t (*Flag)(InterfaceWrapper* self);
};
// Flag is expected at index 31, the index the test below reads it from.
VELKORA_ASSERT_ENTRY(IFlaggedTable, Flag, 31);
// Any wrapper with a target answers 7; this is enough to tell the entry was reached.
std::int32_t FlagOf(InterfaceWrapper* self) { return self->target != nullptr ? 7 : 0; }
// The base part is a copy of the collection table, so inherited entries behave as they do on a
// plain collection wrapper.
constexpr IFlaggedTable kFlaggedTable = {kNamedCollectionTable, &FlagOf};

TEST(InterfaceForwarding, AnExtendedTableKeepsTheBaseEntriesInPlace) {
  NamedCollection* collection = MakeCollection(nullptr, {"one"});
  // Make wraps the collection with a caller-chosen table; its Release returns the object count to
  // 0, as a wrapper from Query does.
  InterfaceWrapper* flagged = InterfaceWrapper::Make(collection, kFlaggedTable);
  ASSERT_NE(flagged, nullptr);
  EXPECT_EQ(EntryAt<CountFn>(flagged, 31)(flagged), 7);
  // Count through the base entry is 1, from the single item "one".
  EXPECT_EQ(EntryAt<CountFn>(flagged, 18)(flagged), 1);  // Count
  EXPECT_EQ(flagged->Entries<INamedCollectionTable>().Item(flagged, 1), collection->Item(1));
  flagged->Release();
  EXPECT_EQ(collection->refCount, 0);
  delete collection;
}

// The interface forms take an interface on a NamedObject and store a clone of its object, so the
// caller's object stays the caller's and unchanged.
TEST(InterfaceForms, TheCollectionReceivesACopyAndTheCallerKeepsItsObject) {
  NamedCollection* collection = MakeCollection(nullptr, {"held"});
  InterfaceWrapper* items = collection->Query(kINamedCollection);
  NamedObject mine("Mine");
  InterfaceWrapper* source = mine.Query(kINamedObject);
  ASSERT_NE(items, nullptr);
  ASSERT_NE(source, nullptr);
  const INamedCollectionTable& table = items->Entries<INamedCollectionTable>();

  // The clone goes to the new last position, 2, after "held".
  EXPECT_EQ(table.AddInterface(items, source), 2);
  NamedObject* copy = collection->Item(2);
  EXPECT_NE(copy, &mine);
  EXPECT_STREQ(copy->GetName(), "Mine");
  // 0: the collection holds a copy, not &mine, so removal by pointer finds nothing and mine
  // survives.
  EXPECT_EQ(collection->RemoveObject(&mine), 0);
  EXPECT_STREQ(mine.GetName(), "Mine");

  mine.SetName("Other");
  // Put deletes the earlier copy at 2 and stores a fresh copy, now named "Other".
  EXPECT_EQ(table.PutInterface(items, 2, source), 2);
  EXPECT_STREQ(collection->Item(2)->GetName(), "Other");
  // "held" at 1 is replaced by another copy, so both positions are named "Other".
  EXPECT_EQ(table.PutByNameInterface(items, "held", source), 1);
  // The previous item is handed to the caller, so the test must delete it.
  NamedObject* previous = table.ExchangeInterface(items, 1, source);
  ASSERT_NE(previous, nullptr);
  EXPECT_STREQ(previous->GetName(), "Other");
  delete previous;
  // "other" matches both positions ignoring case; the lowest, 1, is taken, and the copy stored
  // just before comes back.
  previous = table.ExchangeByNameInterface(items, "other", source);
  ASSERT_NE(previous, nullptr);
  delete previous;

  // Refused calls must not strand the copy (the leak checker would object).
  EXPECT_EQ(table.PutInterface(items, 9, source), 0);
  EXPECT_EQ(table.PutByNameInterface(items, "missing", source), 0);
  // Position 0 is out of range, so nothing is copied and null comes back.
  EXPECT_EQ(table.ExchangeInterface(items, 0, source), nullptr);
  EXPECT_EQ(table.ExchangeByNameInterface(items, "missing", source), nullptr);
  // A null source is refused with 0.
  EXPECT_EQ(table.AddInterface(items, nullptr), 0);
  // Use up the positions allocated ahead, so that the next Add must grow the array.
  std::vector<NamedObject*> spare;
  for (int i = 0; i < 8; ++i) spare.push_back(new (std::nothrow) NamedObject("spare"));
  std::size_t used = 0;
  // With allocations failing, Add succeeds only while the array has room already allocated, so the
  // loop stops once it is full.
  FailAllocationsAfter(0);
  while (used < spare.size() && collection->Add(spare[used]) != 0) ++used;
  ResetAllocationFailure();
  // At least one spare was refused, proving the array is full and the next Add must grow it.
  ASSERT_LT(used, spare.size());
  // Refused items remain the caller's, so they are deleted here.
  for (std::size_t i = used; i < spare.size(); ++i) delete spare[i];
  const std::int32_t count = collection->Count();
  FailAllocationsAfter(2);  // the copy and its name, but not the longer array
  EXPECT_EQ(table.AddInterface(items, source), 0);
  ResetAllocationFailure();
  // The failed AddInterface left Count unchanged.
  EXPECT_EQ(collection->Count(), count);
  // Only the source wrapper still holds mine; the failed copy kept no reference to it.
  EXPECT_EQ(mine.refCount, 1);

  source->Release();
  items->Release();
  EXPECT_EQ(mine.refCount, 0);
  delete collection;
}

// The object forms take and return the NamedObject pointer itself, with no copying.
TEST(InterfaceForms, ObjectFormsHandOverTheObjectItself) {
  NamedCollection* collection = MakeCollection(nullptr, {});
  InterfaceWrapper* items = collection->Query(kINamedCollection);
  ASSERT_NE(items, nullptr);
  const INamedCollectionTable& table = items->Entries<INamedCollectionTable>();
  NamedObject* item = new (std::nothrow) NamedObject("Item");
  EXPECT_EQ(table.Add(items, item), 1);
  // The name lookup ignores case and lends the very pointer that was added.
  EXPECT_EQ(table.ItemByName(items, "ITEM"), item);
  EXPECT_EQ(table.base.MatchName(items, "nothing"), nullptr);
  // The name entries come from the base table, so they rename the collection itself.
  table.base.SetName(items, "Renamed");
  EXPECT_STREQ(collection->GetName(), "Renamed");
  // Clone through the interface yields a whole collection, with its one item, which the caller
  // owns.
  NamedObject* clone = table.base.Clone(items);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(static_cast<NamedCollection*>(clone)->Count(), 1);
  delete clone;
  // Exchanging in null hands the item back to the test, which must delete it.
  EXPECT_EQ(table.Exchange(items, 1, nullptr), item);
  delete item;
  items->Release();
  delete collection;
}

}  // namespace
