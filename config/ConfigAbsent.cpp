#include "config/ConfigAbsent.h"

#include <new>

#include "config/ConfigElement.h"
#include "config/ConfigSection.h"
#include "config/ConfigValue.h"

namespace {

// Built in static storage on first use and never destroyed: a static object's
// destructor may still hand them out after ordinary statics are gone. The
// global new is named because the classes' own operator new allocates.
template <typename T>
T* Placeholder() noexcept {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* const object = ::new (static_cast<void*>(storage)) T();
  return object;
}

}  // namespace

ConfigSection* AbsentSection() noexcept { return Placeholder<ConfigSection>(); }

ConfigValue* AbsentValue() noexcept { return Placeholder<ConfigValue>(); }

ConfigElement* AbsentElement() noexcept { return Placeholder<ConfigElement>(); }
