/*
 * Keeps a per-object reference count and autoDelete flag. Copies restart the count at 0, and
 * Release deletes the object only when autoDelete is nonzero and the decrement lands exactly on 0.
 */
#include "objects/RefObject.h"

#include "objects/InterfaceWrapper.h"

RefObject::RefObject(std::int32_t autoDelete) noexcept : refCount(0), autoDelete(autoDelete) {}

RefObject::RefObject(const RefObject& source) noexcept : refCount(0), autoDelete(source.autoDelete) {}

RefObject::RefObject(const RefObject* source) noexcept
    : refCount(0), autoDelete(source != nullptr ? source->autoDelete : 0) {}

RefObject::~RefObject() = default;

// Returns the count from before the increment, so the first AddRef gives 0.
std::int32_t RefObject::AddRef() { return refCount++; }

// The count may go below 0; only an autoDelete object reaching exactly 0 is deleted.
std::int32_t RefObject::Release() {
  --refCount;
  if (autoDelete != 0 && refCount == 0) {
    delete this;
    return 0;
  }
  return refCount;
}

InterfaceWrapper* RefObject::Query(InterfaceId id) {
  return id == kIObject ? InterfaceWrapper::Make(this, kObjectTable) : nullptr;
}
