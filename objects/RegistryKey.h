#pragma once
// One open key of the registry (see platform/Registry.h for the store) with reads
// and writes of its text values. Used by one thread; not copyable.
//
//   RegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Velkora");
//   char* path = key.IsOpen() ? key.ReadString("Configuration File") : nullptr;
//   key.Close();
//   ... FreeBytes(path);

#include <cstdint>

#include "objects/Allocation.h"
#include "platform/Registry.h"

class RegistryKey {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr std::uint16_t writable = 2;

  // create != 0: opens the key at path below root with write access, making it
  // when it is missing. create == 0: opens an existing key for reading only.
  // When that fails the key is not open.
  RegistryKey(std::int32_t create, HKEY root, const char* path) noexcept;
  // Opens an existing key for reading only.
  RegistryKey(HKEY root, const char* path) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Closes the key if it is still open.
  ~RegistryKey();

  // 1 when the key is open.
  std::int32_t IsOpen() const noexcept;
  // Closes the key once; later calls do nothing.
  void Close() noexcept;

  // Stores text (null stores empty text) as the value name, replacing it as a
  // whole. 1 on success; 0 when the key is not open or not writable, the name is
  // refused ("", ".", "..", one holding "/") or the store fails.
  std::int32_t WriteString(const char* name, const char* text) noexcept;
  // Bytes of the value including the NUL a text carries; 0 when the key is not
  // open or the value is missing or unreadable.
  std::uint32_t ValueSize(const char* name) noexcept;
  // Reads the value and its NUL into buffer (room for size bytes); the number of
  // bytes stored, or 0 when the key is not open, the value cannot be read or it
  // does not fit.
  std::uint32_t ReadValue(const char* name, void* buffer, std::uint32_t size) noexcept;
  // A new buffer of exactly ValueSize(name) bytes holding the value's text and NUL,
  // which the caller frees with FreeBytes; null when the key is not open, the value
  // is missing or unreadable, or the buffer cannot be allocated.
  char* ReadString(const char* name) noexcept;

  RegistryHandle handle;
  std::uint16_t flags;
};
