#include "objects/ObjectInterfaces.h"

#include "objects/Comparer.h"
#include "objects/NamedCollection.h"

namespace {
// The target as the class the table belongs to; null for an interface without one.
NamedObject* NamedTarget(InterfaceWrapper* self) { return static_cast<NamedObject*>(self->target); }
NamedCollection* CollectionTarget(InterfaceWrapper* self) { return static_cast<NamedCollection*>(self->target); }
Comparer* ComparerTarget(InterfaceWrapper* self) { return static_cast<Comparer*>(self->target); }

// A new copy of the object behind an interface of the INamedObject family.
NamedObject* CloneOf(InterfaceWrapper* item) {
  return item != nullptr ? item->Entries<INamedObjectTable>().Clone(item) : nullptr;
}
}  // namespace

namespace NamedObjectEntries {

void SetName(InterfaceWrapper* self, const char* text) {
  if (NamedObject* target = NamedTarget(self)) target->SetName(text);
}

const char* GetName(InterfaceWrapper* self) {
  NamedObject* target = NamedTarget(self);
  return target != nullptr ? target->GetName() : nullptr;
}

std::int32_t NameEquals(InterfaceWrapper* self, const char* text) {
  NamedObject* target = NamedTarget(self);
  return target != nullptr ? target->NameEquals(text) : 0;
}

NamedObject* MatchName(InterfaceWrapper* self, const char* text) {
  NamedObject* target = NamedTarget(self);
  return target != nullptr ? target->MatchName(text) : nullptr;
}

NamedObject* Clone(InterfaceWrapper* self) {
  NamedObject* target = NamedTarget(self);
  return target != nullptr ? target->Clone() : nullptr;
}

}  // namespace NamedObjectEntries

namespace NamedCollectionEntries {

std::int32_t AddInterface(InterfaceWrapper* self, InterfaceWrapper* item) {
  if (self->target == nullptr) return 0;
  NamedObject* copy = CloneOf(item);
  std::int32_t position = Add(self, copy);
  if (position == 0) delete copy;
  return position;
}

std::int32_t Add(InterfaceWrapper* self, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Add(item) : 0;
}

std::int32_t RemoveObject(InterfaceWrapper* self, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->RemoveObject(item) : 0;
}

std::int32_t RemoveByName(InterfaceWrapper* self, const char* name) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->RemoveByName(name) : 0;
}

std::int32_t RemoveAt(InterfaceWrapper* self, std::int32_t position) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->RemoveAt(position) : 0;
}

NamedObject* ItemByName(InterfaceWrapper* self, const char* name) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->ItemByName(name) : nullptr;
}

NamedObject* Item(InterfaceWrapper* self, std::int32_t position) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Item(position) : nullptr;
}

std::int32_t IndexOf(InterfaceWrapper* self, const char* name) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->IndexOf(name) : 0;
}

std::int32_t FirstFree(InterfaceWrapper* self) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->FirstFree() : 0;
}

std::int32_t Count(InterfaceWrapper* self) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Count() : 0;
}

// The exchange forms test the position before cloning: a refused exchange
// answers null just like an exchange into an empty position, so the clone's
// fate could not be told afterwards.
NamedObject* ExchangeByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr) return nullptr;
  return ExchangeInterface(self, target->IndexOf(name), item);
}

NamedObject* ExchangeByName(InterfaceWrapper* self, const char* name, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->ExchangeByName(name, item) : nullptr;
}

NamedObject* ExchangeInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr || position < 1 || position > target->Count()) return nullptr;
  return target->Exchange(position, CloneOf(item));
}

NamedObject* Exchange(InterfaceWrapper* self, std::int32_t position, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Exchange(position, item) : nullptr;
}

std::int32_t PutByNameInterface(InterfaceWrapper* self, const char* name, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr) return 0;
  return PutInterface(self, target->IndexOf(name), item);
}

std::int32_t PutByName(InterfaceWrapper* self, const char* name, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->PutByName(name, item) : 0;
}

std::int32_t PutInterface(InterfaceWrapper* self, std::int32_t position, InterfaceWrapper* item) {
  NamedCollection* target = CollectionTarget(self);
  if (target == nullptr || position < 1 || position > target->Count()) return 0;
  NamedObject* copy = CloneOf(item);
  std::int32_t result = target->Put(position, copy);
  if (result == 0) delete copy;
  return result;
}

std::int32_t Put(InterfaceWrapper* self, std::int32_t position, NamedObject* item) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Put(position, item) : 0;
}

std::int32_t Compact(InterfaceWrapper* self) {
  NamedCollection* target = CollectionTarget(self);
  return target != nullptr ? target->Compact() : 0;
}

void SwapByName(InterfaceWrapper* self, const char* nameA, const char* nameB) {
  if (NamedCollection* target = CollectionTarget(self)) target->SwapByName(nameA, nameB);
}

void Swap(InterfaceWrapper* self, std::int32_t positionA, std::int32_t positionB) {
  if (NamedCollection* target = CollectionTarget(self)) target->Swap(positionA, positionB);
}

void Sort(InterfaceWrapper* self, Comparer* comparer, std::int32_t descending) {
  if (NamedCollection* target = CollectionTarget(self)) target->Sort(comparer, descending);
}

}  // namespace NamedCollectionEntries

namespace ComparerEntries {

std::int32_t IsGreaterOrEqual(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->IsGreaterOrEqual(a, b) : 0;
}

std::int32_t IsLessOrEqual(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->IsLessOrEqual(a, b) : 0;
}

std::int32_t IsLess(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->IsLess(a, b) : 0;
}

std::int32_t IsGreater(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->IsGreater(a, b) : 0;
}

RefObject* Larger(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->Larger(a, b) : nullptr;
}

RefObject* Smaller(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->Smaller(a, b) : nullptr;
}

std::int32_t Accepts(InterfaceWrapper* self, RefObject* a) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->Accepts(a) : 0;
}

std::int32_t IsEqual(InterfaceWrapper* self, RefObject* a, RefObject* b) {
  Comparer* target = ComparerTarget(self);
  return target != nullptr ? target->IsEqual(a, b) : 0;
}

}  // namespace ComparerEntries
