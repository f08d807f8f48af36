#pragma once
// The common base of configuration sections and values: a NamedCollection
// that knows which of the two it is and whether it stands for something absent.

#include <cstdint>

#include "objects/NamedCollection.h"

class ConfigNode : public NamedCollection {
 public:
  ConfigNode(const char* name, bool isValue, bool absent) noexcept;
  // Name, both flags and clones of the items (holes dropped).
  ConfigNode(const ConfigNode& source) noexcept;

  // 257 (config/ConfigInterfaces.h), else as NamedCollection.
  InterfaceWrapper* Query(InterfaceId id) override;
  NamedObject* Clone() const override;

  // Virtual operations in table order, after those of NamedCollection.
  virtual std::int32_t IsAbsent() const;
  virtual void MarkAbsent();

  bool IsValueNode() const { return isValue; }

 protected:
  struct WithoutItems {};
  // Name and flags of source, no items: for copies that add them themselves.
  ConfigNode(const ConfigNode& source, WithoutItems) noexcept;

  // True when every item and the name of source reached this copy.
  bool CopiedWhole(const ConfigNode& source) const;

  bool isValue;  // fixed at construction
  bool absent;
};
