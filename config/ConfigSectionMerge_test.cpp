/*
 * Tests ConfigSection::Merge by filling a destination and a source, merging them under a flag
 * combination and comparing the destination's Describe text with an expected string. Most tests
 * also check that the source's Describe text is unchanged. Tables of rows drive the flag cases,
 * and SCOPED_TRACE names the failing row. Describe lists items in position order, shows a section
 * as a braced line with its items indented, and shows a hole as "-".
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/ConfigSection.h"
#include "config/ConfigTestSupport.h"

using config_test::Describe;

namespace {

// Destination value A: x 0, y 9 and an unnamed 7; source value A: x 1 and an
// unnamed 2. The source also has a value and a section the destination lacks.
void FillDestination(ConfigSection& destination) {
  destination.AddIntElement("A", 0, "x");
  destination.AddIntElement("A", 9, "y");
  destination.AddIntElement("A", 7, nullptr);
}

// Other is a value only the source has, so kMergeOnlyExistingValues drops it, while Extra is a
// section and is cloned in under every flag.
void FillSource(ConfigSection& source) {
  source.AddIntElement("A", 1, "x");
  source.AddIntElement("A", 2, nullptr);
  source.SetInt("Other", 5);
  source.GetOrCreateSection("Extra")->SetText("T", "t");
}

TEST(ConfigSectionMergeTest, ValuesOnBothSidesAndMissingItemsByFlags) {
  struct Row {
    std::int32_t flags;
    const char* destinationA;
    bool otherAdded;
  };
  // With kMergeKeepUnnamed alone, x and y are removed and leave holes at 1 and 2 before the kept
  // 7; the source's x and 2 fill those holes in order, giving x 1, 2, 7. With kMergeElementsByName
  // the unnamed 7 is removed instead, and x is replaced at its own position.
  const Row rows[] = {
      {0, "A = [x]int:1 int:2\n", true},
      {kMergeElementsByName, "A = [x]int:1 [y]int:9 int:2\n", true},
      {kMergeElementsByName | kMergeKeepUnnamed, "A = [x]int:1 [y]int:9 int:7 int:2\n", true},
      {kMergeKeepUnnamed, "A = [x]int:1 int:2 int:7\n", true},
      {kMergeOnlyExistingValues, "A = [x]int:1 int:2\n", false},
      // Bit 0x04 and the bits above 0x40 change nothing.
      {0x04 | 0x80 | 0x100, "A = [x]int:1 int:2\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    ConfigSection destination("D");
    ConfigSection source("S");
    FillDestination(destination);
    FillSource(source);
    const std::string sourceBefore = Describe(source);
    EXPECT_EQ(destination.Merge(&source, row.flags), 0);
    std::string expected = row.destinationA;
    if (row.otherAdded) expected += "Other = int:5\n";
    // Extra is expected in every row, since a source section the destination lacks is added
    // whatever the flags.
    expected += "{Extra}\n  T = string:'t'\n";
    EXPECT_EQ(Describe(destination), expected);
    // Only clones were taken: the source is untouched and independent.
    destination.SectionByName("Extra")->SetText("T", "changed");
    EXPECT_EQ(Describe(source), sourceBefore);
  }
}

TEST(ConfigSectionMergeTest, ElementMergeSkipsEmptyElementsAndKeepsEmptyUnnamedOnes) {
  ConfigSection destination("D");
  ConfigSection source("S");
  ConfigValue* kept = destination.GetOrCreateValue("A");
  kept->AddElement(new (std::nothrow) ConfigElement());
  kept->AddInt("x", 0);
  ConfigValue* given = source.GetOrCreateValue("A");
  given->AddElement(new (std::nothrow) ConfigElement());
  given->AddInt("x", 1);
  given->AddInt("x", 2);  // the second element of a name replaces the first's clone
  // Under kMergeElementsByName only non-empty unnamed elements are removed, so the destination's
  // empty element stays; empty source elements are skipped, and x 1 and then x 2 are put at
  // position 2.
  destination.Merge(&source, kMergeElementsByName);
  EXPECT_EQ(Describe(destination), "A = empty [x]int:2\n");
  // Flags 0 clears every destination element, the empty one included, and appends the source's
  // non-empty elements in order, so both x elements appear.
  destination.Merge(&source, 0);
  EXPECT_EQ(Describe(destination), "A = [x]int:1 [x]int:2\n");
}

TEST(ConfigSectionMergeTest, SectionsMergeRecursivelyAndTakeTheSourceClass) {
  struct Row {
    const char* name;
    std::function<void(ConfigSection&)> classOfSource;
    std::int32_t flags;
    const char* expected;
  };
  const Row rows[] = {
      {"no class in the source clears 7", [](ConfigSection&) {}, 0, "{X}\n  Keep = int:1\n  New = int:2\n"},
      {"kept with 0x10", [](ConfigSection&) {}, kMergeKeepClass, "{X} number 7\n  Keep = int:1\n  New = int:2\n"},
      {"a class name replaces 7", [](ConfigSection& x) { x.SetClassName("P"); }, 0,
       "{X} name P\n  Keep = int:1\n  New = int:2\n"},
      {"kept with 0x10 against a name", [](ConfigSection& x) { x.SetClassName("P"); }, kMergeKeepClass,
       "{X} number 7\n  Keep = int:1\n  New = int:2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConfigSection destination("D");
    // The source spells the section x; the lookup still matches it to X, and X keeps its own
    // spelling in the result.
    ConfigSection* x = destination.GetOrCreateSection("X");
    x->SetClassNumber(7);
    x->SetInt("Keep", 1);
    ConfigSection source("S");
    ConfigSection* sourceX = source.GetOrCreateSection("x");
    row.classOfSource(*sourceX);
    sourceX->SetInt("New", 2);
    // Unless kMergeKeepClass is set, X's class is cleared and replaced by the source's, even when
    // the source has none; the items merge recursively either way.
    destination.Merge(&source, row.flags);
    EXPECT_EQ(Describe(destination), row.expected);
  }
}

TEST(ConfigSectionMergeTest, NamesHeldByTheOtherKind) {
  struct Row {
    const char* name;
    std::function<void(ConfigSection&)> destination;
    std::function<void(ConfigSection&)> source;
    std::int32_t flags;
    const char* expected;
  };
  auto sectionX = [](ConfigSection& d) {
    d.SetInt("Before", 1);
    d.GetOrCreateSection("X")->SetInt("Inner", 1);
    d.SetInt("After", 1);
  };
  auto valueX = [](ConfigSection& s) { s.SetText("X", "v"); };
  auto valueY = [](ConfigSection& d) {
    d.SetInt("Before", 1);
    d.SetInt("Y", 1);
  };
  auto sectionY = [](ConfigSection& s) { s.GetOrCreateSection("Y")->SetInt("Inner", 2); };
  // Without the matching flag the name is left alone. With it, the replaced item is removed and
  // the clone is added, so the clone lands in the lowest hole, here the old position 2.
  const Row rows[] = {
      {"value replaces section with 0x20", sectionX, valueX, kMergeValueReplacesSection,
       "Before = int:1\nX = string:'v'\nAfter = int:1\n"},
      {"value skipped without 0x20", sectionX, valueX, kMergeSectionReplacesValue,
       "Before = int:1\n{X}\n  Inner = int:1\nAfter = int:1\n"},
      {"section replaces value with 0x40", valueY, sectionY, kMergeSectionReplacesValue,
       "Before = int:1\n{Y}\n  Inner = int:2\n"},
      {"section skipped without 0x40", valueY, sectionY, kMergeValueReplacesSection,
       "Before = int:1\nY = int:1\n"},
      // The replacing value takes the lowest hole, which lies before X.
      {"the replacement fills the lowest hole",
       [&](ConfigSection& d) {
         // Removing Before leaves a hole at 1, so the value that replaces X goes there and X's
         // position 2 stays a hole.
         sectionX(d);
         d.RemoveItemByName("Before");
       },
       valueX, kMergeValueReplacesSection, "X = string:'v'\n-\nAfter = int:1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConfigSection destination("D");
    ConfigSection source("S");
    row.destination(destination);
    row.source(source);
    destination.Merge(&source, row.flags);
    EXPECT_EQ(Describe(destination), row.expected);
  }
}

TEST(ConfigSectionMergeTest, EmptySourceSelfAndEnclosingSectionsChangeNothing) {
  ConfigSection destination("D");
  FillDestination(destination);
  ConfigSection* inner = destination.GetOrCreateSection("S");
  inner->SetText("S", "value named like its section");
  const std::string before = Describe(destination);

  ConfigSection empty("E");
  EXPECT_EQ(destination.Merge(&empty, 0), 0);
  EXPECT_EQ(destination.Merge(nullptr, 0), 0);
  // Merging into itself would first clear the very elements it copies.
  EXPECT_EQ(destination.Merge(&destination, 0), 0);
  EXPECT_EQ(Describe(destination), before);

  // The value S of the source would replace section S, which is the source.
  EXPECT_EQ(destination.Merge(inner, kMergeValueReplacesSection | kMergeOnlyExistingValues), 0);
  // Holds finds the source inside the destination's section S, so the value is skipped even though
  // both flags are set.
  EXPECT_EQ(Describe(destination), before);
}

TEST(ConfigSectionMergeTest, AllocationFailuresLoseOnlyWhatFailed) {
  ConfigSection source("S");
  FillSource(source);
  source.GetOrCreateSection("Extra")->GetOrCreateSection("Deeper")->AddTextElement("T", "text", "i");
  const std::string sourceBefore = Describe(source);
  ConfigSection complete("D");
  FillDestination(complete);
  complete.Merge(&source, kMergeElementsByName);
  // Each pass lets one more allocation succeed; the loop ends on the first pass whose result
  // matches complete, and the assertion caps it at 100 passes.
  for (long successes = 0;; ++successes) {
    SCOPED_TRACE(successes);
    ConfigSection destination("D");
    FillDestination(destination);
    destination.GetOrCreateSection("X");
    destination.RemoveItemByName("X");  // a hole, so that adding needs no memory
    FailAllocationsAfter(successes);
    destination.Merge(&source, kMergeElementsByName);
    ResetAllocationFailure();
    EXPECT_EQ(Describe(source), sourceBefore);
    // The destination's own elements survive every failure.
    EXPECT_EQ(destination.ValueByName("A")->ElementByName("y")->AsInt(), 9);
    // Compact is applied first, so that a hole left where X was, when no clone filled it, does not
    // count as a difference from complete.
    destination.Compact();
    if (Describe(destination) == Describe(complete)) break;
    ASSERT_LT(successes, 100);
  }
}

}  // namespace
