/*
 * Wraps one handle from the platform registry calls. The constructor opens the key, or creates it
 * when create is non-zero, and sets the writable flag only in that case. Reads get a value's size
 * with ValueSize before fetching it into a buffer. Close and the destructor release the handle
 * once and reset it to registryNoKey, which every method checks first.
 */
#include "objects/RegistryKey.h"

#include <cstdint>
#include <cstring>

RegistryKey::RegistryKey(std::int32_t create, HKEY root, const char* path) noexcept
    : handle(RegistryOpenKey(root, path, create != 0)), flags(0) {
  // A create that failed leaves flags 0, so WriteString still refuses the key.
  if (create != 0 && handle != registryNoKey) flags = writable;
}

RegistryKey::RegistryKey(HKEY root, const char* path) noexcept : RegistryKey(0, root, path) {}

// A forgotten Close would otherwise leak a descriptor in a long-running web server.
RegistryKey::~RegistryKey() { Close(); }

std::int32_t RegistryKey::IsOpen() const noexcept { return handle != registryNoKey ? 1 : 0; }

void RegistryKey::Close() noexcept {
  if (handle == registryNoKey) return;
  RegistryCloseKey(handle);
  handle = registryNoKey;
}

std::int32_t RegistryKey::WriteString(const char* name, const char* text) noexcept {
  if (handle == registryNoKey || (flags & writable) == 0) return 0;
  const char* value = text != nullptr ? text : "";
  return RegistryWriteValue(handle, name, value, std::strlen(value)) ? 1 : 0;
}

std::uint32_t RegistryKey::ValueSize(const char* name) noexcept {
  if (handle == registryNoKey) return 0;
  std::size_t size = RegistryValueSize(handle, name);
  // A size too large for the 32-bit result reports 0, as a missing value would, rather than a
  // truncated count.
  return size <= UINT32_MAX ? static_cast<std::uint32_t>(size) : 0;
}

std::uint32_t RegistryKey::ReadValue(const char* name, void* buffer, std::uint32_t size) noexcept {
  if (handle == registryNoKey) return 0;
  return static_cast<std::uint32_t>(
      RegistryReadValue(handle, name, static_cast<char*>(buffer), size));
}

char* RegistryKey::ReadString(const char* name) noexcept {
  std::uint32_t size = ValueSize(name);
  if (size == 0) return nullptr;
  char* text = static_cast<char*>(AllocateBytes(size));
  if (text == nullptr) return nullptr;
  if (ReadValue(name, text, size) == 0) {
    FreeBytes(text);
    return nullptr;
  }
  return text;
}
