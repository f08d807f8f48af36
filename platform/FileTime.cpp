#include "platform/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace {

void TakeStamp(const struct stat& info, FileTime* stamp) {
  stamp->seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp->nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
}

}  // namespace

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
  TakeStamp(info, stamp);
  return true;
}

bool LookUpFileTime(const char* path, FileTime* stamp) noexcept {
  if (path == nullptr || stamp == nullptr) return false;
  struct stat info;
  if (stat(path, &info) != 0) return false;
  TakeStamp(info, stamp);
  return true;
}

unsigned int StampMayRepeatMilliseconds(const FileTime& stamp) noexcept {
  constexpr std::int64_t kTick = static_cast<std::int64_t>(kFileStampTickMilliseconds) * 1000000;
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return kFileStampTickMilliseconds;
  // Seconds first, so that a stamp far from now cannot overflow the arithmetic.
  std::int64_t nowSeconds = static_cast<std::int64_t>(now.tv_sec);
  if (stamp.seconds < nowSeconds - 1 || stamp.seconds > nowSeconds + 1) return 0;
  std::int64_t seconds = nowSeconds - stamp.seconds;
  std::int64_t age = seconds * 1000000000 + (static_cast<std::int64_t>(now.tv_nsec) - stamp.nanoseconds);
  if (age >= kTick || age < -kTick) return 0;
  return static_cast<unsigned int>((kTick - age) / 1000000 + 1);
}
