#pragma once
// Stand-in for the system's rule that a file held open for writing is not read:
// there such a file cannot be opened with read sharing until its writer closes it.
// Wrapped around a read of the whole file by its path:
//
//   FileLease lease;
//   if (lease.Open(path, settleMilliseconds) == FileLease::Result::quiet) {
//     ... read the file at path ...
//     if (lease.Unchanged(path)) ... what was read is one whole version of it ...
//   }  // Close or destruction lets writers in again
//
// Open uses the first of two ways that works:
// - A read lease (fcntl F_SETLEASE), which the kernel refuses while any process
//   holds the file open for writing. While it is held, a program that opens the
//   file for writing waits inside open until Close, or until the kernel's
//   lease-break-time has passed (/proc/sys/fs/lease-break-time, 45 s by default);
//   Unchanged then reports whatever it wrote. A lease is taken only where the
//   caller owns the file or has CAP_LEASE, the file system supports leases (NFS
//   and other network file systems do not), fs.leases-enable is 1, and the
//   process leaves SIGURG unhandled (below).
// - Elsewhere a settling time: the file is quiet once its last change (its ctime,
//   which no program can set) is settleMilliseconds old; a ctime more than a
//   second in the future (the clock was set back) counts as settled too.
//
// Limits. The lease holds off a writer only while the writer holds the file open:
// one that writes in several open-write-close rounds (echo > f; echo >> f) can be
// read between rounds. The settling time trusts a writer not to pause longer than
// it in the middle of a write (after truncating, say); one that does is read half
// written; and while the file is written more often than the settling time, it is
// never quiet. Both look at this one file: a save that renames a new file over it
// is whole anyway: SinceOpen reports that what was read is the whole file from
// before it.
//
// The kernel tells a lease holder's process that a writer is waiting by a signal,
// SIGIO unless told otherwise, which ends a process that does not handle it. Open
// asks for SIGURG instead, ignored unless handled, and then for no signal at all.
//
// One object per thread; not copyable.

#include <cstdint>

#include "platform/FileTime.h"

class FileLease {
 public:
  enum class Result { quiet, busy, unavailable };

  FileLease() noexcept = default;
  FileLease(const FileLease&) = delete;
  FileLease& operator=(const FileLease&) = delete;
  ~FileLease();

  // Opens the file at path for reading. quiet: no program is writing it, and it
  // stays open (leased where possible) until Close. busy: a program holds it open
  // for writing, or it changed less than settleMilliseconds ago where no lease
  // could be taken; nothing stays open. unavailable: it cannot be opened for reading.
  Result Open(const char* path, unsigned int settleMilliseconds) noexcept;
  // The last-write time of the file that Open found quiet.
  FileTime Stamp() const noexcept;
  // What became of the file that Open found quiet. unchanged: path still names it
  // and it has not been written, truncated or touched. replaced: path no longer
  // names it (another file was renamed over it, or it was removed) and its length
  // and last-write time are what Open found, so what was read is one whole earlier
  // version. written: anything else, and always after Close.
  enum class Since { unchanged, replaced, written };
  Since SinceOpen(const char* path) const noexcept;
  // SinceOpen(path) == Since::unchanged.
  bool Unchanged(const char* path) const noexcept;
  // True while a lease is held.
  bool Leased() const noexcept;
  // Gives the lease back and closes the file; does nothing when none is open.
  void Close() noexcept;

 private:
  int fd = -1;
  bool leased = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileTime written;
  FileTime changed;
};

// Test hook: while refuse is true, Open takes no lease, as for a file the caller
// does not own, and waits for the settling time instead.
void RefuseFileLeases(bool refuse) noexcept;
