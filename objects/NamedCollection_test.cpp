/*
 * Tests NamedCollection's positions and ownership: Add filling the lowest hole, FirstFree kept
 * current, failed growth changing nothing, out-of-range calls refused, which calls delete items
 * (counted by Tracked), case-blind lookup, the order FindWhere asks in, Compact, Clone under
 * allocation failure, Swap and Sort. Fill and Layout write collections as comma lists, "-" for a
 * hole and "?" for an unnamed item.
 */
#include "objects/NamedCollection.h"

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "objects/Comparer.h"
#include "objects/InterfaceWrapper.h"

namespace {

// An item that counts its deletions.
struct Tracked : NamedObject {
  Tracked(const char* name, int* deletions) : NamedObject(name), deletions(deletions) {}
  ~Tracked() override {
    // Every deletion adds one to the shared counter, so a test sees exactly which calls delete.
    if (deletions != nullptr) ++*deletions;
  }
  int* deletions;
};

NamedObject* Make(const char* name) { return new (std::nothrow) NamedObject(name); }

// Builds a collection from a layout where "-" is an empty position and "?" an
// unnamed item.
void Fill(NamedCollection& collection, std::initializer_list<const char*> layout) {
  for (const char* entry : layout) {
    std::string text(entry);
    // "?" and "-" both add an unnamed item; "-" positions are emptied in the pass below.
    collection.Add(Make(text == "?" || text == "-" ? nullptr : entry));
  }
  // The removal pass assumes the entries took positions 1 onward, which holds when the collection
  // starts empty.
  std::int32_t position = 0;
  for (const char* entry : layout) {
    ++position;
    if (std::string(entry) == "-") collection.RemoveAt(position);
  }
}

// The positions as "A,-,?": "-" empty, "?" unnamed.
std::string Layout(const NamedCollection& collection) {
  std::string text;
  for (std::int32_t position = 1; position <= collection.Count(); ++position) {
    if (position > 1) text += ",";
    NamedObject* item = collection.Item(position);
    text += item == nullptr ? "-" : item->GetName() == nullptr ? "?" : item->GetName();
  }
  return text;
}

TEST(NamedCollectionAdd, RemovedPositionsStayAsHolesAndAddFillsTheLowest) {
  NamedCollection collection;
  EXPECT_EQ(collection.Add(Make("P")), 1);
  EXPECT_EQ(collection.Add(Make("Q")), 2);
  EXPECT_EQ(collection.Add(Make("R")), 3);
  EXPECT_EQ(collection.RemoveAt(2), 2);
  EXPECT_EQ(collection.Count(), 3);
  EXPECT_EQ(Layout(collection), "P,-,R");
  // The hole at 2 is filled before anything is appended; only then does T go to the new position
  // 4.
  EXPECT_EQ(collection.Add(Make("S")), 2);
  EXPECT_EQ(collection.Add(Make("T")), 4);
  EXPECT_EQ(Layout(collection), "P,S,R,T");
  // A null item is refused and Count stays 4.
  EXPECT_EQ(collection.Add(nullptr), 0);
  EXPECT_EQ(collection.Count(), 4);
}

TEST(NamedCollectionAdd, FirstFreeFollowsEveryOperationThatEmptiesOrFills) {
  NamedCollection collection;
  Fill(collection, {"A", "B", "C"});
  EXPECT_EQ(collection.FirstFree(), 0);
  collection.RemoveAt(1);
  collection.RemoveAt(3);
  // Holes at 1 and 3; the lowest, 1, is reported.
  EXPECT_EQ(collection.FirstFree(), 1);
  EXPECT_EQ(collection.Put(1, Make("X")), 1);
  // Put filled position 1, so the next hole is 3.
  EXPECT_EQ(collection.FirstFree(), 3);
  EXPECT_EQ(collection.Add(Make("Y")), 3);
  EXPECT_EQ(collection.FirstFree(), 0);

  collection.Swap(1, 2);  // no hole involved
  EXPECT_EQ(collection.FirstFree(), 0);
  // After the swap the layout is "X" at 2, which Exchange hands back for deletion, leaving a hole
  // at 2.
  delete collection.Exchange(2, nullptr);
  EXPECT_EQ(collection.FirstFree(), 2);
  collection.Swap(2, 3);
  EXPECT_EQ(collection.FirstFree(), 3);
  EXPECT_EQ(Layout(collection), "B,Y,-");
  collection.RemoveAll();
  EXPECT_EQ(collection.FirstFree(), 0);
  // After RemoveAll positions start again at 1.
  EXPECT_EQ(collection.Add(Make("Z")), 1);
}

TEST(NamedCollectionAdd, FailedGrowthLeavesTheCollectionAsItWas) {
  NamedCollection collection;
  Fill(collection, {"A", "B"});
  // Positions allocated ahead are used up first; then the array must grow.
  std::string expected = "A,B";
  NamedObject* item = Make("C");
  // Fill's first growth made room for 4, so two C's fit in the spare room and the third Add needs
  // a larger array, which cannot be allocated.
  FailAllocationsAfter(0);
  for (int added = 0; added < 100 && collection.Add(item) != 0; ++added) {
    expected += ",C";
    item = Make("C");
  }
  EXPECT_EQ(collection.Add(item), 0);
  ResetAllocationFailure();
  EXPECT_EQ(Layout(collection), expected);
  // The refused Add left no hole behind.
  EXPECT_EQ(collection.FirstFree(), 0);
  delete item;  // still the caller's

  // Filling a hole needs no allocation.
  collection.RemoveAt(1);
  item = Make("D");
  FailAllocationsAfter(0);
  EXPECT_EQ(collection.Add(item), 1);
  ResetAllocationFailure();
  EXPECT_EQ(Layout(collection).substr(0, 4), "D,B,");
}

TEST(NamedCollectionPositions, OutOfRangeAndEmptyPositionsChangeNothing) {
  NamedCollection collection;
  Fill(collection, {"A", "-", "C"});
  int deletions = 0;
  Tracked stranger("S", &deletions);
  // For three positions, -1, 0 and 4 are all out of range.
  for (std::int32_t position : {-1, 0, 4}) {
    EXPECT_EQ(collection.Item(position), nullptr) << position;
    EXPECT_EQ(collection.RemoveAt(position), 0) << position;
    // stranger is never stored, so neither call deletes it.
    EXPECT_EQ(collection.Exchange(position, &stranger), nullptr) << position;
    EXPECT_EQ(collection.Put(position, &stranger), 0) << position;
    // Swap is refused when either position is out of range.
    collection.Swap(position, 1);
    collection.Swap(1, position);
  }
  EXPECT_EQ(collection.Item(2), nullptr);
  // Position 2 is a hole: in range, but RemoveAt still refuses it.
  EXPECT_EQ(collection.RemoveAt(2), 0);
  EXPECT_EQ(Layout(collection), "A,-,C");
  EXPECT_EQ(deletions, 0);

  NamedCollection empty;
  EXPECT_EQ(empty.Item(1), nullptr);
  EXPECT_EQ(empty.Compact(), 0);
  EXPECT_EQ(empty.FirstFree(), 0);
}

TEST(NamedCollectionPositions, ExchangeHandsBackAndPutDeletes) {
  int deletions = 0;
  NamedCollection collection;
  NamedObject* a = new (std::nothrow) Tracked("A", &deletions);
  collection.Add(a);
  // Exchange hands a back without deleting it; the position stays, as a hole.
  EXPECT_EQ(collection.Exchange(1, nullptr), a);
  EXPECT_EQ(collection.Count(), 1);
  EXPECT_EQ(collection.Item(1), nullptr);
  EXPECT_EQ(collection.FirstFree(), 1);
  EXPECT_EQ(deletions, 0);

  // a goes back into the hole, so the collection owns it again.
  EXPECT_EQ(collection.Exchange(1, a), nullptr);  // into the hole: nothing to hand back
  // Put deletes the item it replaces, here a, which is why deletions becomes 1.
  EXPECT_EQ(collection.Put(1, nullptr), 1);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(collection.Item(1), nullptr);

  NamedObject* b = new (std::nothrow) Tracked("B", &deletions);
  collection.Put(1, b);
  // Putting an item back at its own position must not delete it.
  EXPECT_EQ(collection.Put(1, b), 1);
  EXPECT_EQ(deletions, 1);
  EXPECT_STREQ(collection.Item(1)->GetName(), "B");
  // "b" finds B ignoring case; Put deletes B, so deletions is 2.
  EXPECT_EQ(collection.PutByName("b", Make("C")), 1);
  EXPECT_EQ(deletions, 2);
  NamedObject* c = collection.ExchangeByName("C", Make("D"));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetName(), "C");
  delete c;
  // An unknown name gives position 0, which Exchange refuses, returning null.
  EXPECT_EQ(collection.ExchangeByName("missing", nullptr), nullptr);
  EXPECT_EQ(Layout(collection), "D");
}

TEST(NamedCollectionPositions, RemovalDeletesAndAnswersThePosition) {
  int deletions = 0;
  NamedCollection collection;
  NamedObject* first = new (std::nothrow) Tracked("Twin", &deletions);
  NamedObject* second = new (std::nothrow) Tracked("Twin", &deletions);
  collection.Add(first);
  collection.Add(second);
  collection.Add(new (std::nothrow) Tracked("Other", &deletions));
  NamedObject outsider("Twin");

  // Both items are named "Twin"; removal by pointer chooses the second.
  EXPECT_EQ(collection.RemoveObject(second), 2);  // identity, not name
  // Same name but never stored: not found, not deleted.
  EXPECT_EQ(collection.RemoveObject(&outsider), 0);
  EXPECT_EQ(collection.RemoveObject(nullptr), 0);
  EXPECT_EQ(deletions, 1);
  // "OTHER" matches "Other" at 3 ignoring case.
  EXPECT_EQ(collection.RemoveByName("OTHER"), 3);
  EXPECT_EQ(collection.RemoveByName("Other"), 0);
  EXPECT_EQ(collection.RemoveByName(nullptr), 0);
  EXPECT_EQ(Layout(collection), "Twin,-,-");
  collection.RemoveAll();
  // RemoveAll deletes the remaining Twin, so deletions is 3.
  EXPECT_EQ(deletions, 3);
  EXPECT_EQ(collection.Count(), 0);

  {
    NamedCollection owner;
    owner.Add(new (std::nothrow) Tracked("X", &deletions));
    owner.Add(new (std::nothrow) Tracked("Y", &deletions));
    owner.RemoveAt(1);
  }
  // X was deleted by RemoveAt and Y by the destructor: 3 + 2 = 5.
  EXPECT_EQ(deletions, 5);
}

TEST(NamedCollectionLookup, NamesMatchIgnoringCaseAndTheLowestPositionWins) {
  NamedCollection collection;
  // A hole, an unnamed item, and two names equal ignoring case at 3 and 5.
  Fill(collection, {"-", "?", "Alpha", "beta", "ALPHA"});
  struct Case {
    const char* name;
    std::int32_t position;
  } cases[] = {{"alpha", 3}, {"Alpha", 3}, {"BETA", 4}, {"gamma", 0}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(collection.IndexOf(c.name), c.position) << (c.name ? c.name : "(null)");
    EXPECT_EQ(collection.ItemByName(c.name), collection.Item(c.position));
    // With a null predicate ItemWhere falls back to name lookup.
    EXPECT_EQ(collection.ItemWhere(c.name, nullptr, nullptr), collection.Item(c.position));
  }
}

TEST(NamedCollectionLookup, FindWhereAsksThePredicateForNamedItemsInOrder) {
  NamedCollection collection;
  Fill(collection, {"-", "?", "a", "b", "c"});
  struct Visit {
    int calls = 0;
    std::string seen;
    const char* stopAt;
  };
  // Records each visit and selects only the item named stopAt, and only when the name given is
  // "key".
  ItemPredicate stopAt = [](NamedObject* item, const char* name, void* userValue) -> std::int32_t {
    Visit* visit = static_cast<Visit*>(userValue);
    ++visit->calls;
    visit->seen += item->GetName();
    return std::string(item->GetName()) == visit->stopAt && std::string(name) == "key" ? 1 : 0;
  };
  Visit visit;
  visit.stopAt = "b";
  // The hole and the unnamed item are skipped, so only "a" and "b" are asked before stopping at 4.
  EXPECT_EQ(collection.FindWhere("key", stopAt, &visit), 4);
  EXPECT_EQ(visit.seen, "ab");
  EXPECT_EQ(collection.ItemWhere("key", stopAt, &visit), collection.Item(4));

  Visit none;
  none.stopAt = "z";
  EXPECT_EQ(collection.FindWhere("key", stopAt, &none), 0);
  // All three named items were asked and none was selected.
  EXPECT_EQ(none.calls, 3);
  EXPECT_EQ(collection.ItemWhere("key", stopAt, &none), nullptr);
  EXPECT_EQ(collection.FindWhere(nullptr, stopAt, &none), 0);
  EXPECT_EQ(collection.FindWhere("key", nullptr, nullptr), 0);
  // 3 calls from FindWhere and 3 from ItemWhere; the null name and the null predicate return
  // before any call.
  EXPECT_EQ(none.calls, 6);
}

TEST(NamedCollectionCompact, DropsHolesKeepingOrder) {
  struct Case {
    std::initializer_list<const char*> layout;
    std::int32_t count;
    const char* result;
  } cases[] = {
      {{"A", "-", "B", "-"}, 2, "A,B"}, {{"-"}, 0, ""},         {{"-", "-", "A"}, 1, "A"},
      {{"A", "B"}, 2, "A,B"},           {{"-", "A", "-"}, 1, "A"},
  };
  for (const Case& c : cases) {
    NamedCollection collection;
    Fill(collection, c.layout);
    EXPECT_EQ(collection.Compact(), c.count);
    EXPECT_EQ(Layout(collection), c.result);
    EXPECT_EQ(collection.FirstFree(), 0);
  }
}

TEST(NamedCollectionCompact, NeedsNoAllocation) {
  NamedCollection collection;
  Fill(collection, {"A", "-", "B", "-"});
  // Compact works inside the existing array, so it succeeds with every allocation failing.
  FailAllocationsAfter(0);
  EXPECT_EQ(collection.Compact(), 2);
  ResetAllocationFailure();
  EXPECT_EQ(Layout(collection), "A,B");
  EXPECT_EQ(collection.FirstFree(), 0);
  // The positions given up are used again by the next additions.
  Fill(collection, {"C"});
  EXPECT_EQ(Layout(collection), "A,B,C");
}

TEST(NamedCollectionClone, CopiesNameAndItemsWithoutHoles) {
  NamedCollection source("List");
  Fill(source, {"A", "-", "B"});
  NamedObject* clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  NamedCollection* copy = static_cast<NamedCollection*>(clone);
  EXPECT_STREQ(copy->GetName(), "List");
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_EQ(Layout(*copy), "A,B");
  // The copy holds clones, not the source's pointers.
  EXPECT_NE(copy->Item(1), source.Item(1));
  EXPECT_NE(copy->Item(2), source.Item(3));
  // A clone answers the collection interface: it is a collection, not a plain object.
  InterfaceWrapper* asCollection = copy->Query(kINamedCollection);
  EXPECT_NE(asCollection, nullptr);
  if (asCollection != nullptr) asCollection->Release();
  delete clone;

  NamedCollection copied(source);
  EXPECT_EQ(Layout(copied), "A,B");
}

TEST(NamedCollectionClone, AnyFailedAllocationGivesNullAndLeaksNothing) {
  NamedCollection source("List");
  Fill(source, {"A", "-", "B"});
  NamedObject* clone = nullptr;
  long successes = 0;
  // Allows 0, 1, 2, ... successful allocations until Clone first succeeds, so every earlier
  // attempt failed partway and had to clean up.
  for (; clone == nullptr && successes < 20; ++successes) {
    FailAllocationsAfter(successes);
    clone = source.Clone();
    ResetAllocationFailure();
  }
  EXPECT_GT(successes, 5);  // every allocation of the copy has failed once
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Layout(*static_cast<NamedCollection*>(clone)), "A,B");
  delete clone;
}

TEST(NamedCollectionSwap, TradesContentsIncludingEmptiness) {
  NamedCollection collection;
  Fill(collection, {"A", "-", "C"});
  // Swap trades a hole like an item: "A,-,C" becomes "-,A,C".
  collection.Swap(1, 2);
  EXPECT_EQ(Layout(collection), "-,A,C");
  // "c" is at 3 and "A" at 2, ignoring case; trading them gives "-,C,A".
  collection.SwapByName("c", "A");
  EXPECT_EQ(Layout(collection), "-,C,A");
  // An unknown name gives position 0, so nothing is swapped.
  collection.SwapByName("C", "missing");
  EXPECT_EQ(Layout(collection), "-,C,A");
}

TEST(NamedCollectionSort, OrdersByNameIgnoringCase) {
  struct Case {
    std::initializer_list<const char*> layout;
    std::int32_t descending;
    const char* result;
  } cases[] = {
      {{"b", "D", "a"}, 0, "a,b,D"},
      {{"b", "D", "a"}, 1, "D,b,a"},
      {{"b", "-", "a", "-"}, 0, "-,-,a,b"},
      {{"b", "-", "a", "-"}, 1, "b,a,-,-"},
      {{"x", "?", "a"}, 0, "a,x,?"},
      {{"x", "?", "a"}, 1, "?,x,a"},
      {{"abc", "ab", "B", "ABD"}, 0, "ab,abc,ABD,B"},
      {{}, 0, ""},
      {{"only"}, 1, "only"},
  };
  // Ascending puts holes first and unnamed items last; "ABD" sorts after "abc" and before "B" once
  // case is ignored.
  for (const Case& c : cases) {
    NamedCollection collection;
    Fill(collection, c.layout);
    collection.Sort(nullptr, c.descending);
    EXPECT_EQ(Layout(collection), c.result);
  }
}

TEST(NamedCollectionSort, UsesTheGivenComparer) {
  // Orders by name length.
  struct ByLength : Comparer {
    // Only these two are overridden, yet ascending Sort asks IsLessOrEqual; the expected
    // "a,bb,ccc" relies on Comparer deriving it from them.
    std::int32_t IsGreaterOrEqual(RefObject* a, RefObject* b) override {
      return Length(a) >= Length(b) ? 1 : 0;
    }
    std::int32_t IsEqual(RefObject* a, RefObject* b) override { return Length(a) == Length(b) ? 1 : 0; }
    static size_t Length(RefObject* object) {
      // A null object or a null name counts as length 0.
      const char* name = object != nullptr ? static_cast<NamedObject*>(object)->GetName() : nullptr;
      return name != nullptr ? std::string(name).size() : 0;
    }
  } byLength;
  NamedCollection collection;
  Fill(collection, {"ccc", "a", "bb"});
  collection.Sort(&byLength, 0);
  EXPECT_EQ(Layout(collection), "a,bb,ccc");
  collection.Sort(&byLength, 1);
  EXPECT_EQ(Layout(collection), "ccc,bb,a");
}

}  // namespace
