/*
 * Keeps an ordered, owned list of ConfigElement items under one name and reads and writes them by
 * position, by name, by type or by payload. Positions run from 1 to Count(), and 0 means "none"
 * throughout. The Add and Set methods build elements with non-throwing new, check that any copied
 * payload came through, and hand each one to AddElement through Append, which deletes whatever
 * cannot be named or stored. Write sends every element to a ConfigStream between one BeginValue
 * and EndValue pair.
 */
#include "config/ConfigValue.h"

#include <cstring>
#include <new>

#include "config/ConfigAbsent.h"
#include "config/ConfigInterfaces.h"
#include "config/ConfigStream.h"

ConfigValue::ConfigValue() noexcept : ConfigNode(nullptr, true, true) {}

ConfigValue::ConfigValue(const char* name) noexcept : ConfigNode(name, true, false) {}

ConfigValue::ConfigValue(const ConfigValue& source) noexcept : ConfigNode(source) {}

// Only the ConfigValue interface is answered here; every other id goes to ConfigNode, so the base
// interfaces still resolve.
InterfaceWrapper* ConfigValue::Query(InterfaceId id) {
  if (id == kIConfigValue) return InterfaceWrapper::Make(this, kConfigValueTable);
  return ConfigNode::Query(id);
}

// CopiedWhole reports whether the node copy came through whole; a partial copy is deleted, so
// callers get either a full copy or null.
NamedObject* ConfigValue::Clone() const {
  ConfigValue* copy = new (std::nothrow) ConfigValue(*this);
  if (copy != nullptr && !copy->CopiedWhole(*this)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// A hole or a non-element item casts to null and is replaced by the absent element, so callers
// never test for null.
ConfigElement* ConfigValue::ElementAt(std::int32_t position) const {
  ConfigElement* element = dynamic_cast<ConfigElement*>(Item(position));
  return element != nullptr ? element : AbsentElement();
}

ConfigElement* ConfigValue::ElementByName(const char* name) const { return ElementAt(IndexOf(name)); }

// Unlike the public lookups this returns null when nothing matches, so each typed getter and
// setter below can pick its own fallback.
ConfigElement* ConfigValue::FirstOfType(ConfigType type) const {
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigElement* element = dynamic_cast<ConfigElement*>(Item(position));
    if (element != nullptr && element->GetType() == type) return element;
  }
  return nullptr;
}

// Same scan as FirstOfType, but it yields the position, which SetBytes needs for RemoveAt.
std::int32_t ConfigValue::FindElementOfType(ConfigType type) const {
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigElement* element = dynamic_cast<ConfigElement*>(Item(position));
    if (element != nullptr && element->GetType() == type) return position;
  }
  return 0;
}

namespace {

// The first non-empty element of value for which matches is true, else the
// absent element.
template <typename Match>
ConfigElement* FirstMatching(const ConfigValue& value, Match matches) {
  for (std::int32_t position = 1; position <= value.Count(); ++position) {
    ConfigElement* element = dynamic_cast<ConfigElement*>(value.Item(position));
    // An empty element is skipped even when its getter would equal the wanted value.
    if (element != nullptr && !element->IsEmpty() && matches(*element)) return element;
  }
  return AbsentElement();
}

}  // namespace

ConfigElement* ConfigValue::FindElementByInt64(std::int64_t value) const {
  // Every non-empty element is tried through its AsInt64 getter, whatever its stored type; the
  // same holds for the other FindElementBy methods.
  return FirstMatching(*this, [value](const ConfigElement& e) { return e.AsInt64() == value; });
}

ConfigElement* ConfigValue::FindElementByDouble(double value) const {
  // The comparison is exact, so a NaN argument never matches anything.
  return FirstMatching(*this, [value](const ConfigElement& e) { return e.AsDouble() == value; });
}

ConfigElement* ConfigValue::FindElementByFloat(float value) const {
  return FirstMatching(*this, [value](const ConfigElement& e) { return e.AsFloat() == value; });
}

ConfigElement* ConfigValue::FindElementByInt(std::int32_t value) const {
  return FirstMatching(*this, [value](const ConfigElement& e) { return e.AsInt() == value; });
}

ConfigElement* ConfigValue::FindElementByText(const char* text) const {
  // Null is searched as "", so it finds the first non-empty element whose text is empty.
  const char* wanted = text != nullptr ? text : "";
  return FirstMatching(*this, [wanted](const ConfigElement& e) { return std::strcmp(e.AsText(), wanted) == 0; });
}

std::int32_t ConfigValue::AsInt() const {
  // Only an Int element is read: a value holding Float 2.5 and then Int 7 gives 7 here and 2.5
  // from AsFloat.
  ConfigElement* element = FirstOfType(ConfigType::Int);
  return element != nullptr ? element->AsInt() : 0;
}

float ConfigValue::AsFloat() const {
  ConfigElement* element = FirstOfType(ConfigType::Float);
  return element != nullptr ? element->AsFloat() : 0.0f;
}

double ConfigValue::AsDouble() const {
  ConfigElement* element = FirstOfType(ConfigType::Double);
  return element != nullptr ? element->AsDouble() : 0.0;
}

const char* ConfigValue::AsText() const {
  ConfigElement* element = FirstOfType(ConfigType::String);
  // The fallback is a string literal, so the pointer stays valid for as long as the caller keeps
  // it.
  return element != nullptr ? element->AsText() : "";
}

std::int64_t ConfigValue::AsInt64() const {
  ConfigElement* element = FirstOfType(ConfigType::Int64);
  return element != nullptr ? element->AsInt64() : 0;
}

std::uint8_t* ConfigValue::BytesData() const {
  ConfigElement* element = FirstOfType(ConfigType::Bytes);
  return element != nullptr ? element->BytesData() : nullptr;
}

std::uint32_t ConfigValue::BytesSize() const {
  ConfigElement* element = FirstOfType(ConfigType::Bytes);
  return element != nullptr ? element->BytesSize() : 0;
}

std::uint8_t* ConfigValue::ResizeBytes(std::uint32_t length) {
  ConfigElement* element = FirstOfType(ConfigType::Bytes);
  // With no Bytes element nothing is created and null comes back.
  return element != nullptr ? element->ResizeBytes(length) : nullptr;
}

// Append owns element from here on. A null from a failed new is ignored, and an element that ends
// up not stored is deleted, because AddElement leaves it with the caller on failure.
ConfigValue* ConfigValue::Append(ConfigElement* element, const char* elementName) {
  if (element == nullptr) return this;
  element->SetName(elementName);
  // If a name was asked for but the element still has none after SetName, the naming failed; for
  // example, "port" with a failed SetName leaves GetName null and the element is dropped.
  bool named = elementName == nullptr || elementName[0] == '\0' || element->GetName() != nullptr;
  if (!named || AddElement(element) == 0) delete element;
  return this;
}

ConfigValue* ConfigValue::AddBytes(const char* elementName, const std::uint8_t* bytes, std::uint32_t length) {
  ConfigElement* element = new (std::nothrow) ConfigElement(bytes, length);
  // The constructor cannot report failure, so a size that differs from length while bytes is
  // non-null shows the copy was not made; with null bytes any size is accepted.
  if (element != nullptr && bytes != nullptr && element->BytesSize() != length) {
    delete element;  // the copy of the bytes could not be made
    return this;
  }
  return Append(element, elementName);
}

ConfigValue* ConfigValue::AddInt64(const char* elementName, std::int64_t value) {
  return Append(new (std::nothrow) ConfigElement(value), elementName);
}

ConfigValue* ConfigValue::AddText(const char* elementName, const char* text) {
  ConfigElement* element = new (std::nothrow) ConfigElement(text);
  // Comparing the stored text with the source shows whether the copy was made; a null text is
  // expected to be stored as "".
  if (element != nullptr && std::strcmp(element->AsText(), text != nullptr ? text : "") != 0) {
    delete element;  // the copy of the text could not be made
    return this;
  }
  return Append(element, elementName);
}

ConfigValue* ConfigValue::AddDouble(const char* elementName, double value) {
  return Append(new (std::nothrow) ConfigElement(value), elementName);
}

ConfigValue* ConfigValue::AddFloat(const char* elementName, float value) {
  return Append(new (std::nothrow) ConfigElement(value), elementName);
}

ConfigValue* ConfigValue::AddInt(const char* elementName, std::int32_t value) {
  return Append(new (std::nothrow) ConfigElement(value), elementName);
}

// Every Add and Set path stores through this one virtual call.
std::int32_t ConfigValue::AddElement(ConfigElement* element) { return Add(element); }

ConfigValue* ConfigValue::SetBytes(const std::uint8_t* bytes, std::uint32_t length) {
  // The new element is made first, so that a failure leaves the old bytes.
  ConfigElement* element = new (std::nothrow) ConfigElement(bytes, length);
  // With null bytes the size check is skipped, so the new element is accepted whatever its size.
  if (element == nullptr || (bytes != nullptr && element->BytesSize() != length)) {
    delete element;
    return this;
  }
  // The replacement is appended unnamed, so it can land at another position and does not keep the
  // old element's name.
  std::int32_t old = FindElementOfType(ConfigType::Bytes);
  if (old != 0) RemoveAt(old);
  if (AddElement(element) == 0) delete element;
  return this;
}

std::int32_t ConfigValue::Write(ConfigStream* stream) {
  // A null stream writes nothing and returns 0.
  if (stream == nullptr) return 0;
  const char* name = GetName();
  stream->BeginValue(name);
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigElement* element = dynamic_cast<ConfigElement*>(Item(position));
    if (element == nullptr) continue;
    const char* index = element->GetName();
    // Each element is written with the value's name plus its own name as the index; types not
    // listed are skipped without output.
    switch (element->GetType()) {
      case ConfigType::Bytes:
        stream->BeginBytes(name, index);
        stream->WriteBytes(element->BytesData(), element->BytesSize());
        stream->EndBytes();
        break;
      case ConfigType::Int: stream->WriteInt(name, element->AsInt(), index); break;
      case ConfigType::Float: stream->WriteFloat(name, element->AsFloat(), index); break;
      case ConfigType::String: stream->WriteString(name, element->AsText(), index); break;
      case ConfigType::Double: stream->WriteDouble(name, element->AsDouble(), index); break;
      case ConfigType::Int64: stream->WriteInt64(name, element->AsInt64(), index); break;
      default: break;
    }
  }
  stream->EndValue(name);
  // The count includes skipped positions, because it is Count() plus one however many elements
  // were actually written.
  return Count() + 1;
}

ConfigValue* ConfigValue::SetInt(std::int32_t value) {
  // An existing element is updated in place and keeps its position and name. SetInt(5) on a value
  // without Int elements appends one, and a second SetInt rewrites that same one.
  ConfigElement* element = FirstOfType(ConfigType::Int);
  if (element != nullptr) {
    element->SetFromInt(value);
    return this;
  }
  return Append(new (std::nothrow) ConfigElement(value), nullptr);
}

ConfigValue* ConfigValue::SetFloat(float value) {
  ConfigElement* element = FirstOfType(ConfigType::Float);
  if (element != nullptr) {
    element->SetFromFloat(value);
    return this;
  }
  return Append(new (std::nothrow) ConfigElement(value), nullptr);
}

ConfigValue* ConfigValue::SetDouble(double value) {
  ConfigElement* element = FirstOfType(ConfigType::Double);
  if (element != nullptr) {
    element->SetFromDouble(value);
    return this;
  }
  return Append(new (std::nothrow) ConfigElement(value), nullptr);
}

ConfigValue* ConfigValue::SetText(const char* text) {
  ConfigElement* element = FirstOfType(ConfigType::String);
  if (element != nullptr) {
    element->SetFromText(text);
    return this;
  }
  // Going through AddText keeps the check that the text was copied.
  return AddText(nullptr, text);
}

ConfigValue* ConfigValue::SetInt64(std::int64_t value) {
  ConfigElement* element = FirstOfType(ConfigType::Int64);
  if (element != nullptr) {
    element->SetFromInt64(value);
    return this;
  }
  return Append(new (std::nothrow) ConfigElement(value), nullptr);
}
