#pragma once
// Telling a section's items apart. Nearly every item is a plain value or a plain
// section, which their exact type shows at the cost of a comparison; only other
// types (sub-classes, foreign objects) need the full dynamic_cast, which costs more
// than reading or destroying the item.

#include <typeinfo>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"

template <typename Node, typename Other>
Node* NodeOf(NamedObject* item) {
  if (item == nullptr) return nullptr;
  const std::type_info& type = typeid(*item);
  if (type == typeid(Node)) return static_cast<Node*>(item);
  if (type == typeid(Other)) return nullptr;
  return dynamic_cast<Node*>(item);
}

inline ConfigSection* AsSection(NamedObject* item) { return NodeOf<ConfigSection, ConfigValue>(item); }
inline ConfigValue* AsValue(NamedObject* item) { return NodeOf<ConfigValue, ConfigSection>(item); }
