#pragma once
// A named, ordered list of typed elements. The value owns its elements; what
// the lookups return stays the value's and lives until it is removed or the
// value is destroyed. Lookups that find nothing return the absent element
// (config/ConfigAbsent.h), never null.
//
// Typed reading never converts: AsInt looks only at Int elements, AsText only
// at String elements.

#include <cstdint>

#include "config/ConfigElement.h"
#include "config/ConfigNode.h"

class ConfigStream;

class ConfigValue : public ConfigNode {
 public:
  // Absent; only for the absent value.
  ConfigValue() noexcept;
  explicit ConfigValue(const char* name) noexcept;
  ConfigValue(const ConfigValue& source) noexcept;

  // 259, else as ConfigNode.
  InterfaceWrapper* Query(InterfaceId id) override;
  // Null when any part of the copy cannot be allocated.
  NamedObject* Clone() const override;

  // Virtual operations in table order, after those of ConfigNode.

  virtual ConfigElement* ElementAt(std::int32_t position) const;
  virtual ConfigElement* ElementByName(const char* name) const;
  // Position of the first element of that type, 0 when none.
  virtual std::int32_t FindElementOfType(ConfigType type) const;
  // First non-empty element whose getter of that type equals the argument
  // (exact equality; text compared case-sensitively).
  virtual ConfigElement* FindElementByInt64(std::int64_t value) const;
  virtual ConfigElement* FindElementByDouble(double value) const;
  virtual ConfigElement* FindElementByFloat(float value) const;
  virtual ConfigElement* FindElementByInt(std::int32_t value) const;
  virtual ConfigElement* FindElementByText(const char* text) const;
  // The payload of the first element of the type; 0, 0.0, "" or null if none.
  virtual std::int32_t AsInt() const;
  virtual float AsFloat() const;
  virtual double AsDouble() const;
  virtual const char* AsText() const;
  virtual std::int64_t AsInt64() const;
  virtual std::uint8_t* BytesData() const;
  virtual std::uint32_t BytesSize() const;
  virtual std::uint8_t* ResizeBytes(std::uint32_t length);
  // Append a new element named elementName (null: no name) and return this
  // value; an element that cannot be made or stored is dropped.
  virtual ConfigValue* AddBytes(const char* elementName, const std::uint8_t* bytes, std::uint32_t length);
  virtual ConfigValue* AddInt64(const char* elementName, std::int64_t value);
  virtual ConfigValue* AddText(const char* elementName, const char* text);
  virtual ConfigValue* AddDouble(const char* elementName, double value);
  virtual ConfigValue* AddFloat(const char* elementName, float value);
  virtual ConfigValue* AddInt(const char* elementName, std::int32_t value);
  // The value takes element (lowest hole, else the end); its position, or 0
  // when it cannot be stored (the element stays the caller's).
  virtual std::int32_t AddElement(ConfigElement* element);
  // Destroys the first Bytes element and appends an unnamed one holding a copy.
  virtual ConfigValue* SetBytes(const std::uint8_t* bytes, std::uint32_t length);
  // The value's lines; the count of positions plus one.
  virtual std::int32_t Write(ConfigStream* stream);

  // Store into the first element of the type, or append an unnamed one.
  ConfigValue* SetInt(std::int32_t value);
  ConfigValue* SetFloat(float value);
  ConfigValue* SetDouble(double value);
  ConfigValue* SetText(const char* text);
  ConfigValue* SetInt64(std::int64_t value);

 private:
  ConfigElement* FirstOfType(ConfigType type) const;
  ConfigValue* Append(ConfigElement* element, const char* elementName);
};
