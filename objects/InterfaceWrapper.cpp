/*
 * Makes interfaces and supplies the entries of the IObject table: Make takes one reference on the
 * target for each new interface, and Release gives that reference back and deletes the interface
 * when its own count reaches 0, so an interface keeps its target alive for as long as it lives.
 */
#include "objects/InterfaceWrapper.h"

InterfaceWrapper::InterfaceWrapper(RefObject* target, const IObjectTable* table) noexcept
    : table(table), target(target), refCount(1) {}

InterfaceWrapper* InterfaceWrapper::Make(RefObject* target, const IObjectTable* table) {
  InterfaceWrapper* wrapper = new (std::nothrow) InterfaceWrapper(target, table);
  if (wrapper == nullptr) return nullptr;
  if (target != nullptr) target->AddRef();
  return wrapper;
}

namespace ObjectEntries {

std::int32_t QueryInterface(InterfaceWrapper*, const void*, void** out) {
  if (out != nullptr) *out = nullptr;
  return kNoInterface;
}

std::int32_t AddRef(InterfaceWrapper* self) { return self->refCount++; }

std::int32_t Release(InterfaceWrapper* self) {
  if (--self->refCount != 0) return self->refCount;
  if (self->target != nullptr) self->target->Release();
  delete self;
  return 0;
}

InterfaceWrapper* Query(InterfaceWrapper* self, InterfaceId id) {
  return self->target != nullptr ? self->target->Query(id) : nullptr;
}

}  // namespace ObjectEntries
