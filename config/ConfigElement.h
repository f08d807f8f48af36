#pragma once
// One typed datum of a configuration value. The element's name, when it has
// one, is its index (written in square brackets after the value name).
//
// Text and byte payloads belong to the element; the pointers handed out by
// AsText, BytesData, SetText and ResizeBytes stay valid until the payload is
// next changed or the element is destroyed.

#include <cstdint>

#include "objects/NamedObject.h"

// The numbers are also the value-line tokens of the text format; 1 to 4 are
// structure tokens there and no element type.
enum class ConfigType : std::int32_t {
  Empty = 0,
  Bytes = 5,
  Int = 6,
  Float = 7,
  String = 8,
  Double = 9,
  Int64 = 10,
};

class ConfigElement : public NamedObject {
 public:
  // Empty.
  ConfigElement() noexcept;
  explicit ConfigElement(std::int32_t value) noexcept;
  explicit ConfigElement(float value) noexcept;
  explicit ConfigElement(double value) noexcept;
  explicit ConfigElement(std::int64_t value) noexcept;
  // String; null gives the empty text.
  explicit ConfigElement(const char* text) noexcept;
  // Bytes; a copy of length bytes, no buffer when length is 0 or bytes is null.
  ConfigElement(const std::uint8_t* bytes, std::uint32_t length) noexcept;
  // Name, type and a deep copy of the payload.
  ConfigElement(const ConfigElement& source) noexcept;
  ConfigElement& operator=(const ConfigElement&) = delete;
  ~ConfigElement() override;

  // 260 (config/ConfigInterfaces.h), else as NamedObject.
  InterfaceWrapper* Query(InterfaceId id) override;
  // A deep copy the caller owns; null when any part of it cannot be allocated.
  NamedObject* Clone() const override;

  // Virtual operations in table order. Getters answer 0, 0.0, the empty text,
  // null or 0 for an element of another type.

  virtual std::int32_t IsEmpty() const;
  virtual std::int32_t AsInt() const;
  virtual float AsFloat() const;
  virtual double AsDouble() const;
  // Never null.
  virtual const char* AsText() const;
  virtual std::int64_t AsInt64() const;
  virtual std::uint8_t* BytesData() const;
  virtual std::uint32_t BytesSize() const;
  // Bytes only: a new buffer of length bytes keeping the leading bytes (the
  // added ones are zero). Null, nothing changed, for other types or no memory.
  virtual std::uint8_t* ResizeBytes(std::uint32_t length);
  // Drops the payload; the new one starts empty (zero, empty text, no buffer).
  virtual void SetType(ConfigType type);
  // String only: stores a copy of text (null: the empty text) and returns it;
  // null, and the old text kept, for other types or when no memory.
  virtual const char* SetText(const char* text);

  // Converting setters: they keep the type and convert the argument into it.
  // Each returns its argument, or zero (null for SetFromText) when the type is
  // not a number or String type; SetFromText(null) acts as SetFromInt(0) and
  // returns null.
  std::int32_t SetFromInt(std::int32_t value);
  float SetFromFloat(float value);
  double SetFromDouble(double value);
  std::int64_t SetFromInt64(std::int64_t value);
  const char* SetFromText(const char* text);

  ConfigType GetType() const { return type; }

 private:
  void FreePayload();

  ConfigType type;
  std::uint32_t size;  // bytes of a Bytes payload, else 0
  union {
    std::int32_t intValue;
    float floatValue;
    double doubleValue;
    std::int64_t int64Value;
    char* text;           // String; null only after a failed allocation
    std::uint8_t* bytes;  // Bytes; null when size is 0
  } payload;
};
