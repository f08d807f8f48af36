// Outside objects bound to sections: made from the section's class by an
// outside factory, told about their section, and asked to store their state
// before the section is written.
#include "config/ConfigInterfaces.h"
#include "config/ConfigSection.h"

std::int32_t ConfigSection::StoreBoundObject() {
  if (boundObject == nullptr) return 0;
  InterfaceWrapper* bound = boundObject->Query(kIBoundObject);
  if (bound == nullptr) return 0;
  const IBoundObjectTable& entries = bound->Entries<IBoundObjectTable>();
  entries.AttachSection(bound, this);
  std::int32_t result = entries.OnSave(bound);
  bound->Release();
  return result;
}

std::int32_t ConfigSection::CreateBoundObjects(InterfaceWrapper* factory) {
  if (boundObject != nullptr || factory == nullptr) return 0;
  // Bottom-up: a parent's object finds its sub-sections' objects made.
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigSection* section = SectionAt(position);
    if (!section->IsAbsent()) section->CreateBoundObjects(factory);
  }
  return CreateBoundObject(factory);
}

std::int32_t ConfigSection::CreateBoundObject(InterfaceWrapper* factory) {
  if (boundObject != nullptr || factory == nullptr) return 0;
  const IObjectFactoryTable& entries = factory->Entries<IObjectFactoryTable>();
  RefObject* object = nullptr;
  switch (classKind) {
    case ClassKind::None: return 1;
    case ClassKind::Number: object = entries.CreateByNumber(factory, classNumber, 1); break;
    case ClassKind::Name: object = entries.CreateByName(factory, className, 1); break;
    default: return 0;
  }
  if (object == nullptr) return 1;
  // Bound before it is told: an object that asks its section for a number, or
  // tries to create an object for it again, finds itself already there.
  boundObject = object;
  InterfaceWrapper* bound = object->Query(kIBoundObject);
  if (bound != nullptr) {
    const IBoundObjectTable& boundEntries = bound->Entries<IBoundObjectTable>();
    boundEntries.AttachSection(bound, this);
    boundEntries.OnCreate(bound);
    bound->Release();
  }
  return 1;
}
