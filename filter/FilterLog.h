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

class FilterLog final : public RewriteLog {
 public:
  // lock keeps the lines of requests apart; both it and config (null for none)
  // must outlive the log, which lives for one request.
  FilterLog(Lock& lock, ConfigSection* config) noexcept : lock(lock), config(config) {}

  void WriteLogArgs(const char* format, std::va_list args) override;

 private:
  Lock& lock;
  ConfigSection* config;
};
