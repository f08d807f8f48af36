/*
 * Default behaviour for a configuration stream that a derived stream overrides where it has real
 * support. Every operation defined here returns 0 and does nothing, except BeginValue and
 * EndValue, which return 1. Each ByName reader writes a zero or null value into its output before
 * returning 0, so a stream without navigation still leaves the caller's variable defined.
 */
#include "config/ConfigStream.h"

ConfigStream::ConfigStream(const char* path) noexcept : NamedObject(path) {}

std::int32_t ConfigStream::IsOpen() const { return 0; }

std::int32_t ConfigStream::Capabilities() const { return 0; }

// The class text is dropped, so a stream that overrides only BeginSection still writes the
// section, just without its class.
std::int32_t ConfigStream::BeginSectionWithText(const char* name, const char*) { return BeginSection(name); }

// Same as the text form: the number is ignored and the plain section begins.
std::int32_t ConfigStream::BeginSectionWithNumber(const char* name, std::uint32_t) { return BeginSection(name); }

std::int32_t ConfigStream::BeginSection(const char*) { return 0; }

std::int32_t ConfigStream::EndSection() { return 0; }

std::int32_t ConfigStream::BeginBytes(const char*, const char*) { return 0; }

std::int32_t ConfigStream::EndBytes() { return 0; }

std::int32_t ConfigStream::WriteBytes(const std::uint8_t*, std::uint32_t) { return 0; }

// Answers 1, unlike the other defaults, so value brackets succeed on streams with no notion of
// them.
std::int32_t ConfigStream::BeginValue(const char*) { return 1; }

std::int32_t ConfigStream::EndValue(const char*) { return 1; }

std::int32_t ConfigStream::CountByteLines() { return 0; }

std::int32_t ConfigStream::ReadByteBlock(std::uint8_t*, std::uint32_t) { return 0; }

std::int32_t ConfigStream::ReadBytes(std::uint8_t*, std::uint32_t) { return 0; }

std::int32_t ConfigStream::HasError() const { return 0; }

std::int32_t ConfigStream::ReadBytesByName(const char*, std::uint8_t*, std::uint32_t, std::int32_t) { return 0; }

std::int32_t ConfigStream::ReadInt64ByName(const char*, std::int64_t* out, std::int32_t) {
  // A null output is allowed and skipped; otherwise the caller sees 0 even though nothing was
  // found.
  if (out != nullptr) *out = 0;
  return 0;
}

std::int32_t ConfigStream::ReadDoubleByName(const char*, double* out, std::int32_t) {
  if (out != nullptr) *out = 0.0;
  return 0;
}

std::int32_t ConfigStream::ReadStringByName(const char*, char** out, std::int32_t) {
  // Null rather than an empty copy, so after this default there is nothing for the caller to free
  // with FreeBytes.
  if (out != nullptr) *out = nullptr;
  return 0;
}

std::int32_t ConfigStream::ReadFloatByName(const char*, float* out, std::int32_t) {
  if (out != nullptr) *out = 0.0f;
  return 0;
}

std::int32_t ConfigStream::ReadIntByName(const char*, std::int32_t* out, std::int32_t) {
  if (out != nullptr) *out = 0;
  return 0;
}

std::int32_t ConfigStream::FindSection(const char*) { return 0; }

std::int32_t ConfigStream::NextSection() { return 0; }

std::int32_t ConfigStream::LeaveSection() { return 0; }

std::int32_t ConfigStream::RestartSection() { return 0; }

std::int32_t ConfigStream::FindItem(const char*, LineToken, std::int32_t) { return 0; }

std::int32_t ConfigStream::FindBytes(const char*) { return 0; }

std::int32_t ConfigStream::GoToPath(const char*) { return 0; }

void ConfigStream::Idle() {}
