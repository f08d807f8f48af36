// The sequential reader of the text stream. Not built yet: every operation
// answers as the abstract stream does (0, outputs zeroed).
#include "config/ConfigTextStream.h"

std::int32_t ConfigTextStream::ReadBytesByName(const char* name, std::uint8_t* buffer, std::uint32_t length,
                                               std::int32_t reserved) {
  return ConfigStream::ReadBytesByName(name, buffer, length, reserved);
}

std::int32_t ConfigTextStream::ReadInt64ByName(const char* name, std::int64_t* out, std::int32_t reserved) {
  return ConfigStream::ReadInt64ByName(name, out, reserved);
}

std::int32_t ConfigTextStream::ReadDoubleByName(const char* name, double* out, std::int32_t reserved) {
  return ConfigStream::ReadDoubleByName(name, out, reserved);
}

std::int32_t ConfigTextStream::ReadStringByName(const char* name, char** out, std::int32_t reserved) {
  return ConfigStream::ReadStringByName(name, out, reserved);
}

std::int32_t ConfigTextStream::ReadFloatByName(const char* name, float* out, std::int32_t reserved) {
  return ConfigStream::ReadFloatByName(name, out, reserved);
}

std::int32_t ConfigTextStream::ReadIntByName(const char* name, std::int32_t* out, std::int32_t reserved) {
  return ConfigStream::ReadIntByName(name, out, reserved);
}

std::int32_t ConfigTextStream::FindSection(const char* name) { return ConfigStream::FindSection(name); }

std::int32_t ConfigTextStream::NextSection() { return ConfigStream::NextSection(); }

std::int32_t ConfigTextStream::LeaveSection() { return ConfigStream::LeaveSection(); }

std::int32_t ConfigTextStream::RestartSection() { return ConfigStream::RestartSection(); }

std::int32_t ConfigTextStream::FindItem(const char* name, LineToken token, std::int32_t reserved) {
  return ConfigStream::FindItem(name, token, reserved);
}

std::int32_t ConfigTextStream::FindBytes(const char* name) { return ConfigStream::FindBytes(name); }

std::int32_t ConfigTextStream::GoToPath(const char* path) { return ConfigStream::GoToPath(path); }
