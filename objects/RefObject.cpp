#include "objects/RefObject.h"

RefObject::RefObject(std::int32_t autoDelete) noexcept : refCount(0), autoDelete(autoDelete) {}

RefObject::RefObject(const RefObject& source) noexcept : refCount(0), autoDelete(source.autoDelete) {}

RefObject::RefObject(const RefObject* source) noexcept
    : refCount(0), autoDelete(source != nullptr ? source->autoDelete : 0) {}

RefObject::~RefObject() = default;

std::int32_t RefObject::AddRef() { return refCount++; }

std::int32_t RefObject::Release() {
  --refCount;
  if (autoDelete != 0 && refCount == 0) {
    delete this;
    return 0;
  }
  return refCount;
}

// Interfaces are built with InterfaceWrapper; until then no class offers one.
InterfaceWrapper* RefObject::Query(InterfaceId) { return nullptr; }
