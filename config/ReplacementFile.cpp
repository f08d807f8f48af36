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

// Gives the file behind descriptor the owner, group and permission bits of
// the target; the owner first, as a change of owner clears set-id bits.
bool TakeOver(int descriptor, const struct stat& target) {
  return fchown(descriptor, target.st_uid, target.st_gid) == 0 && fchmod(descriptor, target.st_mode & 07777) == 0;
}

// Takes the room for size bytes at the start of the file before anything in
// it changes, so that a full disk or a size limit leaves the old text whole.
bool Reserve(int descriptor, off_t oldSize, std::size_t size) {
  if (size == 0) return true;
  int error = posix_fallocate(descriptor, 0, static_cast<off_t>(size));
  if (error == 0) return true;
  // Where the room cannot be taken ahead, the checked writes must do.
  if (error == EOPNOTSUPP || error == EINVAL) return true;
  // The C library's fallback may have added zeros beyond the old end.
  int restored = ftruncate(descriptor, oldSize);
  static_cast<void>(restored);
  return false;
}

bool WriteAll(int descriptor, const char* text, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(descriptor, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

ReplacementFile::ReplacementFile() noexcept
    : targetPath(nullptr), temporaryPath(nullptr), buffer(nullptr), bufferSize(0), inPlace(false) {}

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

  struct stat status;
  bool exists = stat(targetPath, &status) == 0;
  bool rewritable = exists && S_ISREG(status.st_mode);
  // The other names of the file must show the new text too.
  if (rewritable && status.st_nlink > 1) return OpenBuffer();
  int error = 0;
  int descriptor = CreateTemporary(&error);
  if (descriptor < 0) return rewritable && (error == EACCES || error == EPERM) ? OpenBuffer() : nullptr;
  if (exists && !TakeOver(descriptor, status)) {
    close(descriptor);
    Abandon();
    return rewritable ? OpenBuffer() : nullptr;
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    close(descriptor);
    Abandon();
  }
  return file;
}

int ReplacementFile::CreateTemporary(int* error) {
  *error = ENOMEM;
  std::size_t size = std::strlen(targetPath) + 48;
  char* path = static_cast<char*>(AllocateBytes(size));
  if (path == nullptr) return -1;
  int descriptor = -1;
  // The kernel applies the umask to 0666, which is the mode a new file gets.
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    std::snprintf(path, size, "%s.new-%ld-%u", targetPath, static_cast<long>(getpid()),
                  temporaryCounter.fetch_add(1));
    descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    *error = errno;
    if (descriptor < 0 && *error != EEXIST) break;
  }
  if (descriptor < 0) {
    FreeBytes(path);
    return -1;
  }
  temporaryPath = path;
  return descriptor;
}

std::FILE* ReplacementFile::OpenBuffer() {
  std::FILE* file = open_memstream(&buffer, &bufferSize);
  inPlace = file != nullptr;
  return file;
}

std::int32_t ReplacementFile::Commit() {
  if (targetPath == nullptr) return 0;
  std::int32_t result = inPlace ? RewriteInPlace() : Rename();
  Abandon();
  return result;
}

std::int32_t ReplacementFile::Rename() {
  if (temporaryPath == nullptr || rename(temporaryPath, targetPath) != 0) return 0;
  FreeBytes(temporaryPath);
  temporaryPath = nullptr;
  SyncDirectoryOf(targetPath);
  return 1;
}

std::int32_t ReplacementFile::RewriteInPlace() {
  if (buffer == nullptr) return 0;
  int descriptor = open(targetPath, O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  struct stat status;
  bool done = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              Reserve(descriptor, status.st_size, bufferSize) && WriteAll(descriptor, buffer, bufferSize) &&
              ftruncate(descriptor, static_cast<off_t>(bufferSize)) == 0 && fsync(descriptor) == 0;
  if (close(descriptor) != 0) done = false;
  return done ? 1 : 0;
}

void ReplacementFile::Abandon() {
  if (temporaryPath != nullptr) unlink(temporaryPath);
  FreeBytes(temporaryPath);
  temporaryPath = nullptr;
  std::free(buffer);
  buffer = nullptr;
  bufferSize = 0;
  inPlace = false;
}
