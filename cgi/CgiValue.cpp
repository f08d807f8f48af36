/*
 * Clones a value, reporting a copy whose text could not be allocated as null.
 */
#include "cgi/CgiValue.h"

#include <new>

NamedObject* CgiValue::Clone() const {
  CgiValue* copy = new (std::nothrow) CgiValue(*this);
  if (copy != nullptr && GetName() != nullptr && copy->GetName() == nullptr) {
    delete copy;
    return nullptr;
  }
  return copy;
}
