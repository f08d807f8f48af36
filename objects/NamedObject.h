#pragma once
// A RefObject with an optional name, compared ignoring case.

#include <cstdint>

#include "objects/RefObject.h"

class NamedObject : public RefObject {
 public:
  NamedObject() noexcept;
  // The name is copied; null or empty leaves the object without a name.
  explicit NamedObject(const char* name) noexcept;
  // Copies source's GetName; the count starts at 0.
  NamedObject(const NamedObject& source) noexcept;
  NamedObject& operator=(const NamedObject&) = delete;
  ~NamedObject() override;

  // 1: IObject, 17: INamedObject, else null.
  InterfaceWrapper* Query(InterfaceId id) override;

  // Virtual operations in table order.

  // Frees the current name and stores a copy of text; null, empty text or a
  // failed copy leave the object without a name.
  virtual void SetName(const char* text);
  // The name, or null when there is none; valid until the name changes.
  virtual const char* GetName() const;
  // Copies the name and its NUL into buffer (the caller makes room for it) and
  // returns its length; without a name stores the empty text and returns 0.
  // A null buffer receives nothing and gives 0.
  virtual std::int32_t CopyName(char* buffer) const;
  // 1 when text equals the name ignoring case, else 0. An object without a name
  // equals only a null text.
  virtual std::int32_t NameEquals(const char* text) const;
  // This object when NameEquals(text), else null.
  virtual NamedObject* MatchName(const char* text);
  // A new object of the same class with the same name; the caller owns it.
  // Null when it cannot be allocated completely.
  virtual NamedObject* Clone() const;

 protected:
  char* name;  // owned; null when the object has no name
};
