/*
 * Maps registry keys onto folders and values onto files below a store folder. RegistryOpenKey
 * opens the store, then the root's folder, then each path component in turn through OpenSubkey.
 * Each step closes the previous descriptor, so only the returned handle stays open. Every name
 * lookup goes through FindEntry, a case-insensitive directory scan that settles on the byte-wise
 * smallest match. Reads open the matched file and check it is regular. Writes fill a fresh
 * temporary file in the key's folder and rename it over the chosen name. The only state shared
 * between calls is the temporary-name counter; the store's path is read from the environment at
 * every open.
 */
#include "platform/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/TextCase.h"

namespace {

const char defaultStore[] = "/var/lib/velkora/registry";

using EntryName = char[NAME_MAX + 1];

enum class EntryKind { folder, file };

// A value outside the enumeration gives nullptr, which RegistryOpenKey turns into registryNoKey.
const char* RootFolderName(HKEY root) {
  switch (root) {
    case RegistryRoot::classesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::currentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::localMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::users: return "HKEY_USERS";
    case RegistryRoot::currentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return nullptr;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDotName(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// mkdir -p: the store's folder is given as a real path, so no case folding here.
bool MakeFolders(const char* path) {
  char partial[PATH_MAX];
  std::size_t length = std::strlen(path);
  if (length == 0 || length >= sizeof partial) return false;
  std::memcpy(partial, path, length + 1);
  // Starting at 1 keeps the leading '/' of an absolute path from yielding an empty name, and
  // running up to the terminating '\0' makes the full path itself. Example: "/a/b" makes "/a",
  // then "/a/b"; EEXIST lets folders that are already there pass.
  for (std::size_t i = 1; i <= length; ++i) {
    if (partial[i] != '/' && partial[i] != '\0') continue;
    char saved = partial[i];
    partial[i] = '\0';
    if (mkdir(partial, 0755) != 0 && errno != EEXIST) return false;
    partial[i] = saved;
  }
  return true;
}

int OpenStore(bool create) {
  const char* store = std::getenv("VELKORA_REGISTRY");
  if (store == nullptr || store[0] == '\0') store = defaultStore;
  int fd = open(store, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Folders are made only with create and only when the first open fails.
  if (fd < 0 && create && MakeFolders(store)) fd = open(store, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

bool HasKind(int dir, const struct dirent* entry, EntryKind kind) {
  unsigned char type = entry->d_type;
  // Some file systems report DT_UNKNOWN, and a link's own type says nothing of its target, so
  // fstatat (following links) decides; a link to a folder counts as a folder.
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat info;
    if (fstatat(dir, entry->d_name, &info, 0) != 0) return false;
    return kind == EntryKind::folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
  }
  return kind == EntryKind::folder ? type == DT_DIR : type == DT_REG;
}

// Finds the entry of dir named name ignoring case; of several, the byte-wise
// smallest, so that every process settles on the same one.
bool FindEntry(int dir, const char* name, EntryKind kind, EntryName found) {
  // A fresh descriptor of the same folder is handed to fdopendir, which owns it from then on, so
  // closedir leaves the caller's dir open.
  int scanFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return false;
  DIR* scan = fdopendir(scanFd);
  if (scan == nullptr) {
    close(scanFd);
    return false;
  }
  bool any = false;
  while (const struct dirent* entry = readdir(scan)) {
    if (IsDotName(entry->d_name) || CompareTextNoCase(entry->d_name, name) != 0) continue;
    // A candidate is kept only if it sorts below the current one, and its kind is checked only
    // after that, so entries that lose never need a stat. Example: for "configuration file" and
    // "Configuration File", 'C' (0x43) beats 'c' (0x63).
    if (any && std::strcmp(entry->d_name, found) >= 0) continue;
    if (!HasKind(dirfd(scan), entry, kind)) continue;
    std::snprintf(found, sizeof(EntryName), "%s", entry->d_name);
    any = true;
  }
  closedir(scan);
  return any;
}

// Returns a descriptor of the subkey's folder or registryNoKey. With create, a missing key is made
// under the given name, so it takes the caller's case. The next pass then finds and opens it, or
// another entry with the same name ignoring case that someone else made. ENOENT after a match
// means the entry vanished between scan and open, so the lookup is repeated.
int OpenSubkey(int dir, const char* name, bool create) {
  // A second pass covers a key made (or removed) by someone else meanwhile.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EntryName found;
    if (FindEntry(dir, name, EntryKind::folder, found)) {
      int fd = openat(dir, found, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0 || errno != ENOENT) return fd;
      continue;
    }
    if (!create) return registryNoKey;
    if (mkdirat(dir, name, 0755) != 0 && errno != EEXIST) return registryNoKey;
  }
  return registryNoKey;
}

// Opens the value's file for reading; -1 when it is missing or not a regular file.
int OpenValue(RegistryHandle key, const char* name, struct stat* info) {
  if (key < 0 || !IsRegistryValueName(name)) return -1;
  EntryName found;
  if (!FindEntry(key, name, EntryKind::file, found)) return -1;
  // O_NONBLOCK keeps a FIFO left there from blocking the open. fstat then checks the object
  // actually opened, which may differ from the one scanned.
  int fd = openat(key, found, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Partial writes advance the text and EINTR retries. A length of 0 writes nothing and succeeds,
// which is how an empty value is stored.
bool WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// A name no other writer, in this process or another, is using right now.
int CreateTemporary(int dir, mode_t mode, EntryName name) {
  // The counter is shared by all threads of the process and the pid separates processes. O_EXCL
  // makes a clash fail instead of reusing a name, and after 100 clashes the call gives up.
  static std::atomic<unsigned long> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, sizeof(EntryName), ".velkora-write-%ld-%lu", static_cast<long>(getpid()),
                  counter.fetch_add(1));
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

// Limiting the length to NAME_MAX lets a refused-free name be copied into an EntryName without
// truncation.
bool IsRegistryValueName(const char* name) noexcept {
  return name != nullptr && name[0] != '\0' && !IsDotName(name) && std::strchr(name, '/') == nullptr &&
         std::strlen(name) <= NAME_MAX;
}

// Example: "Software\\Quillan soft\\Velkora" opens the store, then HKEY_LOCAL_MACHINE, Software,
// Quillan soft and Velkora, each found ignoring case.
RegistryHandle RegistryOpenKey(HKEY root, const char* path, bool create) noexcept {
  const char* rootName = RootFolderName(root);
  if (rootName == nullptr) return registryNoKey;
  int store = OpenStore(create);
  if (store < 0) return registryNoKey;
  int key = OpenSubkey(store, rootName, create);
  close(store);
  const char* rest = path != nullptr ? path : "";
  while (key >= 0) {
    while (IsSeparator(*rest)) ++rest;
    if (*rest == '\0') break;
    std::size_t length = 0;
    while (rest[length] != '\0' && !IsSeparator(rest[length])) ++length;
    EntryName component;
    int next = registryNoKey;
    // A component longer than NAME_MAX, or "." or "..", leaves next at registryNoKey; the current
    // key is still closed and the walk ends.
    if (length < sizeof component) {
      std::memcpy(component, rest, length);
      component[length] = '\0';
      if (!IsDotName(component)) next = OpenSubkey(key, component, create);
    }
    close(key);
    key = next;
    rest += length;
  }
  return key;
}

void RegistryCloseKey(RegistryHandle key) noexcept {
  if (key >= 0) close(key);
}

std::size_t RegistryValueSize(RegistryHandle key, const char* name) noexcept {
  struct stat info;
  int fd = OpenValue(key, name, &info);
  if (fd < 0) return 0;
  close(fd);
  // The extra byte is the NUL, so a 3-byte file gives 4, the size RegistryReadValue needs.
  return static_cast<std::size_t>(info.st_size) + 1;
}

std::size_t RegistryReadValue(RegistryHandle key, const char* name, char* buffer,
                              std::size_t size) noexcept {
  if (buffer == nullptr || size == 0) return 0;
  struct stat info;
  int fd = OpenValue(key, name, &info);
  if (fd < 0) return 0;
  // Reads to the end rather than trusting the size, and one byte past the room
  // left for the NUL to tell a value that does not fit.
  std::size_t stored = 0;
  bool ok = true;
  for (;;) {
    char spare;
    // Once the room before the NUL is full, reads go into spare, and any byte landing there means
    // the value does not fit. Example: "abc" with size 3 reads "ab", then 'c' into spare, giving
    // 0; with size 4 it reads "abc", then 0 bytes, and returns 4.
    char* into = stored < size - 1 ? buffer + stored : &spare;
    std::size_t room = stored < size - 1 ? size - 1 - stored : 1;
    ssize_t got = read(fd, into, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || (got > 0 && into == &spare)) ok = false;
    if (got <= 0 || !ok) break;
    stored += static_cast<std::size_t>(got);
  }
  close(fd);
  if (!ok) return 0;
  buffer[stored] = '\0';
  return stored + 1;
}

bool RegistryWriteValue(RegistryHandle key, const char* name, const char* text,
                        std::size_t length) noexcept {
  // Null text is accepted only with length 0, which stores an empty value.
  if (key < 0 || !IsRegistryValueName(name) || (text == nullptr && length > 0)) return false;
  EntryName target;
  mode_t mode = 0644;
  bool keepMode = false;
  // An existing match, possibly cased differently, is replaced under its own name, so readers that
  // settle on the same smallest entry see the new bytes.
  if (FindEntry(key, name, EntryKind::file, target)) {
    // Keeps the permissions an administrator may have given the value by hand.
    struct stat info;
    keepMode = fstatat(key, target, &info, 0) == 0;
    if (keepMode) mode = info.st_mode & 07777;
  } else {
    std::snprintf(target, sizeof target, "%s", name);
  }
  EntryName temporary;
  // The temporary lives in the key's own folder so the rename stays within one file system.
  int fd = CreateTemporary(key, mode, temporary);
  if (fd < 0) return false;
  // The kept mode is set again with fchmod because the mode given to open is reduced by the umask.
  // fsync puts the bytes on disk before the name points to them.
  bool ok = WriteAll(fd, text, length) && (!keepMode || fchmod(fd, mode) == 0) && fsync(fd) == 0;
  // close is always run and its error also fails the write.
  ok = close(fd) == 0 && ok;
  // The rename is what makes the new bytes visible all at once.
  if (ok) ok = renameat(key, temporary, key, target) == 0;
  if (!ok) unlinkat(key, temporary, 0);
  return ok;
}
