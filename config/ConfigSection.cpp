/*
 * Implements the section: copying and destroying whole trees without recursion, the class binding,
 * typed lookups, and get-or-create helpers that the element adders and setters all go through.
 * Copying keeps a heap list of sections made without items and fills each one in turn; destruction
 * links its list through the first slot of each detached section. The binding is classKind, the
 * union of classNumber and className, and one counted boundObject reference. Every constructor
 * calls InitBinding before anything can read them, and SetClassName and SetClassNumber call
 * ClearBinding first so nothing held leaks. Lookups turn a missing item or one of the wrong kind
 * into the absent value or section.
 */
#include "config/ConfigSection.h"

#include <new>

#include "config/ConfigAbsent.h"
#include "config/ConfigInterfaces.h"
#include "config/NodeKind.h"
#include "objects/ObjectInterfaces.h"
#include "platform/TextCase.h"

ConfigSection::ConfigSection() noexcept : ConfigNode(nullptr, false, true), fileBound(0), openMode(0) {
  InitBinding();
}

ConfigSection::ConfigSection(const char* name) noexcept : ConfigNode(name, false, false), fileBound(0), openMode(0) {
  InitBinding();
}

ConfigSection::ConfigSection(const char* path, std::int32_t openMode) noexcept
    : ConfigNode(path, false, false), fileBound(1), openMode(openMode) {
  InitBinding();
}

// InitBinding must come before CopyBinding, whose ClearBinding would otherwise release and free
// uninitialised pointers.
ConfigSection::ConfigSection(const ConfigSection& source, WithoutItems) noexcept
    : ConfigNode(source, WithoutItems{}), fileBound(source.fileBound), openMode(source.openMode) {
  InitBinding();
  CopyBinding(&source);
}

// The result of CopyTreeOf is ignored here, so a copy missing some items is kept; Clone is the
// path that rejects it.
ConfigSection::ConfigSection(const ConfigSection& source) noexcept : ConfigSection(source, WithoutItems{}) {
  CopyTreeOf(source);
}

ConfigSection::~ConfigSection() {
  // The binding is released before anything below is destroyed, so this section's bound object
  // goes before those of its sub-sections.
  ConfigSection::ClearBinding();
  DestroySubSections();
}

namespace {

// Whether copy, made without items, has source's name and class.
bool HeadCopied(const ConfigSection& copy, const ConfigSection& source) {
  // A null name where the source had one means the name could not be copied, and a different class
  // kind means SetClassName failed inside CopyBinding.
  return (source.GetName() == nullptr || copy.GetName() != nullptr) &&
         copy.GetClassKind() == source.GetClassKind();
}

}  // namespace

// A sub-section copied without items, waiting for them.
struct ConfigSection::PendingCopy {
  VELKORA_ALLOCATED_CLASS
  const ConfigSection* source;
  ConfigSection* copy;
  PendingCopy* next;
};

// For a source holding section A, which holds B: the first pass adds an empty copy of A and lists
// it. The loop then fills A's copy, which lists an empty copy of B, and so on, so stack use stays
// the same at any depth.
bool ConfigSection::CopyTreeOf(const ConfigSection& source) {
  // A list instead of recursion: a tree built by code may be deeper than any
  // stack.
  PendingCopy* pending = nullptr;
  bool whole = CopyItemsOf(source, &pending);
  while (pending != nullptr) {
    PendingCopy* entry = pending;
    pending = entry->next;
    // A failure only clears whole; the loop goes on so every listed entry is still filled or
    // freed.
    if (!entry->copy->CopyItemsOf(*entry->source, &pending)) whole = false;
    delete entry;
  }
  return whole;
}

bool ConfigSection::CopyItemsOf(const ConfigSection& source, PendingCopy** pending) {
  bool whole = true;
  // Positions run from 1 to Count, and null items are skipped, so the copy has no holes.
  for (std::int32_t position = 1; position <= source.Count(); ++position) {
    NamedObject* item = source.Item(position);
    const ConfigSection* section = dynamic_cast<const ConfigSection*>(item);
    if (section != nullptr) {
      if (!AddPendingCopy(*section, pending)) whole = false;
    } else if (item != nullptr) {
      NamedObject* copy = item->Clone();
      // An item that Add refuses is not owned by the section and must be deleted here; deleting a
      // null copy does nothing.
      if (copy == nullptr || Add(copy) == 0) {
        delete copy;
        whole = false;
      }
    }
  }
  return whole;
}

bool ConfigSection::AddPendingCopy(const ConfigSection& section, PendingCopy** pending) {
  ConfigSection* copy = new (std::nothrow) ConfigSection(section, WithoutItems{});
  PendingCopy* entry = new (std::nothrow) PendingCopy{&section, copy, *pending};
  // Both are allocated before the check so that either failure frees the other. The entry is
  // listed only once the section owns the copy, and a refused copy still has no items, so deleting
  // it loses nothing else.
  if (copy == nullptr || entry == nullptr || !HeadCopied(*copy, section) || Add(copy) == 0) {
    delete copy;
    delete entry;
    return false;
  }
  *pending = entry;
  return true;
}

void ConfigSection::DestroySubSections() {
  // A list instead of recursion, as for copying. The list is linked through
  // the first position of each listed section, which is emptied first.
  ConfigSection* pending = nullptr;
  DetachSubSections(&pending);
  while (pending != nullptr) {
    ConfigSection* section = pending;
    // The first slot holds the link to the next listed section. It is emptied before detaching, so
    // the link is not taken for a sub-section, and before deletion, so the destructor does not
    // follow it.
    pending = static_cast<ConfigSection*>(section->slots[0]);
    section->slots[0] = nullptr;
    section->DetachSubSections(&pending);
    // By now the section holds no sub-sections, so its own destructor's DestroySubSections finds
    // nothing to do.
    delete section;
  }
}

void ConfigSection::DetachSubSections(ConfigSection** pending) {
  // Raw slots are walked from 0 rather than positions from 1, because slots are overwritten in
  // place.
  for (std::int32_t index = 0; index < slotCount; ++index) {
    ConfigSection* section = AsSection(slots[index]);
    if (section == nullptr) continue;
    // The slot is emptied so this section's later cleanup never reaches the detached section.
    slots[index] = nullptr;
    // A section in the first position of a listed one is taken at once.
    while (section != nullptr) {
      // Bound objects go before those below them, as they always did.
      section->ClearBinding();
      if (section->slotCount == 0) {
        // A section with no slots has nowhere to keep a link, so it is deleted at once; it has
        // nothing below it.
        delete section;
        break;
      }
      NamedObject* first = section->slots[0];
      section->slots[0] = *pending;
      *pending = section;
      section = AsSection(first);
      // The displaced first item is either a section, which the loop handles next so the chain A,
      // B, C needs no extra list, or another item, which would be lost and so is deleted now.
      if (section == nullptr) delete first;
    }
  }
}

InterfaceWrapper* ConfigSection::Query(InterfaceId id) {
  // A number the node answers is never passed on, even when making its
  // interface failed; the bound object may answer (and so hide) 258.
  if (id == kIObject || id == kINamedObject || id == kINamedCollection || id == kIConfigNode)
    return ConfigNode::Query(id);
  // Any other number goes to the bound object first, so an object answering the section
  // interface's number replaces the section's own answer.
  if (boundObject != nullptr) {
    InterfaceWrapper* bound = boundObject->Query(id);
    if (bound != nullptr) return bound;
  }
  if (id == kIConfigSection) return InterfaceWrapper::Make(this, kConfigSectionTable);
  return nullptr;
}

NamedObject* ConfigSection::Clone() const {
  ConfigSection* copy = new (std::nothrow) ConfigSection(*this, WithoutItems{});
  // Unlike the copy constructor, any item left out makes the whole clone fail.
  if (copy != nullptr && (!HeadCopied(*copy, *this) || !copy->CopyTreeOf(*this))) {
    delete copy;
    return nullptr;
  }
  return copy;
}

std::int32_t ConfigSection::InitBinding() {
  // Overwrites without releasing, so calling it on a live binding would leak the name and the
  // reference; that is why only constructors use it.
  classKind = ClassKind::None;
  className = nullptr;
  boundObject = nullptr;
  return 0;
}

void ConfigSection::ClearBinding() {
  if (boundObject != nullptr) boundObject->Release();
  boundObject = nullptr;
  // The name is freed only for ClassKind::Name, because the union's storage holds a number
  // otherwise.
  if (classKind == ClassKind::Name) FreeBytes(className);
  classKind = ClassKind::None;
  className = nullptr;
}

const char* ConfigSection::SetClassName(const char* text) {
  ClearBinding();
  char* copy = DuplicateText(text);
  // Because ClearBinding already ran, a failed copy leaves the section with no class and no bound
  // object.
  if (copy == nullptr) return nullptr;
  classKind = ClassKind::Name;
  className = copy;
  return copy;
}

void ConfigSection::SetClassNumber(std::uint32_t number) {
  ClearBinding();
  classKind = ClassKind::Number;
  classNumber = number;
}

void ConfigSection::CopyBinding(const ConfigSection* source) {
  // Guarding against this section matters because ClearBinding would free the name and the object
  // before they could be copied.
  if (source == nullptr || source == this || source->classKind == ClassKind::None) return;
  // What this section held would otherwise leak.
  ClearBinding();
  if (source->classKind == ClassKind::Name) {
    // If the name cannot be copied, the section ends with no class and no bound object.
    if (SetClassName(source->className) == nullptr) return;
  } else if (source->classKind == ClassKind::Number) {
    SetClassNumber(source->classNumber);
  } else {
    return;
  }
  if (source->boundObject != nullptr) {
    boundObject = source->boundObject;
    // Each section holds its own counted reference, which its ClearBinding gives back.
    boundObject->AddRef();
  }
}

ConfigValue* ConfigSection::ValueOf(NamedObject* item) const {
  ConfigValue* value = AsValue(item);
  return value != nullptr ? value : AbsentValue();
}

ConfigSection* ConfigSection::SectionOf(NamedObject* item) const {
  ConfigSection* section = AsSection(item);
  return section != nullptr ? section : AbsentSection();
}

ConfigValue* ConfigSection::ValueAt(std::int32_t position) const { return ValueOf(Item(position)); }

ConfigValue* ConfigSection::ValueByName(const char* name) const { return ValueOf(ItemByName(name)); }

ConfigValue* ConfigSection::ValueWhere(const char* name, ItemPredicate predicate, void* userValue) const {
  return ValueOf(ItemWhere(name, predicate, userValue));
}

ConfigSection* ConfigSection::SectionAt(std::int32_t position) const { return SectionOf(Item(position)); }

ConfigSection* ConfigSection::SectionWhere(const char* name, ItemPredicate predicate, void* userValue) const {
  return SectionOf(ItemWhere(name, predicate, userValue));
}

ConfigSection* ConfigSection::SectionByName(const char* name) const { return SectionOf(ItemByName(name)); }

ConfigSection* ConfigSection::Select(InterfaceWrapper* filter) const {
  ConfigSection* selection = new (std::nothrow) ConfigSection(GetName());
  if (selection == nullptr) return nullptr;
  // A null name on a named original means the name copy failed, which counts as an allocation
  // failure.
  if (GetName() != nullptr && selection->GetName() == nullptr) {
    delete selection;
    return nullptr;
  }
  for (std::int32_t position = 1; position <= Count(); ++position) {
    NamedObject* item = Item(position);
    if (item == nullptr) continue;
    // A filter result of 0 rejects the item.
    if (filter != nullptr && filter->Entries<IComparerTable>().Accepts(filter, item) == 0) continue;
    NamedObject* copy = item->Clone();
    // Any failure discards the whole selection, so the caller gets all accepted items or null.
    if (copy == nullptr || selection->Add(copy) == 0) {
      delete copy;
      delete selection;
      return nullptr;
    }
  }
  return selection;
}

namespace {

// The first value of section for which matches is true, else the absent value.
template <typename Match>
ConfigValue* FirstValueMatching(const ConfigSection& section, Match matches) {
  for (std::int32_t position = 1; position <= section.Count(); ++position) {
    // The cast yields null for holes and sub-sections, so only values are tested.
    ConfigValue* value = dynamic_cast<ConfigValue*>(section.Item(position));
    if (value != nullptr && matches(*value)) return value;
  }
  return AbsentValue();
}

}  // namespace

ConfigValue* ConfigSection::FindValueByInt64(std::int64_t wanted) const {
  return FirstValueMatching(*this, [wanted](const ConfigValue& v) { return v.AsInt64() == wanted; });
}

ConfigValue* ConfigSection::FindValueByDouble(double wanted) const {
  // The comparison is exact, so a NaN wanted value never matches.
  return FirstValueMatching(*this, [wanted](const ConfigValue& v) { return v.AsDouble() == wanted; });
}

ConfigValue* ConfigSection::FindValueByFloat(float wanted) const {
  return FirstValueMatching(*this, [wanted](const ConfigValue& v) { return v.AsFloat() == wanted; });
}

ConfigValue* ConfigSection::FindValueByInt(std::int32_t wanted) const {
  return FirstValueMatching(*this, [wanted](const ConfigValue& v) { return v.AsInt() == wanted; });
}

ConfigValue* ConfigSection::FindValueByText(const char* wanted) const {
  return FirstValueMatching(*this, [wanted](const ConfigValue& v) { return CompareTextNoCase(v.AsText(), wanted) == 0; });
}

namespace {

// Adds item to section and returns it, its position in *position; null
// (after deleting item) when it cannot be added.
template <typename Node>
Node* AddNew(ConfigSection& section, Node* item, const char* name, std::int32_t* position) {
  if (item == nullptr) return nullptr;
  // A new item is refused when a non-empty name was asked for but the item has none, meaning its
  // name copy failed. For example, asking for "port" and getting a null name deletes the item. A
  // null or empty name is accepted as unnamed.
  bool named = name == nullptr || name[0] == '\0' || item->GetName() != nullptr;
  std::int32_t added = named ? section.Add(item) : 0;
  if (added == 0) {
    delete item;
    return nullptr;
  }
  if (position != nullptr) *position = added;
  return item;
}

}  // namespace

ConfigValue* ConfigSection::GetOrCreateValue(const char* name, std::int32_t* position) {
  return ValueAtOrNew(name, IndexOf(name), position);
}

ConfigValue* ConfigSection::ValueAtOrNew(const char* name, std::int32_t existing, std::int32_t* position) {
  // An existing section of that name gives null through AsValue, and position is then left
  // untouched.
  if (existing != 0) return AsValue(Item(existing));
  return AddNew(*this, new (std::nothrow) ConfigValue(name), name, position);
}

ConfigSection* ConfigSection::GetOrCreateSection(const char* name, std::int32_t* position) {
  return SectionAtOrNew(name, IndexOf(name), position);
}

ConfigSection* ConfigSection::SectionAtOrNew(const char* name, std::int32_t existing, std::int32_t* position) {
  if (existing != 0) return AsSection(Item(existing));
  return AddNew(*this, new (std::nothrow) ConfigSection(name), name, position);
}

ConfigSection* ConfigSection::AddSection(const char* name) {
  // A failed creation is not reported; the caller only gets this section back.
  GetOrCreateSection(name);
  return this;
}

ConfigSection* ConfigSection::AddValue(const char* name) {
  GetOrCreateValue(name);
  return this;
}

ConfigValue* ConfigSection::ValueForName(const char* name, std::int32_t* position) {
  *position = 0;
  ConfigValue* value = GetOrCreateValue(name, position);
  if (value != nullptr && *position == 0) *position = IndexOf(name);
  return value;
}

std::int32_t ConfigSection::AddBytesElement(const char* name, const std::uint8_t* bytes, std::uint32_t length,
                                            const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  // The adding operation's own outcome is not checked; the position is returned once a value
  // exists.
  value->AddBytes(elementName, bytes, length);
  return position;
}

std::int32_t ConfigSection::AddInt64Element(const char* name, std::int64_t number, const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  value->AddInt64(elementName, number);
  return position;
}

std::int32_t ConfigSection::AddDoubleElement(const char* name, double number, const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  value->AddDouble(elementName, number);
  return position;
}

std::int32_t ConfigSection::AddTextElement(const char* name, const char* text, const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  value->AddText(elementName, text);
  return position;
}

std::int32_t ConfigSection::AddFloatElement(const char* name, float number, const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  value->AddFloat(elementName, number);
  return position;
}

std::int32_t ConfigSection::AddIntElement(const char* name, std::int32_t number, const char* elementName) {
  std::int32_t position = 0;
  ConfigValue* value = ValueForName(name, &position);
  if (value == nullptr) return 0;
  value->AddInt(elementName, number);
  return position;
}

std::int32_t ConfigSection::SetBytes(const char* name, const std::uint8_t* bytes, std::uint32_t length) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  // Returns 1 once a value exists, whatever the setter does with the bytes.
  value->SetBytes(bytes, length);
  return 1;
}

std::int32_t ConfigSection::SetInt64(const char* name, std::int64_t number) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  value->SetInt64(number);
  return 1;
}

std::int32_t ConfigSection::SetDouble(const char* name, double number) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  value->SetDouble(number);
  return 1;
}

std::int32_t ConfigSection::SetText(const char* name, const char* text) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  value->SetText(text);
  return 1;
}

std::int32_t ConfigSection::SetFloat(const char* name, float number) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  value->SetFloat(number);
  return 1;
}

std::int32_t ConfigSection::SetInt(const char* name, std::int32_t number) {
  ConfigValue* value = GetOrCreateValue(name);
  if (value == nullptr) return 0;
  value->SetInt(number);
  return 1;
}

std::int32_t ConfigSection::RemoveItemByName(const char* name) { return RemoveByName(name); }
