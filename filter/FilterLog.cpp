/*
 * Writes one time-stamped line per call to the file named by MAIN/Log. The shared lock is held
 * while the stamp is taken, the message is formatted and the file is appended.
 */
#include "filter/FilterLog.h"

#include <cstdio>
#include <ctime>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "platform/LocalTime.h"

namespace {

constexpr std::size_t kMessageSize = 4096;
constexpr std::size_t kStampPartSize = 256;

}  // namespace

const char* LogPathOf(ConfigSection* config) noexcept {
  if (config == nullptr) return "";
  ConfigValue* value = config->SectionByName("MAIN")->ValueByName("Log");
  if (value->IsAbsent()) return "";
  const char* path = value->AsText();
  return path != nullptr ? path : "";
}

void FilterLog::WriteLogArgs(const char* format, std::va_list args) {
  // An empty path turns logging off before the lock is taken. LogPathOf gives one when there is no
  // configuration or no Log value.
  if (logPath[0] == '\0') return;

  lock.Enter();
  char time[kStampPartSize] = "";
  char date[kStampPartSize] = "";
  std::tm now;
  // When the local time cannot be read, both parts of the stamp stay empty.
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
