#include "config/ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned> temporaryCounter{0};

// The path a write to target really replaces: a symbolic link's final file.
char* ResolvedTarget(const char* target) {
  struct stat status;
  if (lstat(target, &status) == 0 && S_ISLNK(status.st_mode)) {
    char* resolved = realpath(target, nullptr);
    if (resolved != nullptr) {
      char* copy = DuplicateText(resolved);
      std::free(resolved);
      return copy;
    }
  }
  return DuplicateText(target);
}

// Makes the target's directory entry durable; a failure here loses nothing
// that was not already at risk, so it is not reported.
void SyncDirectoryOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  char* directory = nullptr;
  if (slash == nullptr) {
    directory = DuplicateText(".");
  } else {
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    directory = static_cast<char*>(AllocateBytes(length + 1));
    if (directory != nullptr) {
      std::memcpy(directory, path, length);
      directory[length] = '\0';
    }
  }
  if (directory == nullptr) return;
  int descriptor = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
  FreeBytes(directory);
}

}  // namespace

ReplacementFile::ReplacementFile() noexcept : targetPath(nullptr), temporaryPath(nullptr) {}

ReplacementFile::~ReplacementFile() {
  Abandon();
  FreeBytes(targetPath);
}

std::FILE* ReplacementFile::Create(const char* target) {
  Abandon();
  FreeBytes(targetPath);
  targetPath = target != nullptr && target[0] != '\0' ? ResolvedTarget(target) : nullptr;
  if (targetPath == nullptr) return nullptr;
  // A file its owner made read-only is not replaced behind its back.
  if (access(targetPath, F_OK) == 0 && access(targetPath, W_OK) != 0) return nullptr;

  std::size_t size = std::strlen(targetPath) + 48;
  char* path = static_cast<char*>(AllocateBytes(size));
  if (path == nullptr) return nullptr;
  int descriptor = -1;
  // The kernel applies the umask to 0666, which is the mode a new file gets.
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    std::snprintf(path, size, "%s.new-%ld-%u", targetPath, static_cast<long>(getpid()),
                  temporaryCounter.fetch_add(1));
    descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    FreeBytes(path);
    return nullptr;
  }
  temporaryPath = path;

  struct stat status;
  if (stat(targetPath, &status) == 0 && fchmod(descriptor, status.st_mode & 07777) != 0) {
    close(descriptor);
    Abandon();
    return nullptr;
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    close(descriptor);
    Abandon();
  }
  return file;
}

std::int32_t ReplacementFile::Commit() {
  if (temporaryPath == nullptr || targetPath == nullptr) return 0;
  if (rename(temporaryPath, targetPath) != 0) {
    Abandon();
    return 0;
  }
  FreeBytes(temporaryPath);
  temporaryPath = nullptr;
  SyncDirectoryOf(targetPath);
  return 1;
}

void ReplacementFile::Abandon() {
  if (temporaryPath == nullptr) return;
  unlink(temporaryPath);
  FreeBytes(temporaryPath);
  temporaryPath = nullptr;
}
