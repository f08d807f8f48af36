#pragma once
// Stand-in for the platform registry, kept in the file system so that an
// administrator can read and set it by hand:
//
//   <store>/HKEY_LOCAL_MACHINE/Software/Quillan soft/Velkora/Configuration File
//
// <store> is the folder named by the environment variable VELKORA_REGISTRY, else
// /var/lib/velkora/registry, read at every open. A root key and every key below it
// is a folder; a value is a file that holds exactly the value's bytes, with no
// terminating NUL and no line end (set one by hand with printf, not echo).
//
// Key path components and value names compare ignoring case. When several entries
// match one name, the byte-wise smallest is used, so that every reader and writer
// agrees on the same one; a new key or value takes the case it was given.
//
// Every function is safe to call from many threads at once.

#include <cstddef>

enum class RegistryRoot { localMachine, currentUser, classesRoot, users, currentConfig };

// The root keys under the names the system's code uses.
using HKEY = RegistryRoot;
constexpr HKEY HKEY_CLASSES_ROOT = RegistryRoot::classesRoot;
constexpr HKEY HKEY_CURRENT_USER = RegistryRoot::currentUser;
constexpr HKEY HKEY_LOCAL_MACHINE = RegistryRoot::localMachine;
constexpr HKEY HKEY_USERS = RegistryRoot::users;
constexpr HKEY HKEY_CURRENT_CONFIG = RegistryRoot::currentConfig;

// An open key: a descriptor of the key's folder, or registryNoKey.
using RegistryHandle = int;
constexpr RegistryHandle registryNoKey = -1;

// Opens the key at path below root; components are separated by "\\" (or "/"),
// empty components are skipped, and a null or empty path is the root key itself.
// With create, missing keys (and the store's folder) are made. registryNoKey when
// the key is missing or cannot be made, or a component is "." or "..". The caller
// closes the key with RegistryCloseKey.
RegistryHandle RegistryOpenKey(HKEY root, const char* path, bool create) noexcept;
void RegistryCloseKey(RegistryHandle key) noexcept;

// Size of the value's bytes plus a terminating NUL; 0 when the value is missing,
// unreadable or the name is refused.
std::size_t RegistryValueSize(RegistryHandle key, const char* name) noexcept;

// Copies the value's bytes and a NUL into buffer (room for size bytes); returns the
// number of bytes stored, NUL included. 0 when the value is missing or unreadable,
// the name is refused, or the value does not fit.
std::size_t RegistryReadValue(RegistryHandle key, const char* name, char* buffer,
                              std::size_t size) noexcept;

// Replaces the value with length bytes of text, or creates it. Atomic: a reader sees
// the old bytes or the new, never a part. False when the key is gone, the name is
// refused, or the file system fails.
bool RegistryWriteValue(RegistryHandle key, const char* name, const char* text,
                        std::size_t length) noexcept;

// A value name is refused when it is null or empty, is "." or "..", or holds "/":
// any of them would leave the key's folder or name no file in it.
bool IsRegistryValueName(const char* name) noexcept;
