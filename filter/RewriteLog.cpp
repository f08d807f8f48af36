/*
 * Packs WriteLog's variable arguments into a va_list for WriteLogArgs.
 */
#include "filter/RewriteLog.h"

void RewriteLog::WriteLog(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  WriteLogArgs(format, args);
  va_end(args);
}
