// The registry stand-in's name handling inside a scratch store: which value
// names are refused, that every opened key stays inside the store, and that a
// written value reads back whole under any spelling of its key path and name.
//
// Input: line 1 a key path, line 2 a value name, the rest the value's bytes.

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"

namespace {

bool ExpectedValueName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.size() <= NAME_MAX;
}

// The folder behind an open key; empty when the system cannot name it (a
// path longer than it shows).
std::string KeyFolder(RegistryHandle key) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", key);
  char target[PATH_MAX + 1];
  ssize_t length = readlink(link, target, PATH_MAX);
  return length > 0 && length < PATH_MAX ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string SwapCase(const std::string& text) {
  std::string swapped = text;
  for (char& c : swapped) {
    unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
  }
  return swapped;
}

// Whether a path names only components that can be made (no "." or "..", none
// longer than a file name).
bool PlainPath(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (component == "." || component == ".." || component.size() > NAME_MAX) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string store = [] {
    std::string folder = fuzz::Scratch::Get().File("registry");
    setenv("VELKORA_REGISTRY", folder.c_str(), 1);
    return folder;
  }();
  fuzz::Fields fields = fuzz::SplitLines(data, size, 3);
  const std::string& path = fields.text[0];
  const std::string& name = fields.text[1];
  // The value keeps its NUL bytes: a value is bytes, not a C string.
  std::size_t valueStart = 0;
  for (int lines = 0; lines < 2 && valueStart < size; ++valueStart) {
    if (data[valueStart] == '\n') ++lines;
  }
  const std::string value(reinterpret_cast<const char*>(data) + valueStart, size - valueStart);

  FUZZ_CHECK(IsRegistryValueName(name.c_str()) == ExpectedValueName(name), "IsRegistryValueName('%s')", name.c_str());
  FUZZ_CHECK(!IsRegistryValueName(nullptr), "IsRegistryValueName(null)");

  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, path.c_str(), true);
  FUZZ_CHECK((key != registryNoKey) == PlainPath(path), "RegistryOpenKey('%s') gave %d", path.c_str(), key);
  if (key != registryNoKey) {
    const std::string folder = KeyFolder(key);
    FUZZ_CHECK((folder.empty() && path.size() > 2048) || folder.compare(0, store.size() + 1, store + "/") == 0,
               "key '%s' opened '%s', outside the store", path.c_str(), folder.c_str());

    bool written = RegistryWriteValue(key, name.c_str(), value.data(), value.size());
    FUZZ_CHECK(written == ExpectedValueName(name), "RegistryWriteValue('%s') gave %d", name.c_str(), written);
    RegistryCloseKey(key);

    // The same key and value under the other letter case, without creating.
    RegistryHandle again = RegistryOpenKey(HKEY_LOCAL_MACHINE, SwapCase(path).c_str(), false);
    FUZZ_CHECK(again != registryNoKey && KeyFolder(again) == folder, "'%s' does not open the key made for '%s'",
               SwapCase(path).c_str(), path.c_str());
    if (written) {
      const std::string other = SwapCase(name);
      FUZZ_CHECK(RegistryValueSize(again, other.c_str()) == value.size() + 1, "RegistryValueSize('%s')", other.c_str());
      std::string buffer(value.size() + 1, '\xAA');
      FUZZ_CHECK(RegistryReadValue(again, other.c_str(), &buffer[0], buffer.size()) == value.size() + 1 &&
                     std::memcmp(buffer.data(), value.data(), value.size()) == 0 && buffer[value.size()] == '\0',
                 "value '%s' does not read back", name.c_str());
      if (!value.empty()) {
        FUZZ_CHECK(RegistryReadValue(again, other.c_str(), &buffer[0], value.size()) == 0,
                   "a value that does not fit was read");
      }
    }
    RegistryCloseKey(again);
  }
  fuzz::Scratch::Get().Empty();
  return 0;
}
