#pragma once
// A new version of a file, written beside it under a temporary name and put in
// its place by one rename, so that the old file stays whole until the new one
// is complete and a reader sees either the old file or the new one.

#include <cstdint>
#include <cstdio>

#include "objects/Allocation.h"

class ReplacementFile {
 public:
  VELKORA_ALLOCATED_CLASS

  ReplacementFile() noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  // Creates the temporary file in the target's directory (a symbolic link is
  // followed to the file it names) with the target's permission bits, or with
  // 0666 less the umask when there is no target yet, and opens it for
  // writing. The caller writes, flushes and closes the file; null on failure,
  // also when the target exists but may not be written to.
  std::FILE* Create(const char* target);
  // Renames the closed temporary file over the target. 1 on success; 0 after
  // removing the temporary file, the target left as it was.
  std::int32_t Commit();
  // Removes the temporary file.
  void Abandon();

 private:
  char* targetPath;     // owned
  char* temporaryPath;  // owned; null when there is nothing to remove
};
