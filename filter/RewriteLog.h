#pragma once
// The log operation handed to the rewrite: one diagnostic line per call.

#include <cstdarg>

class RewriteLog {
 public:
  // Formats in the manner of printf and passes the line to WriteLogArgs.
  void WriteLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // format and args describe one line, without its line end.
  virtual void WriteLogArgs(const char* format, std::va_list args) = 0;

 protected:
  ~RewriteLog() = default;
};
