/*
 * Each object owns one heap copy of an optional name, which SetName replaces and the destructor
 * frees. Copying, comparing and cloning read the name through the virtual GetName, so a subclass
 * that overrides GetName changes what they produce.
 */
#include "objects/NamedObject.h"

#include <cstring>

#include "objects/ObjectInterfaces.h"
#include "platform/TextCase.h"

namespace {
// Null for null, empty text or a failed allocation: all mean "no name".
char* CopyOfName(const char* text) {
  return (text == nullptr || *text == '\0') ? nullptr : DuplicateText(text);
}
}  // namespace

NamedObject::NamedObject() noexcept : name(nullptr) {}

NamedObject::NamedObject(const char* name) noexcept : name(CopyOfName(name)) {}

// RefObject(source) restarts the count at 0 and keeps autoDelete. Only the name is duplicated; it
// is never shared.
NamedObject::NamedObject(const NamedObject& source) noexcept
    : RefObject(source), name(CopyOfName(source.GetName())) {}

NamedObject::~NamedObject() { FreeBytes(name); }

InterfaceWrapper* NamedObject::Query(InterfaceId id) {
  if (id == kIObject) return InterfaceWrapper::Make(this, kObjectTable);
  if (id == kINamedObject) return InterfaceWrapper::Make(this, kNamedObjectTable);
  return nullptr;
}

void NamedObject::SetName(const char* text) {
  // Copy first: text may be the current name itself.
  char* copy = CopyOfName(text);
  FreeBytes(name);
  name = copy;
}

const char* NamedObject::GetName() const { return name; }

// The buffer must hold length + 1 bytes: for "Section" the memcpy writes 8 bytes and 7 is
// returned.
std::int32_t NamedObject::CopyName(char* buffer) const {
  if (buffer == nullptr) return 0;
  const char* current = GetName();
  if (current == nullptr) {
    *buffer = '\0';
    return 0;
  }
  std::size_t length = std::strlen(current);
  std::memcpy(buffer, current, length + 1);
  return static_cast<std::int32_t>(length);
}

std::int32_t NamedObject::NameEquals(const char* text) const {
  const char* current = GetName();
  // Two nulls count as equal, while one null against any text, even empty text, is unequal.
  if (current == nullptr || text == nullptr) return current == text ? 1 : 0;
  return CompareTextNoCase(current, text) == 0 ? 1 : 0;
}

NamedObject* NamedObject::MatchName(const char* text) { return NameEquals(text) != 0 ? this : nullptr; }

NamedObject* NamedObject::Clone() const {
  NamedObject* copy = new (std::nothrow) NamedObject(*this);
  // A copy without a name from a source that has one means the name copy failed, so the half-built
  // copy is discarded.
  if (copy != nullptr && GetName() != nullptr && copy->GetName() == nullptr) {
    delete copy;
    return nullptr;
  }
  return copy;
}
