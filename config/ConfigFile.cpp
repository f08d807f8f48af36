// Binding of a root section to its file: the whole file in, the whole tree out.
#include "config/ConfigFile.h"

#include <new>

#include "config/ConfigTextStream.h"
#include "config/ReplacementFile.h"

std::int32_t ConfigSection::Load() {
  if (fileBound != 1 || GetName() == nullptr) return 0;
  ConfigTextStream* stream = new (std::nothrow) ConfigTextStream(GetName(), 0);
  if (stream == nullptr) return 0;
  if (!stream->IsOpen()) {
    delete stream;
    return 0;
  }
  // Lines that do not fit the format were skipped; what was read is kept.
  Read(stream, -1);
  delete stream;
  return 1;
}

std::int32_t ConfigSection::Save() {
  if (fileBound != 1 || GetName() == nullptr) return 0;
  // The old file must survive any failure, and the filter, which reloads when
  // the file changes, must never see half of the new one; only a file that
  // must be rewritten in place gives up the second.
  ReplacementFile replacement;
  std::FILE* file = replacement.Create(GetName());
  if (file == nullptr) return 0;
  ConfigTextStream* stream = new (std::nothrow) ConfigTextStream(GetName(), file);
  if (stream == nullptr) {
    std::fclose(file);
    return 0;
  }
  std::int32_t whole = WriteContents(stream);
  std::int32_t written = stream->Finish();
  delete stream;
  if (!whole || !written) return 0;
  return replacement.Commit();
}
