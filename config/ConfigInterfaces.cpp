/*
 * Forwards an interface query to an object, answering null for a null object.
 */
#include "config/ConfigInterfaces.h"

InterfaceWrapper* QueryConfigObject(RefObject* object, InterfaceId id) {
  return object != nullptr ? object->Query(id) : nullptr;
}
