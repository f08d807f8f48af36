#pragma once
// The filter object: it owns the configuration (found through the registry value
// "Configuration File" of HKEY_LOCAL_MACHINE\Software\Quillan soft\Velkora), loads
// it again when the file's stamp changes, routes every SF_NOTIFY_PREPROC_HEADERS
// notification to RewriteRequest, and writes the filter log named by MAIN/Log.
//
// Reader gate: a request reads the configuration only between BeginRead and
// EndRead. A reload waits until no request is reading, and new requests wait while
// it runs, so a tree is never replaced under a reader. Waiting polls in 100 ms steps
// so that gateLock is held for a few instructions only.

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "filter/RewriteLog.h"
#include "objects/Allocation.h"
#include "objects/Lock.h"
#include "platform/FileTime.h"
#include "platform/FilterSupport.h"

class ConfigSection;

class UrlFilter : public FilterSupport, public RewriteLog {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr std::size_t kPathSize = 260;

  // Registers the filter (FilterSupport) and performs the first load.
  UrlFilter() noexcept;
  // Destroys the configuration; unregisters the filter.
  ~UrlFilter() override;

  // The registration answer: pre-processing headers only, both ports, medium order,
  // description "Velkora Filter".
  BOOL GetFilterVersion(HTTP_FILTER_VERSION* version) override;
  // Runs the rewrite inside the reader gate; returns its status word.
  DWORD OnPreprocHeaders(FilterContext* context, HTTP_FILTER_PREPROC_HEADERS* headers) override;

  // Reloads first when the file changed or nothing is loaded, then counts the
  // caller as a reader; returns the new count. Every call wants one EndRead.
  std::int32_t BeginRead();
  // Gives one reader count back (never below 0); returns the count.
  std::int32_t EndRead();
  // Reloads when the stamp differs from the stored one (newer or older) or the last
  // load failed, unless another request is reloading. True when it reloaded.
  bool ReloadIfChanged();
  // The stamp of the file at configPath; the stored stamp when it cannot be opened,
  // so a file that disappears never counts as changed.
  FileTime ConfigFileTime();
  // Reads the path from the registry and loads it into a new configuration. A
  // missing key or value leaves everything as it was; a path that does not fit
  // configPath is refused and nothing is loaded.
  void LoadConfiguration();

  // The configuration a reader uses: null unless the last load succeeded. Valid
  // only between BeginRead and EndRead.
  ConfigSection* Configuration() const noexcept;

  // Appends one line "<time>, <date>:  <message>" to the file named by MAIN/Log;
  // nothing without a configuration or with an empty Log, and the line is dropped
  // when the file cannot be opened. Call it between BeginRead and EndRead. Messages
  // longer than the 4096-byte buffer are cut to fit.
  using RewriteLog::WriteLog;
  void WriteLogArgs(const char* format, std::va_list args) override;

  // Owned; null when no path was found or no object could be made. Changed only by
  // the reloading request while no reader is counted.
  ConfigSection* config;
  // Read outside gateLock by requests deciding whether to reload, hence atomic.
  std::atomic<std::int32_t> loaded;
  std::atomic<std::int32_t> reloading;
  // Changed under gateLock; the reloading request polls it.
  std::atomic<std::int32_t> readers;
  // Both guarded by gateLock, because requests read them while a reload changes them.
  FileTime lastWriteTime;
  char configPath[kPathSize];
  Lock gateLock;
  Lock logLock;
};
