/*
 * Implements the common node base. It builds a node with or without copies of its items and
 * answers the node interface before deferring to NamedCollection. It also checks whether a copy is
 * whole, which Clone uses to throw away a partial copy. MarkAbsent only ever sets the absent flag.
 */
#include "config/ConfigNode.h"

#include <new>

#include "config/ConfigInterfaces.h"

ConfigNode::ConfigNode(const char* name, bool isValue, bool absent) noexcept
    : NamedCollection(name), isValue(isValue), absent(absent) {}

ConfigNode::ConfigNode(const ConfigNode& source) noexcept
    : NamedCollection(source), isValue(source.isValue), absent(source.absent) {}

ConfigNode::ConfigNode(const ConfigNode& source, WithoutItems) noexcept
    : NamedCollection(source.GetName()), isValue(source.isValue), absent(source.absent) {
  autoDelete = source.autoDelete;
}

InterfaceWrapper* ConfigNode::Query(InterfaceId id) {
  if (id == kIConfigNode) return InterfaceWrapper::Make(this, kConfigNodeTable);
  return NamedCollection::Query(id);
}

// Counts only the non-null items of source, because the copy constructor drops holes. For example,
// three positions with one hole give 2, so the copy must hold exactly 2. A named source whose copy
// has a null name means copying the name failed.
bool ConfigNode::CopiedWhole(const ConfigNode& source) const {
  std::int32_t items = 0;
  for (std::int32_t position = 1; position <= source.Count(); ++position) {
    if (source.Item(position) != nullptr) ++items;
  }
  return Count() == items && (source.GetName() == nullptr || GetName() != nullptr);
}

NamedObject* ConfigNode::Clone() const {
  // The copy constructor cannot report failure, so the result is checked afterwards and a partial
  // copy becomes null.
  ConfigNode* copy = new (std::nothrow) ConfigNode(*this);
  if (copy != nullptr && !copy->CopiedWhole(*this)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

std::int32_t ConfigNode::IsAbsent() const { return absent ? 1 : 0; }

void ConfigNode::MarkAbsent() { absent = true; }
