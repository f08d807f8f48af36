/*
 * Declares the entry tables of the configuration interfaces as C structs, each beginning with its
 * base table, and pins their layout with slot and size checks. It also fills constant tables that
 * route each entry to the ConfigNode, ConfigSection, ConfigValue or ConfigElement operation of the
 * same name. The constant tables nest the way the structs do: kConfigSectionTable and
 * kConfigValueTable both start with a copy of kConfigNodeTable, which starts with
 * kNamedCollectionTable. The two outside tables get no constant here, because a component that
 * binds or makes objects fills its own. QueryConfigObject is the header's one function with C
 * linkage, and it is how code holding only an object pointer gets an interface.
 */
#pragma once
// Interfaces 257 to 260 of the configuration classes, and the two tables an
// outside component provides to the configuration store: 515 (`IBoundObject`)
// on an object bound to a section, and `IObjectFactory`, which makes such
// objects. See objects/InterfaceWrapper.h for how tables extend each other.
//
// Entries pass and return configuration objects as the classes' own pointers,
// never as interfaces, and forward to the operation of the same name on the
// interface's target; an interface without a target answers 0, null or
// nothing. A holder of an object pointer but not of the library's classes gets
// an interface with QueryConfigObject.

#include <cstdint>

#include "config/ConfigElement.h"
#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "objects/InterfaceWrapper.h"
#include "objects/ObjectInterfaces.h"

// ConfigStream appears here only as a pointer in Read, WriteContents and Write, so a forward
// declaration is enough.
class ConfigStream;

// Entries shared by sections and values: the collection entries plus the absence state. IsAbsent
// is nonzero for a node standing for an item that isn't there, as the test's lookup of an unknown
// value name relies on.
struct IConfigNodeTable {
  // This must stay the first member. A table pointer is read as any of its base tables, so each
  // table's prefix has to match its base field for field.
  INamedCollectionTable base;
  std::int32_t (*IsAbsent)(InterfaceWrapper* self);
  void (*MarkAbsent)(InterfaceWrapper* self);
};

// Section operations: lookups by position or name, searches by value, creation, stream reading and
// writing, and per-type adders and setters keyed by the name of a value in this section.
struct IConfigSectionTable {
  IConfigNodeTable base;
  ConfigValue* (*ValueAt)(InterfaceWrapper* self, std::int32_t position);
  ConfigValue* (*ValueByName)(InterfaceWrapper* self, const char* name);
  ConfigSection* (*SectionAt)(InterfaceWrapper* self, std::int32_t position);
  ConfigSection* (*SectionByName)(InterfaceWrapper* self, const char* name);
  // filter is an IComparer interface; the new section is the caller's.
  ConfigSection* (*Select)(InterfaceWrapper* self, InterfaceWrapper* filter);
  ConfigValue* (*FindValueByInt64)(InterfaceWrapper* self, std::int64_t value);
  ConfigValue* (*FindValueByDouble)(InterfaceWrapper* self, double value);
  ConfigValue* (*FindValueByFloat)(InterfaceWrapper* self, float value);
  ConfigValue* (*FindValueByInt)(InterfaceWrapper* self, std::int32_t value);
  ConfigValue* (*FindValueByText)(InterfaceWrapper* self, const char* text);
  ConfigValue* (*GetOrCreateValue)(InterfaceWrapper* self, const char* name, std::int32_t* position);
  // position is an out parameter for where the item sits; the test passes null and still gets the
  // section.
  ConfigSection* (*GetOrCreateSection)(InterfaceWrapper* self, const char* name, std::int32_t* position);
  ConfigSection* (*AddSection)(InterfaceWrapper* self, const char* name);
  ConfigSection* (*AddValue)(InterfaceWrapper* self, const char* name);
  std::int32_t (*Read)(InterfaceWrapper* self, ConfigStream* stream, std::int32_t limit);
  std::int32_t (*Load)(InterfaceWrapper* self);
  std::int32_t (*WriteContents)(InterfaceWrapper* self, ConfigStream* stream);
  std::int32_t (*Save)(InterfaceWrapper* self);
  // name is the value within this section and elementName the element added to it. The test's
  // AddIntElement(added, "Number", 7, "i") shows up as Number = [i]int:7.
  std::int32_t (*AddBytesElement)(InterfaceWrapper* self, const char* name, const std::uint8_t* bytes,
                                  std::uint32_t length, const char* elementName);
  std::int32_t (*AddInt64Element)(InterfaceWrapper* self, const char* name, std::int64_t value,
                                  const char* elementName);
  std::int32_t (*AddDoubleElement)(InterfaceWrapper* self, const char* name, double value, const char* elementName);
  std::int32_t (*AddTextElement)(InterfaceWrapper* self, const char* name, const char* text,
                                 const char* elementName);
  std::int32_t (*AddFloatElement)(InterfaceWrapper* self, const char* name, float value, const char* elementName);
  std::int32_t (*AddIntElement)(InterfaceWrapper* self, const char* name, std::int32_t value,
                                const char* elementName);
  // Setters replace the named value's contents, as SetInt(main, "Disable", 1) turns int:0 into
  // int:1. They also create the value when it is missing, as the plugin's first SetInt of State
  // shows.
  std::int32_t (*SetBytes)(InterfaceWrapper* self, const char* name, const std::uint8_t* bytes,
                           std::uint32_t length);
  std::int32_t (*SetInt64)(InterfaceWrapper* self, const char* name, std::int64_t value);
  std::int32_t (*SetDouble)(InterfaceWrapper* self, const char* name, double value);
  std::int32_t (*SetText)(InterfaceWrapper* self, const char* name, const char* text);
  std::int32_t (*SetFloat)(InterfaceWrapper* self, const char* name, float value);
  std::int32_t (*SetInt)(InterfaceWrapper* self, const char* name, std::int32_t value);
  // Used by the test to drop Obsolete from MAIN.
  std::int32_t (*RemoveItemByName)(InterfaceWrapper* self, const char* name);
};

// A value holds an ordered list of typed elements. Add entries append, so an element added after
// "page" sits at position 2. Set entries replace the contents and As entries read them.
struct IConfigValueTable {
  IConfigNodeTable base;
  ConfigElement* (*ElementAt)(InterfaceWrapper* self, std::int32_t position);
  ConfigElement* (*ElementByName)(InterfaceWrapper* self, const char* name);
  std::int32_t (*FindElementOfType)(InterfaceWrapper* self, ConfigType type);
  std::int32_t (*AsInt)(InterfaceWrapper* self);
  float (*AsFloat)(InterfaceWrapper* self);
  double (*AsDouble)(InterfaceWrapper* self);
  const char* (*AsText)(InterfaceWrapper* self);
  std::int64_t (*AsInt64)(InterfaceWrapper* self);
  std::uint8_t* (*BytesData)(InterfaceWrapper* self);
  std::uint32_t (*BytesSize)(InterfaceWrapper* self);
  std::uint8_t* (*ResizeBytes)(InterfaceWrapper* self, std::uint32_t length);
  ConfigValue* (*AddBytes)(InterfaceWrapper* self, const char* elementName, const std::uint8_t* bytes,
                           std::uint32_t length);
  ConfigValue* (*AddInt64)(InterfaceWrapper* self, const char* elementName, std::int64_t value);
  ConfigValue* (*AddText)(InterfaceWrapper* self, const char* elementName, const char* text);
  ConfigValue* (*AddDouble)(InterfaceWrapper* self, const char* elementName, double value);
  ConfigValue* (*AddFloat)(InterfaceWrapper* self, const char* elementName, float value);
  ConfigValue* (*AddInt)(InterfaceWrapper* self, const char* elementName, std::int32_t value);
  // The value takes element when the result is nonzero.
  std::int32_t (*AddElement)(InterfaceWrapper* self, ConfigElement* element);
  // Unlike the section setters, these return the value itself rather than a status.
  ConfigValue* (*SetInt64)(InterfaceWrapper* self, std::int64_t value);
  ConfigValue* (*SetText)(InterfaceWrapper* self, const char* text);
  ConfigValue* (*SetDouble)(InterfaceWrapper* self, double value);
  ConfigValue* (*SetFloat)(InterfaceWrapper* self, float value);
  ConfigValue* (*SetInt)(InterfaceWrapper* self, std::int32_t value);
  ConfigValue* (*SetBytes)(InterfaceWrapper* self, const std::uint8_t* bytes, std::uint32_t length);
  std::int32_t (*Write)(InterfaceWrapper* self, ConfigStream* stream);
};

// Built on INamedObjectTable rather than the collection table: an element has a name but no
// children. The test checks that elements answer neither the node interface nor the collection
// interface.
struct IConfigElementTable {
  INamedObjectTable base;
  std::int32_t (*IsEmpty)(InterfaceWrapper* self);
  std::int32_t (*AsInt)(InterfaceWrapper* self);
  float (*AsFloat)(InterfaceWrapper* self);
  double (*AsDouble)(InterfaceWrapper* self);
  const char* (*AsText)(InterfaceWrapper* self);
  std::int64_t (*AsInt64)(InterfaceWrapper* self);
  std::uint8_t* (*BytesData)(InterfaceWrapper* self);
  std::uint32_t (*BytesSize)(InterfaceWrapper* self);
  std::uint8_t* (*ResizeBytes)(InterfaceWrapper* self, std::uint32_t length);
  std::int64_t (*SetFromInt64)(InterfaceWrapper* self, std::int64_t value);
  const char* (*SetFromText)(InterfaceWrapper* self, const char* text);
  double (*SetFromDouble)(InterfaceWrapper* self, double value);
  float (*SetFromFloat)(InterfaceWrapper* self, float value);
  std::int32_t (*SetFromInt)(InterfaceWrapper* self, std::int32_t value);
  // Changes the element's ConfigType without taking a new value.
  void (*SetType)(InterfaceWrapper* self, ConfigType type);
  const char* (*SetText)(InterfaceWrapper* self, const char* text);
};

// Provided by an outside object bound to a section (interface 515). The store
// calls AttachSection with the section first, then OnCreate right after the
// object was made for the section, or OnSave just before the section is
// written; OnSave's result is what StoreBoundObject returns.
struct IBoundObjectTable {
  // IObjectTable holds 4 entries, so OnSave lands in slot 4 and AttachSection in slot 6.
  IObjectTable base;
  // The test plugin returns 100 plus its save count here, which is how StoreBoundObject's result
  // is traced.
  std::int32_t (*OnSave)(InterfaceWrapper* self);
  void (*OnCreate)(InterfaceWrapper* self);
  void (*AttachSection)(InterfaceWrapper* self, ConfigSection* section);
};

// Provided by an outside factory, given to CreateBoundObject(s). Each returns
// a RefObject with one reference for the caller, or null; `one` is always 1.
struct IObjectFactoryTable {
  IObjectTable base;
  // The tests show the store calling CreateByNumber for a section given SetClassNumber, and
  // CreateByName for one given SetClassName.
  RefObject* (*CreateByNumber)(InterfaceWrapper* self, std::uint32_t classNumber, std::int32_t one);
  RefObject* (*CreateByName)(InterfaceWrapper* self, const char* className, std::int32_t one);
};

// Each check pins one entry to its slot, counted from 0 across the whole table with base entries
// included. For example, IConfigNodeTable follows INamedCollectionTable's 31 entries, so IsAbsent
// is slot 31, and ValueAt follows IConfigNodeTable's 33. A moved or inserted entry fails here
// instead of silently shifting every later slot that outside holders index.
VELKORA_ASSERT_ENTRY(IConfigNodeTable, IsAbsent, 31);
VELKORA_ASSERT_ENTRY(IConfigSectionTable, ValueAt, 33);
VELKORA_ASSERT_ENTRY(IConfigSectionTable, Read, 47);
VELKORA_ASSERT_ENTRY(IConfigSectionTable, SetBytes, 57);
VELKORA_ASSERT_ENTRY(IConfigSectionTable, RemoveItemByName, 63);
VELKORA_ASSERT_ENTRY(IConfigValueTable, ElementAt, 33);
VELKORA_ASSERT_ENTRY(IConfigValueTable, AddBytes, 44);
VELKORA_ASSERT_ENTRY(IConfigValueTable, SetInt64, 51);
VELKORA_ASSERT_ENTRY(IConfigValueTable, Write, 57);
VELKORA_ASSERT_ENTRY(IConfigElementTable, IsEmpty, 9);
VELKORA_ASSERT_ENTRY(IConfigElementTable, SetFromInt64, 18);
VELKORA_ASSERT_ENTRY(IConfigElementTable, SetText, 24);
VELKORA_ASSERT_ENTRY(IBoundObjectTable, OnSave, 4);
VELKORA_ASSERT_ENTRY(IBoundObjectTable, AttachSection, 6);
VELKORA_ASSERT_ENTRY(IObjectFactoryTable, CreateByNumber, 4);
VELKORA_ASSERT_ENTRY(IObjectFactoryTable, CreateByName, 5);
// Each count is the base's count plus the struct's own entries: 33 + 31 = 64 for sections, 33 + 25
// = 58 for values, 9 + 16 = 25 for elements, 4 + 3 = 7 and 4 + 2 = 6. A new entry goes at the end
// of its struct, with these numbers updated.
static_assert(EntryCount<IConfigNodeTable>() == 33 && EntryCount<IConfigSectionTable>() == 64 &&
                  EntryCount<IConfigValueTable>() == 58 && EntryCount<IConfigElementTable>() == 25 &&
                  EntryCount<IBoundObjectTable>() == 7 && EntryCount<IObjectFactoryTable>() == 6,
              "interface sizes are fixed: holders count on them");

// Positional aggregate initialisation copies the base table into the first member, and each
// VELKORA_ENTRY fills the next field. The list must therefore follow the struct's order, and any
// entry left off the end would be a null pointer.
inline constexpr IConfigNodeTable kConfigNodeTable = {
    kNamedCollectionTable,
    VELKORA_ENTRY(ConfigNode::IsAbsent),
    VELKORA_ENTRY(ConfigNode::MarkAbsent),
};

// Thirty-one entries in IConfigSectionTable's order, after the node prefix they share with
// kConfigValueTable.
inline constexpr IConfigSectionTable kConfigSectionTable = {
    kConfigNodeTable,
    VELKORA_ENTRY(ConfigSection::ValueAt),
    VELKORA_ENTRY(ConfigSection::ValueByName),
    VELKORA_ENTRY(ConfigSection::SectionAt),
    VELKORA_ENTRY(ConfigSection::SectionByName),
    VELKORA_ENTRY(ConfigSection::Select),
    VELKORA_ENTRY(ConfigSection::FindValueByInt64),
    VELKORA_ENTRY(ConfigSection::FindValueByDouble),
    VELKORA_ENTRY(ConfigSection::FindValueByFloat),
    VELKORA_ENTRY(ConfigSection::FindValueByInt),
    VELKORA_ENTRY(ConfigSection::FindValueByText),
    VELKORA_ENTRY(ConfigSection::GetOrCreateValue),
    VELKORA_ENTRY(ConfigSection::GetOrCreateSection),
    VELKORA_ENTRY(ConfigSection::AddSection),
    VELKORA_ENTRY(ConfigSection::AddValue),
    VELKORA_ENTRY(ConfigSection::Read),
    VELKORA_ENTRY(ConfigSection::Load),
    VELKORA_ENTRY(ConfigSection::WriteContents),
    VELKORA_ENTRY(ConfigSection::Save),
    VELKORA_ENTRY(ConfigSection::AddBytesElement),
    VELKORA_ENTRY(ConfigSection::AddInt64Element),
    VELKORA_ENTRY(ConfigSection::AddDoubleElement),
    VELKORA_ENTRY(ConfigSection::AddTextElement),
    VELKORA_ENTRY(ConfigSection::AddFloatElement),
    VELKORA_ENTRY(ConfigSection::AddIntElement),
    VELKORA_ENTRY(ConfigSection::SetBytes),
    VELKORA_ENTRY(ConfigSection::SetInt64),
    VELKORA_ENTRY(ConfigSection::SetDouble),
    VELKORA_ENTRY(ConfigSection::SetText),
    VELKORA_ENTRY(ConfigSection::SetFloat),
    VELKORA_ENTRY(ConfigSection::SetInt),
    VELKORA_ENTRY(ConfigSection::RemoveItemByName),
};

// Twenty-five entries in IConfigValueTable's order, reusing the same node prefix as sections.
inline constexpr IConfigValueTable kConfigValueTable = {
    kConfigNodeTable,
    VELKORA_ENTRY(ConfigValue::ElementAt),
    VELKORA_ENTRY(ConfigValue::ElementByName),
    VELKORA_ENTRY(ConfigValue::FindElementOfType),
    VELKORA_ENTRY(ConfigValue::AsInt),
    VELKORA_ENTRY(ConfigValue::AsFloat),
    VELKORA_ENTRY(ConfigValue::AsDouble),
    VELKORA_ENTRY(ConfigValue::AsText),
    VELKORA_ENTRY(ConfigValue::AsInt64),
    VELKORA_ENTRY(ConfigValue::BytesData),
    VELKORA_ENTRY(ConfigValue::BytesSize),
    VELKORA_ENTRY(ConfigValue::ResizeBytes),
    VELKORA_ENTRY(ConfigValue::AddBytes),
    VELKORA_ENTRY(ConfigValue::AddInt64),
    VELKORA_ENTRY(ConfigValue::AddText),
    VELKORA_ENTRY(ConfigValue::AddDouble),
    VELKORA_ENTRY(ConfigValue::AddFloat),
    VELKORA_ENTRY(ConfigValue::AddInt),
    VELKORA_ENTRY(ConfigValue::AddElement),
    VELKORA_ENTRY(ConfigValue::SetInt64),
    VELKORA_ENTRY(ConfigValue::SetText),
    VELKORA_ENTRY(ConfigValue::SetDouble),
    VELKORA_ENTRY(ConfigValue::SetFloat),
    VELKORA_ENTRY(ConfigValue::SetInt),
    VELKORA_ENTRY(ConfigValue::SetBytes),
    VELKORA_ENTRY(ConfigValue::Write),
};

// The element table starts from kNamedObjectTable, not the node table, matching the struct's base.
inline constexpr IConfigElementTable kConfigElementTable = {
    kNamedObjectTable,
    VELKORA_ENTRY(ConfigElement::IsEmpty),
    VELKORA_ENTRY(ConfigElement::AsInt),
    VELKORA_ENTRY(ConfigElement::AsFloat),
    VELKORA_ENTRY(ConfigElement::AsDouble),
    VELKORA_ENTRY(ConfigElement::AsText),
    VELKORA_ENTRY(ConfigElement::AsInt64),
    VELKORA_ENTRY(ConfigElement::BytesData),
    VELKORA_ENTRY(ConfigElement::BytesSize),
    VELKORA_ENTRY(ConfigElement::ResizeBytes),
    VELKORA_ENTRY(ConfigElement::SetFromInt64),
    VELKORA_ENTRY(ConfigElement::SetFromText),
    VELKORA_ENTRY(ConfigElement::SetFromDouble),
    VELKORA_ENTRY(ConfigElement::SetFromFloat),
    VELKORA_ENTRY(ConfigElement::SetFromInt),
    VELKORA_ENTRY(ConfigElement::SetType),
    VELKORA_ENTRY(ConfigElement::SetText),
};

// object->Query(id) for code that holds an object pointer (a result of an
// entry, the section given to AttachSection) but not the library's classes:
// a new interface the caller releases, or null (also for a null object).
extern "C" InterfaceWrapper* QueryConfigObject(RefObject* object, InterfaceId id);
