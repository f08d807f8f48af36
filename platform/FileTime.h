#pragma once
// A file's last-write stamp with the file system's full (nanosecond) resolution.

#include <cstdint>

struct FileTime {
  std::int64_t seconds = 0;      // since the epoch
  std::int64_t nanoseconds = 0;  // 0 to 999999999

  bool operator==(const FileTime& other) const noexcept {
    return seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
  bool operator!=(const FileTime& other) const noexcept { return !(*this == other); }
  bool operator<(const FileTime& other) const noexcept {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
};

// Sets *stamp to the last-write time of the file at path and returns true. Returns
// false and leaves *stamp as it was when the file cannot be opened for reading
// (missing, no permission); a special file is never waited for.
bool ReadFileTime(const char* path, FileTime* stamp) noexcept;
// The same by a look at the path alone, without opening the file: cheaper, but it
// also answers for a file that cannot be read.
bool LookUpFileTime(const char* path, FileTime* stamp) noexcept;

// Milliseconds during which a write to a file stamped `stamp` may still leave that
// same stamp, because file systems take it from a clock that ticks only every few
// milliseconds; 0 when every later write gives a different stamp. A stamp more
// than a tick in the future is never given by a write, so it counts as 0 too.
// Assumes a tick of at most kFileStampTickMilliseconds; file systems with coarser
// stamps (FAT, some network file systems) can repeat a stamp for longer.
constexpr unsigned int kFileStampTickMilliseconds = 20;
unsigned int StampMayRepeatMilliseconds(const FileTime& stamp) noexcept;
