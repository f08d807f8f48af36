/*
 * Unit tests for ConfigSection and ConfigValue: lookups by name and position, the shared absent
 * objects returned when nothing is found, creation and removal with the holes that removal leaves,
 * typed elements and their setters, finders, cloning, selection through a comparer and behaviour
 * under injected allocation failure. Most checks compare a section's Describe text with an
 * expected string. A missing section is always the one shared absent section, so a value set
 * through one missing section is visible through any other.
 */
#include "config/ConfigSection.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/ConfigAbsent.h"
#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"
#include "objects/Comparer.h"
#include "objects/InterfaceWrapper.h"
#include "objects/ObjectInterfaces.h"

using config_test::Describe;

namespace {

// Static construction may reach the absent objects before main, as the
// administration tool does when its application object loads a configuration.
const bool absentReadyDuringStaticConstruction = [] {
  // This lambda runs during dynamic initialization of the namespace-scope bool, before main; the
  // result is only checked once the tests run.
  ConfigFile early("/nonexistent/velkora/early.cfg", 1);
  return early.Load() == 0 && early.SectionByName("MAIN")->IsAbsent() &&
         early.SectionByName("MAIN")->ValueByName("Disable")->AsInt() == 0 &&
         AbsentElement()->IsEmpty();
}();

TEST(ConfigSectionTest, AbsentObjectsExistBeforeMain) { EXPECT_TRUE(absentReadyDuringStaticConstruction); }

TEST(ConfigSectionTest, LookupsNeverReturnNull) {
  ConfigSection root("root");
  root.GetOrCreateSection("MAIN");
  EXPECT_FALSE(root.SectionByName("main")->IsAbsent());
  EXPECT_EQ(root.SectionByName("main"), root.SectionAt(1));

  ConfigSection* missing = root.SectionByName("COMPURLS");
  // Lookups answer with the shared absent objects instead of null, so chained calls such as the
  // next line need no checks.
  EXPECT_EQ(missing, AbsentSection());
  EXPECT_TRUE(missing->IsAbsent());
  ConfigValue* value = missing->ValueByName("Anything");
  EXPECT_TRUE(value->IsAbsent());
  EXPECT_EQ(value->AsInt(), 0);
  EXPECT_STREQ(value->AsText(), "");
  EXPECT_TRUE(value->ElementAt(1)->IsEmpty());
  EXPECT_EQ(root.ValueByName("MAIN"), AbsentValue());  // a section, not a value
  EXPECT_EQ(root.ValueAt(0), AbsentValue());
  EXPECT_EQ(root.SectionAt(2), AbsentSection());
  EXPECT_EQ(root.ValueByName(nullptr), AbsentValue());
}

TEST(ConfigSectionTest, SettingOnTheAbsentSectionStaysThereAndIsNeverSaved) {
  config_test::ScratchDirectory directory;
  ConfigFile file(directory.File("a.cfg").c_str(), 0);
  // SetInt on the absent section returns 1 and stores the value there; OtherMissing is the same
  // object and reads it back as 4.
  EXPECT_EQ(file.SectionByName("NoSuchSection")->SetInt("AbsentProbe", 4), 1);
  EXPECT_EQ(file.SectionByName("OtherMissing")->ValueByName("AbsentProbe")->AsInt(), 4);
  ASSERT_EQ(file.Save(), 1);
  EXPECT_EQ(config_test::ReadFile(directory.File("a.cfg")), "");
}

TEST(ConfigSectionTest, GetOrCreateKeepsValuesAndSectionsApart) {
  ConfigSection section("MAIN");
  std::int32_t position = 0;
  // Values and sections share one set of names, matched regardless of case. After section log
  // exists, the value Log cannot be made: the out position stays 0, and the setters that would
  // create it return 0.
  ASSERT_NE(section.GetOrCreateSection("log", &position), nullptr);
  EXPECT_EQ(position, 1);
  position = 0;
  EXPECT_EQ(section.GetOrCreateValue("Log", &position), nullptr);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(section.SetText("Log", "x"), 0);
  EXPECT_EQ(section.AddIntElement("LOG", 1, nullptr), 0);
  EXPECT_EQ(section.Count(), 1);

  ConfigValue* value = section.GetOrCreateValue("Disable", &position);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(section.GetOrCreateValue("disable"), value);
  EXPECT_EQ(section.GetOrCreateSection("DISABLE"), nullptr);
  // AddSection and AddValue return the section they were called on, so they chain, and Count rises
  // by two to 4.
  EXPECT_EQ(section.AddSection("A")->AddValue("B"), &section);
  EXPECT_EQ(section.Count(), 4);
}

TEST(ConfigSectionTest, RemovedItemsLeaveHolesThatTheNextItemFills) {
  ConfigSection section("S");
  section.SetInt("One", 1);
  section.GetOrCreateSection("Two");
  section.SetInt("Three", 3);
  // Removal returns the removed position, here 2; Count stays 3 because that position becomes a
  // hole that reads as absent.
  EXPECT_EQ(section.RemoveItemByName("two"), 2);
  EXPECT_EQ(section.Count(), 3);
  EXPECT_EQ(section.ValueAt(2), AbsentValue());
  EXPECT_EQ(section.SectionAt(2), AbsentSection());
  std::int32_t position = 0;
  // The next item takes the lowest hole, 2, not position 4.
  section.GetOrCreateValue("Four", &position);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(section.RemoveItemByName("missing"), 0);
}

TEST(ConfigSectionTest, AddingByNameAppendsElementsToOneValue) {
  ConfigSection section("S");
  EXPECT_EQ(section.AddTextElement("Vars", "page", nullptr), 1);
  EXPECT_EQ(section.AddTextElement("vars", "id", nullptr), 1);
  EXPECT_EQ(section.AddIntElement("Item", 1, "a"), 2);
  EXPECT_EQ(section.AddIntElement("Item", 2, "b"), 2);
  std::uint8_t bytes[] = {1, 2};
  EXPECT_NE(section.AddBytesElement("Data", bytes, 2, nullptr), 0);
  EXPECT_NE(section.AddInt64Element("Big", 5, nullptr), 0);
  EXPECT_NE(section.AddDoubleElement("D", 0.5, nullptr), 0);
  EXPECT_NE(section.AddFloatElement("F", 0.25f, "x"), 0);
  EXPECT_EQ(Describe(section),
            "Vars = string:'page' string:'id'\n"
            "Item = [a]int:1 [b]int:2\n"
            "Data = bytes:0102\n"
            "Big = int64:5\n"
            "D = double:0.5\n"
            "F = [x]float:0.25\n");
  EXPECT_EQ(section.ValueByName("Item")->ElementByName("B")->AsInt(), 2);
  EXPECT_TRUE(section.ValueByName("Item")->ElementByName("c")->IsEmpty());
}

TEST(ConfigSectionTest, TypedReadingNeverConverts) {
  ConfigSection section("S");
  section.SetText("Text", "1");
  section.SetInt("Number", 1);
  // Each getter reads only its own type: the text 1 is not parsed, an int has no text, and int and
  // int64 are distinct types.
  EXPECT_EQ(section.ValueByName("Text")->AsInt(), 0);
  EXPECT_STREQ(section.ValueByName("Number")->AsText(), "");
  EXPECT_EQ(section.ValueByName("Number")->AsInt64(), 0);
}

TEST(ConfigSectionTest, ValueSettersConvertTheFirstElementOfTheirType) {
  ConfigValue value("V");
  value.AddInt(nullptr, 1)->AddInt(nullptr, 2);
  // A setter replaces the first element of its type in place (1 becomes 5, 2 stays); without one,
  // as T and F show, it appends one.
  value.SetInt(5);
  ConfigValue text("T");
  text.AddText(nullptr, "1");
  text.SetInt(5);
  ConfigValue nullText("N");
  nullText.AddText(nullptr, "x");
  nullText.SetText(nullptr);
  ConfigValue fresh("F");
  fresh.SetText(nullptr)->SetDouble(1.5)->SetFloat(2.5f)->SetInt64(-4);
  ConfigSection holder("H");
  for (ConfigValue* v : {&value, &text, &nullText, &fresh}) holder.Add(v->Clone());
  EXPECT_EQ(Describe(holder),
            "V = int:5 int:2\n"
            "T = string:'1' int:5\n"
            "N = string:'0'\n"
            "F = string:'' double:1.5 float:2.5 int64:-4\n");
}

TEST(ConfigSectionTest, SetBytesReplacesTheBytesElementInItsPlace) {
  ConfigValue value("V");
  std::uint8_t first[] = {1};
  std::uint8_t second[] = {2, 3};
  value.AddInt(nullptr, 9);
  // The first SetBytes appends after the int at 1; the second replaces that element at 2, so Count
  // stays 2.
  value.SetBytes(first, 1);
  value.SetBytes(second, 2);
  EXPECT_EQ(value.Count(), 2);
  EXPECT_EQ(value.FindElementOfType(ConfigType::Bytes), 2);
  EXPECT_EQ(value.BytesSize(), 2u);
  EXPECT_EQ(value.BytesData()[1], 3);
  ASSERT_NE(value.ResizeBytes(1), nullptr);
  EXPECT_EQ(value.BytesSize(), 1u);
  EXPECT_EQ(value.FindElementOfType(ConfigType::String), 0);
}

TEST(ConfigSectionTest, FindersCompareByTypeAndCase) {
  ConfigSection section("S");
  section.SetText("Upper", "ABC");
  section.SetInt("Number", 7);
  section.SetInt64("Wide", 8);
  section.SetDouble("Real", 0.5);
  section.SetFloat("Short", 0.25f);
  // Finding a value by text ignores case, but finding an element by text does not: abc misses ABC
  // and yields an empty element.
  EXPECT_EQ(section.FindValueByText("abc"), section.ValueByName("Upper"));
  EXPECT_TRUE(section.ValueByName("Upper")->FindElementByText("abc")->IsEmpty());
  EXPECT_FALSE(section.ValueByName("Upper")->FindElementByText("ABC")->IsEmpty());
  EXPECT_EQ(section.FindValueByInt(7), section.ValueByName("Number"));
  EXPECT_EQ(section.FindValueByInt64(8), section.ValueByName("Wide"));
  EXPECT_EQ(section.FindValueByDouble(0.5), section.ValueByName("Real"));
  EXPECT_EQ(section.FindValueByFloat(0.25f), section.ValueByName("Short"));
  EXPECT_EQ(section.FindValueByInt(99), AbsentValue());
  // Getters answer 0 for other types, so asking for 0 finds the first value.
  EXPECT_EQ(section.FindValueByInt(0), section.ValueByName("Upper"));
  EXPECT_EQ(section.ValueByName("Number")->FindElementByInt(7), section.ValueByName("Number")->ElementAt(1));
}

TEST(ConfigSectionTest, CloneIsCompactAndKeepsClassAndFlags) {
  ConfigSection root("/path/file.cfg", 2);
  ConfigSection* numbered = root.GetOrCreateSection("N");
  numbered->SetClassNumber(0x2A);
  root.SetInt("Gone", 1);
  ConfigSection* named = root.GetOrCreateSection("M");
  ASSERT_NE(named->SetClassName("Sample.Handler"), nullptr);
  named->SetText("Root", "x");
  root.RemoveItemByName("Gone");

  std::unique_ptr<ConfigSection> copy(static_cast<ConfigSection*>(root.Clone()));
  ASSERT_NE(copy, nullptr);
  // The clone drops the hole left by Gone, so Count is 2; the class number 0x2A is described in
  // decimal as 42.
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_TRUE(copy->IsFileBound());
  EXPECT_EQ(copy->OpenMode(), 2);
  EXPECT_EQ(Describe(*copy), "{N} number 42\n{M} name Sample.Handler\n  Root = string:'x'\n");

  std::unique_ptr<ConfigSection> absentCopy(static_cast<ConfigSection*>(AbsentSection()->Clone()));
  ASSERT_NE(absentCopy, nullptr);
  EXPECT_TRUE(absentCopy->IsAbsent());

  named->SetClassNumber(3);
  EXPECT_EQ(named->ClassName(), nullptr);
  named->ClearBinding();
  EXPECT_EQ(named->GetClassKind(), ClassKind::None);
}

// Regression: copying and destroying recursed once per level, so a tree built
// by code 100,000 sections deep overflowed the stack.
TEST(ConfigSectionTest, DeepTreesCloneAndDestroyWithoutRecursion) {
  // AddChain nests kLevels sections below root and gives the deepest one Level, so that ChainDepth
  // can check that the copy reaches the bottom.
  constexpr int kLevels = 100000;
  ConfigSection root("root");
  config_test::AddChain(root, kLevels)->SetInt("Level", kLevels);
  std::unique_ptr<ConfigSection> copy(static_cast<ConfigSection*>(root.Clone()));
  ASSERT_NE(copy, nullptr);
  const ConfigSection* deepest = nullptr;
  EXPECT_EQ(config_test::ChainDepth(*copy, &deepest), kLevels);
  EXPECT_EQ(deepest->ValueByName("Level")->AsInt(), kLevels);
  ConfigSection copied(root);
  EXPECT_EQ(config_test::ChainDepth(copied), kLevels);
}

// The copy and the destruction keep a list of sections instead of a stack;
// every position a section can take must reach the copy and be freed.
TEST(ConfigSectionTest, CloneAndDestructionReachEverySection) {
  ConfigSection root("root");
  ConfigSection* first = root.GetOrCreateSection("First");  // a section in the first position
  first->GetOrCreateSection("Inner")->GetOrCreateSection("Innermost")->SetInt("V", 1);
  first->SetText("AfterSections", "x");
  root.SetInt("Gone", 1);
  ConfigSection* later = root.GetOrCreateSection("Later");
  later->SetInt("Before", 2);  // a value in the first position
  later->GetOrCreateSection("Empty");
  later->GetOrCreateSection("Classed")->SetClassNumber(7);
  later->GetOrCreateSection("Second")->SetDouble("D", 0.5);
  root.RemoveItemByName("Gone");  // a hole between sections
  later->RemoveItemByName("Before");  // a hole in the first position

  std::unique_ptr<ConfigSection> copy(static_cast<ConfigSection*>(root.Clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Describe(*copy),
            "{First}\n  {Inner}\n    {Innermost}\n      V = int:1\n  AfterSections = string:'x'\n"
            "{Later}\n  {Empty}\n  {Classed} number 7\n  {Second}\n    D = double:0.5\n");
}

// Accepts only items whose name begins with 'K'.
class KeepK : public Comparer {
 public:
  std::int32_t IsGreaterOrEqual(RefObject*, RefObject*) override { return 1; }
  std::int32_t IsEqual(RefObject*, RefObject*) override { return 1; }
  std::int32_t Accepts(RefObject* a) override {
    NamedObject* named = dynamic_cast<NamedObject*>(a);
    return named != nullptr && named->GetName() != nullptr && named->GetName()[0] == 'K';
  }
};

TEST(ConfigSectionTest, SelectClonesTheAcceptedItems) {
  ConfigSection section("S");
  section.SetInt("Keep", 1);
  section.SetInt("Drop", 2);
  section.GetOrCreateSection("KeepSection")->SetInt("Inner", 3);
  KeepK keep;
  InterfaceWrapper* filter = keep.Query(kIComparer);
  ASSERT_NE(filter, nullptr);
  // Select keeps the name S and clones the accepted top-level items whole, so Inner comes along
  // inside KeepSection.
  std::unique_ptr<ConfigSection> selection(section.Select(filter));
  filter->Release();
  ASSERT_NE(selection, nullptr);
  EXPECT_STREQ(selection->GetName(), "S");
  EXPECT_EQ(Describe(*selection), "Keep = int:1\n{KeepSection}\n  Inner = int:3\n");
}

TEST(ConfigSectionTest, AllocationFailuresChangeNothing) {
  ConfigSection section("S");
  section.SetInt("Existing", 1);
  const std::string before = Describe(section);
  // Until the reset, creation calls return null or 0, and AddText on an existing value returns the
  // value but adds nothing.
  FailAllocationsAfter(0);
  EXPECT_EQ(section.GetOrCreateValue("New"), nullptr);
  EXPECT_EQ(section.GetOrCreateSection("NewSection"), nullptr);
  EXPECT_EQ(section.SetInt("New", 1), 0);
  EXPECT_EQ(section.AddTextElement("Another", "x", nullptr), 0);
  EXPECT_EQ(section.ValueByName("Existing")->AddText("idx", "x"), section.ValueByName("Existing"));
  EXPECT_EQ(section.Clone(), nullptr);
  EXPECT_EQ(section.Select(nullptr), nullptr);
  ConfigSection* absent = AbsentSection();
  EXPECT_EQ(absent->SetClassName("x"), nullptr);
  ResetAllocationFailure();
  EXPECT_EQ(Describe(section), before);
  EXPECT_EQ(absent->GetClassKind(), ClassKind::None);

  // Each failing allocation in a deep clone gives null, never half a tree.
  section.GetOrCreateSection("Deep")->GetOrCreateSection("Deeper")->AddTextElement("T", "text", "i");
  // The loop stops only at the first clone that succeeds, which must describe exactly as the
  // source does.
  for (long successes = 0;; ++successes) {
    FailAllocationsAfter(successes);
    NamedObject* copy = section.Clone();
    ResetAllocationFailure();
    if (copy != nullptr) {
      EXPECT_EQ(Describe(*static_cast<ConfigSection*>(copy)), Describe(section));
      delete copy;
      break;
    }
  }
}

}  // namespace
