#pragma once
// One part of a parsed request (form, query or cookies): CgiVariables without a
// collection name, in the order of their first arrival, names compared ignoring
// case. It owns its variables. Read it through the accessors of cgi/CgiRequest.h.

#include "objects/NamedCollection.h"

class CgiCollection : public NamedCollection {
 public:
  CgiCollection() noexcept = default;
  CgiCollection(const CgiCollection& source) noexcept = default;

  // A new CgiCollection with copies of the variables, owned by the caller; null
  // when it or any of its variables cannot be allocated.
  NamedObject* Clone() const override;
};
