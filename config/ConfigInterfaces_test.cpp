/*
 * Exercises the interface tables from both sides. A C-style component drives a section tree only
 * through table entries, while fixture classes play a bound object and its factory to check when
 * the store creates, tells, shares and releases bound objects. The plugin and factory append every
 * call they receive to a string that tests compare whole, so the order of factory calls,
 * AttachSection, OnCreate, OnSave and deletion is part of each expectation. The query chains of
 * each configuration class, and the null and allocation-failure paths, are checked last.
 */
#include "config/ConfigInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "config/ConfigAbsent.h"
#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"
#include "config/ConfigTextStream.h"

using config_test::Describe;

// ---------------------------------------------------------------------------
// An outside component, in the style of C: it knows the interface numbers, the
// table structs and QueryConfigObject, and calls no operation of a library
// class. Objects it receives are opaque pointers it only passes on.

// The table is the first word of an interface.
#define ENTRIES(Table, interface) (**(const Table* const*)(interface))

// Every table begins with IObjectTable, so Release is reachable through an interface of any
// number.
static std::int32_t ReleaseInterface(InterfaceWrapper* interface) {
  return ENTRIES(IObjectTable, interface).Release(interface);
}

// Reads MAIN's Disable, sets it to 1, edits the list Vars through its value
// and element interfaces, removes Obsolete, adds a section New, and writes the
// names of the root's items into names. Returns the old Disable, or -1.
static std::int32_t OutsideComponent(InterfaceWrapper* root, char* names, std::size_t size) {
  const IConfigSectionTable* rootEntries = &ENTRIES(IConfigSectionTable, root);
  ConfigSection* mainObject = rootEntries->SectionByName(root, "MAIN");
  // SectionByName gives a class pointer, not an interface, so it must be queried for 258 before
  // its entries can be used. A null result makes the component give up with -1.
  InterfaceWrapper* main = QueryConfigObject((RefObject*)mainObject, kIConfigSection);
  if (main == NULL) return -1;
  const IConfigSectionTable* mainEntries = &ENTRIES(IConfigSectionTable, main);

  InterfaceWrapper* disable = QueryConfigObject((RefObject*)mainEntries->ValueByName(main, "Disable"), kIConfigValue);
  std::int32_t old = ENTRIES(IConfigValueTable, disable).AsInt(disable);
  ReleaseInterface(disable);
  // Disable's old value was read first, so the 0 it held is what the component returns.
  mainEntries->SetInt(main, "Disable", 1);

  InterfaceWrapper* vars = QueryConfigObject((RefObject*)mainEntries->ValueByName(main, "Vars"), kIConfigValue);
  const IConfigValueTable* varsEntries = &ENTRIES(IConfigValueTable, vars);
  varsEntries->AddText(vars, "idx", "added");
  // Element positions start at 1: the existing "page" element is position 1 and the added "idx" is
  // position 2. That is why Describe lists the renamed element first.
  InterfaceWrapper* first = QueryConfigObject((RefObject*)varsEntries->ElementAt(vars, 1), kIConfigElement);
  const IConfigElementTable* firstEntries = &ENTRIES(IConfigElementTable, first);
  firstEntries->SetFromText(first, "changed");
  // SetName comes from the INamedObjectTable prefix at the start of the element table.
  firstEntries->base.SetName(first, "zero");
  ReleaseInterface(first);
  ReleaseInterface(vars);

  // Through 257 alone: a missing value is absent.
  InterfaceWrapper* missing = QueryConfigObject((RefObject*)mainEntries->ValueByName(main, "Missing"), kIConfigNode);
  // A zero here would mean the lookup found a real value, and the -1 it forces fails the test.
  if (ENTRIES(IConfigNodeTable, missing).IsAbsent(missing) == 0) old = -1;
  ReleaseInterface(missing);
  mainEntries->RemoveItemByName(main, "Obsolete");
  ReleaseInterface(main);

  // A null position pointer is accepted. New is appended after MAIN and Title, which gives the
  // names string MAIN;Title;New;.
  InterfaceWrapper* added = QueryConfigObject((RefObject*)rootEntries->GetOrCreateSection(root, "New", NULL),
                                              kIConfigSection);
  ENTRIES(IConfigSectionTable, added).AddIntElement(added, "Number", 7, "i");
  ReleaseInterface(added);

  // The root's items by position, through the collection entries of 258.
  const INamedCollectionTable* items = &rootEntries->base.base;
  names[0] = '\0';
  // Positions run from 1 to Count inclusive, and Count is read again on each pass.
  for (std::int32_t position = 1; position <= items->Count(root); ++position) {
    InterfaceWrapper* item = QueryConfigObject((RefObject*)items->Item(root, position), kINamedObject);
    if (item == NULL) continue;
    // The limit leaves room for the ';' and the terminating zero. With size 64 and "MAIN;" already
    // written, at most 57 bytes are added, and 5 + 57 + 1 + 1 = 64.
    std::strncat(names, ENTRIES(INamedObjectTable, item).GetName(item), size - std::strlen(names) - 2);
    std::strcat(names, ";");
    ReleaseInterface(item);
  }
  return old;
}

#undef ENTRIES

// ---------------------------------------------------------------------------

namespace {

TEST(ConfigInterfacesTest, AnOutsideComponentReadsAndChangesATree) {
  ConfigSection root("root");
  ConfigSection* main = root.GetOrCreateSection("MAIN");
  main->SetInt("Disable", 0);
  main->AddTextElement("Vars", "page", nullptr);
  main->SetInt("Obsolete", 3);
  root.SetText("Title", "T");

  InterfaceWrapper* section = root.Query(kIConfigSection);
  ASSERT_NE(section, nullptr);
  char names[64];
  // Disable held 0 before the component set it. A result of -1 would mean MAIN was not found or
  // Missing was not absent.
  EXPECT_EQ(OutsideComponent(section, names, sizeof names), 0);
  EXPECT_STREQ(names, "MAIN;Title;New;");
  // This was the wrapper's only reference, so Release reports 0.
  EXPECT_EQ(section->Release(), 0);

  EXPECT_EQ(Describe(root),
            "{MAIN}\n"
            "  Disable = int:1\n"
            "  Vars = [zero]string:'changed' [idx]string:'added'\n"
            "  -\n"
            "Title = string:'T'\n"
            "{New}\n"
            "  Number = [i]int:7\n");
  // Every interface was given back.
  EXPECT_EQ(root.refCount, 0);
  // main belongs to root, and the component's queries of it were all released too.
  EXPECT_EQ(main->refCount, 0);
}

// An object bound to a section from outside: it answers 515 (and, when asked
// to, 258), logs what the store tells it, and deletes itself with its last
// reference. Its OnSave stores a counter into the section through 258.
class Plugin : public RefObject {
 public:
  // hidesSection makes Query answer the section interface 258 with a plain object table.
  Plugin(std::string* log, std::string name, bool hidesSection)
      : RefObject(1), log(log), name(std::move(name)), hidesSection(hidesSection) {}
  ~Plugin() override { *log += name + " deleted;"; }

  InterfaceWrapper* Query(InterfaceId id) override;

  std::string* log;
  std::string name;
  bool hidesSection;
  // Set by AttachSection, which the store calls before each OnCreate or OnSave, so OnSave can
  // reach its section.
  ConfigSection* section = nullptr;
  // Counts OnSave calls; both the State value stored and the 100-based result come from it.
  std::int32_t saves = 0;
};

// Valid only for wrappers made with a Plugin as target, as Plugin::Query makes them.
Plugin* PluginOf(InterfaceWrapper* self) { return static_cast<Plugin*>(self->target); }

// Reaches the name through the INamedObject interface, in the outside style, rather than by a
// class call.
const char* NameOf(ConfigSection* section) {
  InterfaceWrapper* named = QueryConfigObject(section, kINamedObject);
  const char* name = named->Entries<INamedObjectTable>().GetName(named);
  named->Release();
  return name;
}

// Lambdas in IBoundObjectTable's order after the object entries: OnSave, OnCreate, AttachSection.
constexpr IBoundObjectTable kPluginTable = {
    kObjectTable,
    [](InterfaceWrapper* self) -> std::int32_t {
      Plugin* plugin = PluginOf(self);
      *plugin->log += plugin->name + " save;";
      // If the section doesn't answer 258, OnSave reports -1 without counting a save.
      InterfaceWrapper* section = QueryConfigObject(plugin->section, kIConfigSection);
      if (section == nullptr) return -1;
      section->Entries<IConfigSectionTable>().SetInt(section, "State", ++plugin->saves);
      section->Release();
      // Trace: two Saves and one Write raise saves to 3, so the next call, StoreBoundObject,
      // returns 104.
      return 100 + plugin->saves;
    },
    [](InterfaceWrapper* self) { *PluginOf(self)->log += PluginOf(self)->name + " create;"; },
    [](InterfaceWrapper* self, ConfigSection* section) {
      PluginOf(self)->section = section;
      *PluginOf(self)->log += PluginOf(self)->name + " attach " + NameOf(section) + ";";
    },
};

InterfaceWrapper* Plugin::Query(InterfaceId id) {
  // Answering 515 is what lets the store tell this object about attach, create and save.
  if (id == kIBoundObject) return InterfaceWrapper::Make(this, kPluginTable);
  // Only the "hider" plugin does this, so the hiding test can tell the two answers apart by
  // target.
  if (id == kIConfigSection && hidesSection) return InterfaceWrapper::Make(this, kObjectTable);
  return RefObject::Query(id);
}

// A factory that logs each request and makes a Plugin named after the class,
// unless the class is "none".
class Factory : public RefObject {
 public:
  explicit Factory(std::string* log) : log(log) {}
  std::string* log;
};

RefObject* MakePlugin(InterfaceWrapper* self, const std::string& name) {
  Factory* factory = static_cast<Factory*>(self->target);
  if (name == "none") return nullptr;
  // Only a class named "hider" hides the section interface.
  Plugin* plugin = new (std::nothrow) Plugin(factory->log, name, name == "hider");
  plugin->AddRef();  // the caller's reference
  return plugin;
}

constexpr IObjectFactoryTable kFactoryTable = {
    kObjectTable,
    [](InterfaceWrapper* self, std::uint32_t number, std::int32_t one) -> RefObject* {
      Factory* factory = static_cast<Factory*>(self->target);
      *factory->log += "number " + std::to_string(number) + "," + std::to_string(one) + ";";
      // The plugin is named after the number in decimal, so class number 0x2A is logged as 42.
      return MakePlugin(self, std::to_string(number));
    },
    [](InterfaceWrapper* self, const char* name, std::int32_t one) -> RefObject* {
      Factory* factory = static_cast<Factory*>(self->target);
      *factory->log += std::string("name ") + name + "," + std::to_string(one) + ";";
      return MakePlugin(self, name);
    },
};

class BoundObjectsTest : public ::testing::Test {
 protected:
  // Releases the wrapper made at construction; factoryObject itself is a member and needs no
  // release.
  void TearDown() override { factory->Release(); }

  std::string log;
  Factory factoryObject{&log};
  // Members initialise in declaration order, so log and factoryObject exist before this wrapper is
  // made.
  InterfaceWrapper* factory = InterfaceWrapper::Make(&factoryObject, kFactoryTable);
};

TEST_F(BoundObjectsTest, CreateBoundObjectAsksTheFactoryByClass) {
  ConfigSection plain("Plain");
  // A section with neither class name nor number succeeds without asking the factory; a null
  // factory fails.
  EXPECT_EQ(plain.CreateBoundObject(factory), 1);
  EXPECT_EQ(plain.CreateBoundObject(nullptr), 0);
  EXPECT_EQ(log, "");
  EXPECT_EQ(plain.BoundObject(), nullptr);

  ConfigSection nothingMade("NothingMade");
  nothingMade.SetClassName("none");
  // A factory that returns null still counts as success, and the section is left without a
  // binding.
  EXPECT_EQ(nothingMade.CreateBoundObject(factory), 1);
  EXPECT_EQ(nothingMade.BoundObject(), nullptr);
  EXPECT_EQ(log, "name none,1;");

  log.clear();
  {
    ConfigSection numbered("X");
    numbered.SetClassNumber(0x2A);
    EXPECT_EQ(numbered.CreateBoundObject(factory), 1);
    // The factory call comes first, then AttachSection, then OnCreate.
    EXPECT_EQ(log, "number 42,1;42 attach X;42 create;");
    ASSERT_NE(numbered.BoundObject(), nullptr);
    EXPECT_EQ(numbered.BoundObject()->refCount, 1);
    // One object per section: a second creation is refused.
    EXPECT_EQ(numbered.CreateBoundObject(factory), 0);
    EXPECT_EQ(numbered.CreateBoundObjects(factory), 0);
    EXPECT_EQ(log, "number 42,1;42 attach X;42 create;");
  }
  // Leaving the scope destroys the section, which releases the object's last reference.
  EXPECT_EQ(log, "number 42,1;42 attach X;42 create;42 deleted;");
}

TEST_F(BoundObjectsTest, CreateBoundObjectsWorksBottomUpAndDestructionTopDown) {
  {
    ConfigSection root("root");
    ConfigSection* first = root.GetOrCreateSection("First");
    first->SetClassName("P");
    first->GetOrCreateSection("Inner")->SetClassName("Q");
    root.GetOrCreateSection("Second");
    EXPECT_EQ(root.CreateBoundObjects(factory), 1);
    // Inner's object is made before First's. Second and root have no class, so they are skipped.
    EXPECT_EQ(log, "name Q,1;Q attach Inner;Q create;name P,1;P attach First;P create;");
    EXPECT_EQ(root.BoundObject(), nullptr);
    log.clear();
  }
  // Destruction runs the other way, so the outer section's object goes first.
  EXPECT_EQ(log, "P deleted;Q deleted;");
}

TEST_F(BoundObjectsTest, QueriesReachTheBoundObject) {
  ConfigSection section("S");
  section.SetClassName("P");
  section.CreateBoundObject(factory);
  RefObject* plugin = section.BoundObject();

  InterfaceWrapper* bound = section.Query(kIBoundObject);
  ASSERT_NE(bound, nullptr);
  // The section answers 515 by forwarding to its bound object.
  EXPECT_EQ(bound->target, plugin);
  bound->Release();
  InterfaceWrapper* own = section.Query(kIConfigSection);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->target, &section);
  own->Release();

  // A bound object that answers 258 hides the section's own interface, but not
  // the numbers the section answers before asking it.
  ConfigSection hidden("H");
  hidden.SetClassName("hider");
  hidden.CreateBoundObject(factory);
  // The hider's 258 answer wins over the section's own.
  InterfaceWrapper* hiding = hidden.Query(kIConfigSection);
  ASSERT_NE(hiding, nullptr);
  EXPECT_EQ(hiding->target, hidden.BoundObject());
  hiding->Release();
  InterfaceWrapper* node = hidden.Query(kIConfigNode);
  // 257 is answered by the section before the bound object is asked.
  EXPECT_EQ(node->target, &hidden);
  node->Release();
}

TEST_F(BoundObjectsTest, CopiesShareTheObjectAndTheLastReleaseDeletesIt) {
  ConfigSection root("root");
  ConfigSection* section = root.GetOrCreateSection("S");
  section->SetClassName("P");
  section->CreateBoundObject(factory);
  RefObject* plugin = section->BoundObject();

  NamedObject* clone = root.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(static_cast<ConfigSection*>(clone)->SectionByName("S")->BoundObject(), plugin);
  // The clone's S holds the same object, adding one reference.
  EXPECT_EQ(plugin->refCount, 2);

  ConfigSection other("other");
  other.GetOrCreateSection("S")->SetClassNumber(1);
  // other's S had its own class number 1, yet after Merge it shares root's object.
  other.Merge(&root, 0);
  EXPECT_EQ(other.SectionByName("S")->BoundObject(), plugin);
  EXPECT_EQ(plugin->refCount, 3);
  ConfigSection kept("kept");
  kept.GetOrCreateSection("S");
  // With kMergeKeepClass the target's S keeps its own class and gets no binding.
  kept.Merge(&root, kMergeKeepClass);
  EXPECT_EQ(kept.SectionByName("S")->BoundObject(), nullptr);

  delete clone;
  other.SectionByName("S")->ClearBinding();
  // Once the clone and other's binding let go, only section's reference is left.
  EXPECT_EQ(plugin->refCount, 1);
  EXPECT_EQ(log.find("deleted"), std::string::npos);
  section->SetClassNumber(3);  // replacing the class releases the object too
  EXPECT_EQ(log, "name P,1;P attach S;P create;P deleted;");
}

TEST_F(BoundObjectsTest, EverySaveTellsTheObjectBeforeItsSectionIsWritten) {
  config_test::ScratchDirectory directory;
  const std::string path = directory.File("bound.cfg");
  ConfigFile file(path.c_str(), 0);
  file.GetOrCreateSection("A")->SetClassName("P");
  ConfigSection* b = file.GetOrCreateSection("B");
  b->SetClassNumber(7);
  b->SetInt("Kept", 1);
  // The log after Save holds no entry for the root, only for A and B.
  file.SetClassName("root-never-told");
  EXPECT_EQ(file.CreateBoundObjects(factory), 1);
  log.clear();

  ASSERT_EQ(file.Save(), 1);
  // Each section is attached and saved in file order, and the State that OnSave stores appears in
  // that section's written text.
  EXPECT_EQ(log, "P attach A;P save;7 attach B;7 save;");
  // The state stored by OnSave is in what was written.
  EXPECT_EQ(config_test::ReadFile(path),
            "{ A: (P)\n    (int)State=1\n} A;\n{ B: {7}\n    (int)Kept=1\n    (int)State=1\n} B;\n");
  ASSERT_EQ(file.Save(), 1);
  EXPECT_EQ(log, "P attach A;P save;7 attach B;7 save;P attach A;P save;7 attach B;7 save;");
  // The second save stored State 2.
  EXPECT_EQ(file.SectionByName("A")->ValueByName("State")->AsInt(), 2);

  // Write, unlike WriteContents, tells the section's own object as well.
  log.clear();
  ConfigTextStream stream(directory.File("written.cfg").c_str(), 1);
  EXPECT_EQ(file.SectionByName("A")->Write(&stream), 1);
  EXPECT_EQ(log, "P attach A;P save;");
  // Write made saves 3, so this call makes it 4 and returns 104.
  EXPECT_EQ(file.SectionByName("A")->StoreBoundObject(), 104);
}

TEST_F(BoundObjectsTest, AnObjectWithout515IsBoundButNeverTold) {
  ConfigSection section("S");
  NamedObject* plain = new (std::nothrow) NamedObject("plain");
  struct Silent {
    static RefObject* Make(InterfaceWrapper* self, std::uint32_t, std::int32_t) {
      RefObject* object = static_cast<RefObject*>(self->target);
      object->AddRef();
      return object;
    }
  };
  // CreateByName stays null; the section has a class number, so only CreateByNumber is called.
  static constexpr IObjectFactoryTable kSilentTable = {kObjectTable, &Silent::Make, nullptr};
  InterfaceWrapper* silentFactory = InterfaceWrapper::Make(plain, kSilentTable);
  section.SetClassNumber(1);
  EXPECT_EQ(section.CreateBoundObject(silentFactory), 1);
  EXPECT_EQ(section.BoundObject(), plain);
  // Without 515 the object is never told anything, and StoreBoundObject gives 0.
  EXPECT_EQ(section.StoreBoundObject(), 0);
  silentFactory->Release();
  section.ClearBinding();
  // The binding's reference was released, bringing plain's count from 1 back to 0.
  EXPECT_EQ(plain->refCount, 0);
  delete plain;  // a library object: its owner deletes it, not its count
}

TEST(ConfigInterfacesTest, QueryChainsOfTheConfigurationClasses) {
  ConfigSection section("S");
  ConfigValue* value = section.GetOrCreateValue("V");
  value->AddInt("e", 1);
  ConfigElement* element = value->ElementAt(1);
  struct Row {
    RefObject* object;
    InterfaceId id;
    bool answered;
  };
  // Each row gives an object, an interface number and whether the object should answer it.
  const Row rows[] = {
      {&section, kIObject, true},         {&section, kINamedObject, true},   {&section, kINamedCollection, true},
      {&section, kIConfigNode, true},     {&section, kIConfigSection, true}, {&section, kIConfigValue, false},
      {&section, kIBoundObject, false},   {value, kIConfigValue, true},      {value, kIConfigNode, true},
      {value, kINamedCollection, true},   {value, kIConfigSection, false},   {element, kIConfigElement, true},
      {element, kINamedObject, true},     {element, kIObject, true},         {element, kIConfigNode, false},
      {element, kINamedCollection, false}, {AbsentSection(), kIConfigSection, true},
  };
  for (const Row& row : rows) {
    // Labels any failure with the interface number being checked.
    SCOPED_TRACE(row.id);
    InterfaceWrapper* interface = row.object->Query(row.id);
    EXPECT_EQ(interface != nullptr, row.answered);
    if (interface == nullptr) continue;
    EXPECT_EQ(interface->target, row.object);
    // The interface forwards to the object: every table starts with IObject,
    // and its Query reaches the same chain.
    InterfaceWrapper* again = interface->Query(row.id);
    ASSERT_NE(again, nullptr);
    again->Release();
    interface->Release();
  }
  EXPECT_EQ(section.refCount, 0);
  // A null object gives null rather than a query.
  EXPECT_EQ(QueryConfigObject(nullptr, kIObject), nullptr);

  // Failing to make the interface gives null.
  FailAllocationsAfter(0);
  EXPECT_EQ(section.Query(kIConfigSection), nullptr);
  EXPECT_EQ(value->Query(kIConfigValue), nullptr);
  ResetAllocationFailure();
}

}  // namespace
