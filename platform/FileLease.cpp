#include "platform/FileLease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

std::atomic<bool> leasesRefused{false};

FileTime WrittenTime(const struct stat& info) {
  FileTime time;
  time.seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  time.nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return time;
}

FileTime ChangedTime(const struct stat& info) {
  FileTime time;
  time.seconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
  time.nanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
  return time;
}

// A signal that a handler of the process expects for something else must not be
// sent to it.
bool LeaseSignalIgnored() {
  struct sigaction current;
  if (sigaction(SIGURG, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return false;
  return current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN;
}

// False with *error set when no lease was taken; EAGAIN means a writer holds the file.
bool TakeReadLease(int fd, int* error) {
  if (leasesRefused.load() || !LeaseSignalIgnored()) {
    *error = EACCES;
    return false;
  }
  if (fcntl(fd, F_SETSIG, SIGURG) != 0 || fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    *error = errno;
    return false;
  }
  // Taking the lease made this process the one to signal; a waiting writer is
  // noticed by Unchanged instead.
  fcntl(fd, F_SETOWN, 0);
  return true;
}

bool Settled(const FileTime& changed, unsigned int settleMilliseconds) {
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  std::int64_t nowSeconds = static_cast<std::int64_t>(now.tv_sec);
  // Whole seconds first, so that a ctime far from now cannot overflow.
  if (changed.seconds < nowSeconds - 3600 || changed.seconds > nowSeconds + 3600) return true;
  std::int64_t age = (nowSeconds - changed.seconds) * 1000000000 +
                     (static_cast<std::int64_t>(now.tv_nsec) - changed.nanoseconds);
  if (age < -1000000000) return true;
  return age >= static_cast<std::int64_t>(settleMilliseconds) * 1000000;
}

}  // namespace

void RefuseFileLeases(bool refuse) noexcept { leasesRefused.store(refuse); }

FileLease::~FileLease() { Close(); }

FileLease::Result FileLease::Open(const char* path, unsigned int settleMilliseconds) noexcept {
  Close();
  if (path == nullptr) return Result::unavailable;
  // O_NONBLOCK keeps a FIFO from holding the caller.
  fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Result::unavailable;
  int error = 0;
  leased = TakeReadLease(fd, &error);
  if (!leased && error == EAGAIN) {
    Close();
    return Result::busy;
  }
  // Read after the lease, so that the stamp belongs to the text a reader will see.
  struct stat info;
  if (fstat(fd, &info) != 0) {
    Close();
    return Result::unavailable;
  }
  device = static_cast<std::uint64_t>(info.st_dev);
  inode = static_cast<std::uint64_t>(info.st_ino);
  size = static_cast<std::int64_t>(info.st_size);
  written = WrittenTime(info);
  changed = ChangedTime(info);
  if (!leased && !Settled(changed, settleMilliseconds)) {
    Close();
    return Result::busy;
  }
  return Result::quiet;
}

FileTime FileLease::Stamp() const noexcept { return written; }

FileLease::Since FileLease::SinceOpen(const char* path) const noexcept {
  if (fd < 0 || path == nullptr) return Since::written;
  struct stat info;
  if (fstat(fd, &info) != 0) return Since::written;
  if (static_cast<std::int64_t>(info.st_size) != size || WrittenTime(info) != written) return Since::written;
  struct stat named;
  if (stat(path, &named) != 0 || static_cast<std::uint64_t>(named.st_dev) != device ||
      static_cast<std::uint64_t>(named.st_ino) != inode) {
    // Losing its name changes a file's change time, so that is not asked here.
    return Since::replaced;
  }
  return ChangedTime(info) == changed ? Since::unchanged : Since::written;
}

bool FileLease::Unchanged(const char* path) const noexcept { return SinceOpen(path) == Since::unchanged; }

bool FileLease::Leased() const noexcept { return leased; }

void FileLease::Close() noexcept {
  if (fd < 0) return;
  // Given back at once, even if a forked child still shares the descriptor.
  if (leased) fcntl(fd, F_SETLEASE, F_UNLCK);
  close(fd);
  fd = -1;
  leased = false;
}
