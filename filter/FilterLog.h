#pragma once
// The filter log: one line "<time>, <date>:  <message>" per call, appended to the
// file named by MAIN/Log of the configuration the request reads. Nothing is
// written without a configuration or with an empty Log, and the line is dropped
// when the file cannot be opened. Messages longer than the 4096-byte buffer are
// cut to fit.

#include <cstdarg>

#include "filter/RewriteLog.h"
#include "objects/Lock.h"

class ConfigSection;

// MAIN/Log of config (null for none); the empty text when there is none.
const char* LogPathOf(ConfigSection* config) noexcept;

class FilterLog final : public RewriteLog {
 public:
  // lock keeps the lines of requests apart; it and the path must outlive the log,
  // which lives for one request.
  FilterLog(Lock& lock, const char* logPath) noexcept : lock(lock), logPath(logPath != nullptr ? logPath : "") {}
  FilterLog(Lock& lock, ConfigSection* config) noexcept : FilterLog(lock, LogPathOf(config)) {}

  void WriteLogArgs(const char* format, std::va_list args) override;

 private:
  Lock& lock;
  const char* logPath;
};
