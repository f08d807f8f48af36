#include "objects/ObjectInterfaces.h"

namespace {
// A new copy of the object behind an interface of the INamedObject family.
NamedObject* CloneOf(InterfaceWrapper* item) {
  return item != nullptr ? item->Entries<INamedObjectTable>().Clone(item) : nullptr;
}

NamedCollection* CollectionTarget(InterfaceWrapper* self) { return static_cast<NamedCollection*>(self->target); }
}  // namespace

namespace NamedCollectionEntries {

std::int32_t AddInterface(InterfaceWrapper* self, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr) return 0;
  NamedObject* copy = CloneOf(item);
  std::int32_t position = target->Add(copy);
  if (position == 0) delete copy;
  return position;
}

// The exchange forms test the position before cloning: a refused exchange
// answers null just like an exchange into an empty position, so the clone's
// fate could not be told afterwards.
NamedObject* ExchangeByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr) return nullptr;
  return ExchangeInterface(self, target->IndexOf(name), item);
}

NamedObject* ExchangeInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr || position < 1 || position > target->Count()) return nullptr;
  return target->Exchange(position, CloneOf(item));
}

std::int32_t PutByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr) return 0;
  return PutInterface(self, target->IndexOf(name), item);
}

std::int32_t PutInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr || position < 1 || position > target->Count()) return 0;
  NamedObject* copy = CloneOf(item);
  std::int32_t result = target->Put(position, copy);
  if (result == 0) delete copy;
  return result;
}

}  // namespace NamedCollectionEntries
