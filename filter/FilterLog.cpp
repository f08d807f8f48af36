#include "filter/FilterLog.h"

#include <cstdio>
#include <ctime>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "platform/LocalTime.h"

namespace {

constexpr std::size_t kMessageSize = 4096;
constexpr std::size_t kStampPartSize = 256;

// The log file named by the configuration; the empty text when there is none.
const char* LogPath(ConfigSection* config) {
  ConfigValue* value = config->SectionByName("MAIN")->ValueByName("Log");
  if (value->IsAbsent()) return "";
  return value->AsText();
}

}  // namespace

void FilterLog::WriteLogArgs(const char* format, std::va_list args) {
  if (config == nullptr) return;
  const char* logPath = LogPath(config);
  if (logPath[0] == '\0') return;

  lock.Enter();
  char time[kStampPartSize] = "";
  char date[kStampPartSize] = "";
  std::tm now;
  if (CurrentLocalTime(&now)) {
    FormatShortTime(now, time, sizeof time);
    FormatShortDate(now, date, sizeof date);
  }
  char message[kMessageSize];
  std::vsnprintf(message, sizeof message, format, args);

  std::FILE* file = std::fopen(logPath, "a");
  if (file != nullptr) {
    std::fprintf(file, "%s, %s:  %s\n", time, date, message);
    std::fclose(file);
  }
  lock.Leave();
}
