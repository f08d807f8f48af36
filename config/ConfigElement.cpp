/*
 * Holds one configuration datum as a tagged union whose type field selects the live payload
 * member. Number types live inline, while String and Bytes own heap copies made through
 * DuplicateText and AllocateBytes and released with FreeBytes in FreePayload, which the destructor
 * and SetType run. Getters check the tag and answer a fixed zero-like value on a mismatch.
 * Converting setters keep the tag and translate their argument into it, so only SetType changes
 * the type. Replacements allocate the new payload before freeing the old one, so a failed
 * allocation leaves the element as it was.
 */
#include "config/ConfigElement.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "config/ConfigInterfaces.h"
#include "config/NumericText.h"

namespace {

// Shared empty text: the fallback for null input and the answer AsText gives any element that is
// not a String; it is never freed.
const char kEmptyText[] = "";

// Truncation toward zero that saturates instead of leaving the range (a plain
// cast of an out-of-range number is undefined).
template <typename Integer>
Integer Truncate(double value) {
  // NaN has no integer, so it becomes 0. The bounds are compared as doubles: for Int64 the maximum
  // rounds up to 2^63, so the >= test catches it before the cast. Example: 1e10 into int32 gives
  // 2147483647, and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
  if (value >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(value);
}

// Narrows a double to float, turning finite values beyond the float range into a signed infinity;
// NaN and infinities go through the plain cast.
float NearestFloat(double value) {
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// True for the empty text and for text made only of the six ASCII whitespace characters;
// SetFromText then leaves a number untouched.
bool HoldsNothingToConvert(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != '\v' && *text != '\f')
      return false;
  }
  return true;
}

// Null for null or zero-length input and on a failed allocation; callers set size only for a
// non-null result, so a zero size goes with no buffer.
std::uint8_t* CopyOfBytes(const std::uint8_t* bytes, std::uint32_t length) {
  if (bytes == nullptr || length == 0) return nullptr;
  std::uint8_t* copy = static_cast<std::uint8_t*>(AllocateBytes(length));
  if (copy != nullptr) std::memcpy(copy, bytes, length);
  return copy;
}

}  // namespace

ConfigElement::ConfigElement() noexcept : type(ConfigType::Empty), size(0), payload() {}

ConfigElement::ConfigElement(std::int32_t value) noexcept : type(ConfigType::Int), size(0), payload() {
  payload.intValue = value;
}

ConfigElement::ConfigElement(float value) noexcept : type(ConfigType::Float), size(0), payload() {
  payload.floatValue = value;
}

ConfigElement::ConfigElement(double value) noexcept : type(ConfigType::Double), size(0), payload() {
  payload.doubleValue = value;
}

ConfigElement::ConfigElement(std::int64_t value) noexcept : type(ConfigType::Int64), size(0), payload() {
  payload.int64Value = value;
}

ConfigElement::ConfigElement(const char* text) noexcept : type(ConfigType::String), size(0), payload() {
  payload.text = DuplicateText(text != nullptr ? text : kEmptyText);
}

ConfigElement::ConfigElement(const std::uint8_t* bytes, std::uint32_t length) noexcept
    : type(ConfigType::Bytes), size(0), payload() {
  payload.bytes = CopyOfBytes(bytes, length);
  // size stays 0 when no copy was made, for example when length is 0.
  if (payload.bytes != nullptr) size = length;
}

ConfigElement::ConfigElement(const ConfigElement& source) noexcept
    : NamedObject(source), type(source.type), size(0), payload(source.payload) {
  if (type == ConfigType::String) {
    payload.text = DuplicateText(source.AsText());
  } else if (type == ConfigType::Bytes) {
    payload.bytes = CopyOfBytes(source.payload.bytes, source.size);
    if (payload.bytes != nullptr) size = source.size;
  }
}

ConfigElement::~ConfigElement() { FreePayload(); }

void ConfigElement::FreePayload() {
  if (type == ConfigType::String) {
    FreeBytes(payload.text);
  } else if (type == ConfigType::Bytes) {
    FreeBytes(payload.bytes);
  }
  // Clearing the 64-bit member zeroes the number that a new numeric type will report, and size
  // goes to 0 along with the freed buffer.
  payload.int64Value = 0;
  size = 0;
}

InterfaceWrapper* ConfigElement::Query(InterfaceId id) {
  // Only kIConfigElement is answered here, by wrapping this element with kConfigElementTable;
  // every other id goes to NamedObject.
  if (id == kIConfigElement) return InterfaceWrapper::Make(this, kConfigElementTable);
  return NamedObject::Query(id);
}

NamedObject* ConfigElement::Clone() const {
  ConfigElement* copy = new (std::nothrow) ConfigElement(*this);
  if (copy == nullptr) return nullptr;
  // The copy constructor cannot report failure, so the clone is checked afterwards: the name must
  // have been copied if the source has one, a String needs its text, and a Bytes copy must match
  // the source size. A partial copy is deleted and null returned.
  bool whole = (GetName() == nullptr || copy->GetName() != nullptr) &&
               (type != ConfigType::String || copy->payload.text != nullptr) &&
               (type != ConfigType::Bytes || copy->size == size);
  if (!whole) {
    delete copy;
    return nullptr;
  }
  return copy;
}

std::int32_t ConfigElement::IsEmpty() const { return type == ConfigType::Empty ? 1 : 0; }

std::int32_t ConfigElement::AsInt() const { return type == ConfigType::Int ? payload.intValue : 0; }

float ConfigElement::AsFloat() const { return type == ConfigType::Float ? payload.floatValue : 0.0f; }

double ConfigElement::AsDouble() const { return type == ConfigType::Double ? payload.doubleValue : 0.0; }

const char* ConfigElement::AsText() const {
  // Guards the null text that a failed allocation can leave, so callers always get a string.
  return type == ConfigType::String && payload.text != nullptr ? payload.text : kEmptyText;
}

std::int64_t ConfigElement::AsInt64() const { return type == ConfigType::Int64 ? payload.int64Value : 0; }

std::uint8_t* ConfigElement::BytesData() const { return type == ConfigType::Bytes ? payload.bytes : nullptr; }

std::uint32_t ConfigElement::BytesSize() const { return type == ConfigType::Bytes ? size : 0; }

std::uint8_t* ConfigElement::ResizeBytes(std::uint32_t length) {
  if (type != ConfigType::Bytes) return nullptr;
  std::uint8_t* buffer = static_cast<std::uint8_t*>(AllocateBytes(length));
  if (buffer == nullptr) return nullptr;
  // kept is the smaller of the two sizes: shrinking 4 bytes to 2 copies 2, and growing 2 to 3
  // copies 2 and zeroes 1. A zero kept skips memcpy, so a null old buffer is never read.
  std::uint32_t kept = length < size ? length : size;
  if (kept > 0) std::memcpy(buffer, payload.bytes, kept);
  if (length > kept) std::memset(buffer + kept, 0, length - kept);
  // The old buffer is freed only after the new one exists, so a failed allocation leaves payload
  // and size as they were.
  FreeBytes(payload.bytes);
  payload.bytes = buffer;
  size = length;
  return buffer;
}

void ConfigElement::SetType(ConfigType newType) {
  FreePayload();
  type = newType;
  // A String never holds null; should even the empty text fail, AsText still
  // answers the shared empty text.
  if (type == ConfigType::String) payload.text = DuplicateText(kEmptyText);
}

const char* ConfigElement::SetText(const char* text) {
  if (type != ConfigType::String) return nullptr;
  // The copy is made before the old text is freed, so on failure the old text stays and null is
  // returned.
  char* copy = DuplicateText(text != nullptr ? text : kEmptyText);
  if (copy == nullptr) return nullptr;
  FreeBytes(payload.text);
  payload.text = copy;
  return copy;
}

// For String the number is formatted and stored through SetText; if that copy fails the old text
// stays, yet the argument is still returned. Empty and Bytes fall to the default and return 0.
std::int32_t ConfigElement::SetFromInt(std::int32_t value) {
  char text[32];
  switch (type) {
    case ConfigType::Int: payload.intValue = value; break;
    case ConfigType::Float: payload.floatValue = static_cast<float>(value); break;
    case ConfigType::Double: payload.doubleValue = value; break;
    case ConfigType::Int64: payload.int64Value = value; break;
    case ConfigType::String:
      FormatNumber(text, sizeof text, "%d", value);
      SetText(text);
      break;
    default: return 0;
  }
  return value;
}

float ConfigElement::SetFromFloat(float value) {
  char text[64];
  switch (type) {
    // Float to an integer type truncates toward zero and saturates: -2.7 gives -2.
    case ConfigType::Int: payload.intValue = Truncate<std::int32_t>(value); break;
    case ConfigType::Float: payload.floatValue = value; break;
    case ConfigType::Double: payload.doubleValue = value; break;
    case ConfigType::Int64: payload.int64Value = Truncate<std::int64_t>(value); break;
    case ConfigType::String:
      FormatNumber(text, sizeof text, "%g", static_cast<double>(value));
      SetText(text);
      break;
    default: return 0.0f;
  }
  return value;
}

double ConfigElement::SetFromDouble(double value) {
  char text[64];
  switch (type) {
    case ConfigType::Int: payload.intValue = Truncate<std::int32_t>(value); break;
    // NearestFloat gives infinity instead of an out-of-range cast; 1e10 fits and becomes 1e10f.
    case ConfigType::Float: payload.floatValue = NearestFloat(value); break;
    case ConfigType::Double: payload.doubleValue = value; break;
    case ConfigType::Int64: payload.int64Value = Truncate<std::int64_t>(value); break;
    case ConfigType::String:
      // %g keeps six significant digits, so 1e10 prints as 1e+10.
      FormatNumber(text, sizeof text, "%g", value);
      SetText(text);
      break;
    default: return 0.0;
  }
  return value;
}

std::int64_t ConfigElement::SetFromInt64(std::int64_t value) {
  char text[32];
  switch (type) {
    // Only the low 32 bits are kept, read as signed: 2^32+5 gives 5.
    case ConfigType::Int: payload.intValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); break;
    case ConfigType::Float: payload.floatValue = static_cast<float>(value); break;
    case ConfigType::Double: payload.doubleValue = static_cast<double>(value); break;
    case ConfigType::Int64: payload.int64Value = value; break;
    case ConfigType::String:
      FormatNumber(text, sizeof text, "%" PRId64, value);
      SetText(text);
      break;
    default: return 0;
  }
  return value;
}

const char* ConfigElement::SetFromText(const char* text) {
  if (text == nullptr) {
    // Null text counts as the number 0, so a String then holds "0".
    SetFromInt(0);
    return nullptr;
  }
  // Returns the caller's pointer, not the stored copy, or null when the copy failed.
  if (type == ConfigType::String) return SetText(text) != nullptr ? text : nullptr;
  if (type != ConfigType::Int && type != ConfigType::Float && type != ConfigType::Double &&
      type != ConfigType::Int64)
    return nullptr;
  // Blank or empty text leaves the number as it was and still counts as success.
  if (HoldsNothingToConvert(text)) return text;
  // Each parser writes into a zeroed local whose value replaces the payload; the default branch is
  // Int64, the only type left after the check above.
  switch (type) {
    case ConfigType::Int: {
      std::int32_t value = 0;
      ParseDecimal32(text, &value);
      payload.intValue = value;
      break;
    }
    case ConfigType::Float: {
      float value = 0.0f;
      ParseFloat(text, &value);
      payload.floatValue = value;
      break;
    }
    case ConfigType::Double: {
      double value = 0.0;
      ParseDouble(text, &value);
      payload.doubleValue = value;
      break;
    }
    default: {
      std::int64_t value = 0;
      ParseDecimal64(text, &value);
      payload.int64Value = value;
      break;
    }
  }
  return text;
}
