#pragma once
// A request variable: named by the decoded variable name, holding its CgiValues
// at positions 1, 2, ... in the order they arrived. It owns its values.

#include "objects/NamedCollection.h"

class CgiVariable : public NamedCollection {
 public:
  CgiVariable() noexcept = default;
  // The name is copied; null or empty gives a variable without a name.
  explicit CgiVariable(const char* name) noexcept : NamedCollection(name) {}
  CgiVariable(const CgiVariable& source) noexcept = default;

  // A new CgiVariable with copies of the values, owned by the caller; null when
  // it or any of its values cannot be allocated.
  NamedObject* Clone() const override;
};
