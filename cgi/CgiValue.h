#pragma once
// One occurrence of a request variable. Its name holds the decoded value text;
// an empty text is held as no name (ValueText reads it back as the empty text).

#include "objects/NamedObject.h"

class CgiValue : public NamedObject {
 public:
  CgiValue() noexcept = default;
  // The text is copied; null or empty gives a value without text.
  explicit CgiValue(const char* text) noexcept : NamedObject(text) {}
  CgiValue(const CgiValue& source) noexcept = default;

  // A new CgiValue with the same text, owned by the caller; null when it cannot
  // be allocated completely.
  NamedObject* Clone() const override;
};
