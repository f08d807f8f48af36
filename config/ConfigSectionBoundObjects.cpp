// Creation of bound objects and their notification before a write. Not built
// yet: a bound object is kept, shared and released, but never called.
#include "config/ConfigSection.h"

std::int32_t ConfigSection::StoreBoundObject() { return 0; }

std::int32_t ConfigSection::CreateBoundObjects(InterfaceWrapper*) { return 0; }

std::int32_t ConfigSection::CreateBoundObject(InterfaceWrapper*) { return 0; }
