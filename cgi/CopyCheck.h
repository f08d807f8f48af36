#pragma once
// The collection copy constructor leaves out items it cannot clone; Clone must
// report such a partial copy as a failure instead.

#include <cstdint>

#include "objects/NamedCollection.h"

// copy when it holds a clone of every item of source and source's name, else
// null (copy deleted).
template <class T>
NamedObject* CompleteCopy(const T& source, T* copy) {
  if (copy == nullptr) return nullptr;
  std::int32_t items = 0;
  for (std::int32_t i = 1; i <= source.Count(); ++i) {
    if (source.Item(i) != nullptr) ++items;
  }
  if (copy->Count() != items || (source.GetName() != nullptr && copy->GetName() == nullptr)) {
    delete copy;
    return nullptr;
  }
  return copy;
}
