#include "platform/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadFileTime(const char* path, FileTime* stamp) noexcept {
  if (path == nullptr || stamp == nullptr) return false;
  // Opened rather than only looked up: a file that cannot be read must not count
  // as changed. O_NONBLOCK keeps a FIFO from holding the caller.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  close(fd);
  if (!ok) return false;
  stamp->seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp->nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return true;
}
