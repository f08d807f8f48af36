#pragma once
// A new version of a file. As a rule it is written beside the file under a
// temporary name and put in its place by one rename, so that the old file
// stays whole until the new one is complete and a reader sees either the old
// file or the new one.
//
// A rename cannot keep everything of an existing file, so the file is
// rewritten in place instead where the rename would lose something: where its
// folder refuses the temporary file (a user may write the file but not the
// folder), where the temporary file cannot be given the file's owner and
// group, and where the file has other hard links, which would keep the old
// text. Such a save keeps the file's owner, group, permissions and links but
// is not atomic: a reader may see the file half written while it runs, and a
// failing write to the disk can leave it damaged. The new text is made in
// memory first and room for it is taken before the first byte changes, so a
// text that cannot be made, a full disk or a size limit leave it whole.

#include <cstddef>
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

  // Opens what the new version is written into, for target (a symbolic link
  // is followed to the file it names): a temporary file in the target's
  // directory with the target's permission bits, owner and group, or with
  // 0666 less the umask when there is no target yet; or, to rewrite the
  // target in place, a buffer in memory. The caller writes, flushes and
  // closes the file; null on failure, also when the target exists but may not
  // be written to.
  std::FILE* Create(const char* target);
  // Puts the closed new version in the target's place. 1 on success; 0 after
  // removing the temporary file, the target left as it was unless a write in
  // place failed part way.
  std::int32_t Commit();
  // Removes the temporary file or drops the buffer.
  void Abandon();
  // Whether Create chose to rewrite the target in place.
  bool InPlace() const { return inPlace; }

 private:
  // The descriptor of a new temporary file beside the target, or -1 with
  // the reason in *error.
  int CreateTemporary(int* error);
  std::FILE* OpenBuffer();
  std::int32_t Rename();
  std::int32_t RewriteInPlace();

  char* targetPath;     // owned
  char* temporaryPath;  // owned; null when there is nothing to remove
  char* buffer;         // the in-place text; from the C library, freed with free
  std::size_t bufferSize;
  bool inPlace;
};
