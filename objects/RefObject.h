#pragma once
// The base of every library class: a reference count and numbered interfaces.
// Reference counts never delete library objects (autoDelete is 0 throughout);
// whoever creates an object deletes it.

#include <cstdint>

#include "objects/Allocation.h"

using InterfaceId = std::int32_t;

class InterfaceWrapper;

class RefObject {
 public:
  VELKORA_ALLOCATED_CLASS

  explicit RefObject(std::int32_t autoDelete = 0) noexcept;
  // The count starts at 0 again; autoDelete comes from source (0 for null).
  RefObject(const RefObject& source) noexcept;
  explicit RefObject(const RefObject* source) noexcept;
  RefObject& operator=(const RefObject&) = delete;

  virtual ~RefObject();
  virtual std::int32_t AddRef();
  virtual std::int32_t Release();
  // A new interface the caller releases, or null when the class does not offer id.
  virtual InterfaceWrapper* Query(InterfaceId id);

  std::int32_t refCount;
  std::int32_t autoDelete;
};
