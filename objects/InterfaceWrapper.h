#pragma once
// Numbered interfaces. An interface is a small object whose first word points to
// its table of operations, as in COM; a holder reaches every operation by its
// position in that table, whatever the compiler does with vtables.
//
// A table is a standard-layout struct of function pointers, each taking the
// interface as its first argument. A table that extends another holds the base
// table as its first member, named `base`, so the base entries come first and a
// pointer to the derived table is also a pointer to every table it extends:
//
//   struct IConfigNodeTable {
//     INamedCollectionTable base;                 // objects/ObjectInterfaces.h
//     std::int32_t (*IsAbsent)(InterfaceWrapper* self);
//     void (*MarkAbsent)(InterfaceWrapper* self);
//   };
//   VELKORA_ASSERT_ENTRY(IConfigNodeTable, IsAbsent, 31);
//   inline constexpr IConfigNodeTable kConfigNodeTable = {
//       kNamedCollectionTable, VELKORA_ENTRY(ConfigNode::IsAbsent), VELKORA_ENTRY(ConfigNode::MarkAbsent)};
//
//   InterfaceWrapper* ConfigNode::Query(InterfaceId id) {
//     if (id == kIConfigNode) return InterfaceWrapper::Make(this, kConfigNodeTable);
//     return NamedCollection::Query(id);
//   }
//
// Tables are constexpr so that they are complete before any static constructor
// runs; an entry forwards to the class's virtual operation on `target`, so an
// override in a derived class is reached through a base table too.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "objects/Allocation.h"
#include "objects/RefObject.h"

// The interface numbers of the system; no others exist.
constexpr InterfaceId kIObject = 1;
constexpr InterfaceId kINamedObject = 17;
constexpr InterfaceId kINamedCollection = 18;
constexpr InterfaceId kIComparer = 20;
constexpr InterfaceId kIConfigNode = 257;
constexpr InterfaceId kIConfigSection = 258;
constexpr InterfaceId kIConfigValue = 259;
constexpr InterfaceId kIConfigElement = 260;
constexpr InterfaceId kIBoundObject = 515;

// E_NOINTERFACE: the only answer of QueryInterface.
constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);

class InterfaceWrapper;

// Any table entry, for code that reaches entries by position.
using InterfaceEntry = void (*)();

// Interface 1 (`IObject`); every table begins with these four entries.
struct IObjectTable {
  std::int32_t (*QueryInterface)(InterfaceWrapper* self, const void* identifier, void** out);
  std::int32_t (*AddRef)(InterfaceWrapper* self);
  std::int32_t (*Release)(InterfaceWrapper* self);
  InterfaceWrapper* (*Query)(InterfaceWrapper* self, InterfaceId id);
};

// Fails the build unless `member` of Table is entry number `position` (0-based:
// QueryInterface is 0).
#define VELKORA_ASSERT_ENTRY(Table, member, position)                                      \
  static_assert(std::is_standard_layout<Table>::value &&                                   \
                    offsetof(Table, member) == (position) * sizeof(InterfaceEntry),        \
                #Table "::" #member " must be entry " #position)

// Number of entries of a table.
template <typename Table>
constexpr std::size_t EntryCount() {
  static_assert(sizeof(Table) % sizeof(InterfaceEntry) == 0, "a table holds only entries");
  return sizeof(Table) / sizeof(InterfaceEntry);
}

namespace ObjectEntries {
// Stores null into out and returns kNoInterface: interfaces come only from Query.
std::int32_t QueryInterface(InterfaceWrapper* self, const void* identifier, void** out);
// The interface's own count, before the increment.
std::int32_t AddRef(InterfaceWrapper* self);
// At 0 releases target once and deletes the interface; returns the new count.
std::int32_t Release(InterfaceWrapper* self);
// target->Query(id): a further new interface, or null (also without a target).
InterfaceWrapper* Query(InterfaceWrapper* self, InterfaceId id);
}  // namespace ObjectEntries

inline constexpr IObjectTable kObjectTable = {&ObjectEntries::QueryInterface, &ObjectEntries::AddRef,
                                              &ObjectEntries::Release, &ObjectEntries::Query};

// Not a RefObject: no vtable, so `table` is the first word of the object.
class InterfaceWrapper {
 public:
  VELKORA_ALLOCATED_CLASS

  // A new interface on target with the given table, its own count 1 and one
  // reference on target (target->AddRef). Null when it cannot be allocated; then
  // target is untouched. The caller gives it back with Release.
  static InterfaceWrapper* Make(RefObject* target, const IObjectTable* table);
  template <typename Table>
  static InterfaceWrapper* Make(RefObject* target, const Table& table) {
    static_assert(std::is_standard_layout<Table>::value, "tables are standard-layout structs");
    return Make(target, reinterpret_cast<const IObjectTable*>(&table));
  }

  // The table as the interface's own table type (or one it extends); Table must
  // be the type the interface was made with or one of its bases.
  template <typename Table>
  const Table& Entries() const {
    return *reinterpret_cast<const Table*>(table);
  }

  // The four IObject operations, through the table.
  std::int32_t QueryInterface(const void* identifier, void** out) {
    return table->QueryInterface(this, identifier, out);
  }
  std::int32_t AddRef() { return table->AddRef(this); }
  std::int32_t Release() { return table->Release(this); }
  InterfaceWrapper* Query(InterfaceId id) { return table->Query(this, id); }

  InterfaceWrapper(const InterfaceWrapper&) = delete;
  InterfaceWrapper& operator=(const InterfaceWrapper&) = delete;

  const IObjectTable* table;
  RefObject* target;  // may be null
  std::int32_t refCount;

 private:
  InterfaceWrapper(RefObject* target, const IObjectTable* table) noexcept;
};

namespace InterfaceEntries {

// Forward<&Class::Operation>::Call is the entry of that operation: it calls it
// on the interface's target through the class's own table, so an override in a
// derived class is reached. Without a target it answers 0, null or nothing.
template <auto Operation>
struct Forward;

template <typename Class, typename Result, typename... Arguments, Result (Class::*Operation)(Arguments...)>
struct Forward<Operation> {
  static Result Call(InterfaceWrapper* self, Arguments... arguments) {
    Class* target = static_cast<Class*>(self->target);
    if (target == nullptr) return Result();
    return (target->*Operation)(arguments...);
  }
};

template <typename Class, typename Result, typename... Arguments,
          Result (Class::*Operation)(Arguments...) const>
struct Forward<Operation> {
  static Result Call(InterfaceWrapper* self, Arguments... arguments) {
    const Class* target = static_cast<const Class*>(self->target);
    if (target == nullptr) return Result();
    return (target->*Operation)(arguments...);
  }
};

}  // namespace InterfaceEntries

#define VELKORA_ENTRY(operation) &InterfaceEntries::Forward<&operation>::Call
