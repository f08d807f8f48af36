#include "filter/UrlFilter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "config/ConfigFile.h"
#include "config/ConfigValue.h"
#include "filter/RewriteRequest.h"
#include "filter/ServerRequest.h"
#include "objects/RegistryKey.h"
#include "platform/LocalTime.h"
#include "platform/Sleep.h"

namespace {

const char kRegistryPath[] = "Software\\Quillan soft\\Velkora";
const char kRegistryValue[] = "Configuration File";
const char kFilterDescription[] = "Velkora Filter";

constexpr unsigned int kPollMilliseconds = 100;
constexpr std::size_t kMessageSize = 4096;
constexpr std::size_t kStampPartSize = 256;

constexpr DWORD kOrderBits = SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_LOW;
constexpr DWORD kFilterFlags =
    SF_NOTIFY_ORDER_MEDIUM | SF_NOTIFY_PREPROC_HEADERS | SF_NOTIFY_NONSECURE_PORT | SF_NOTIFY_SECURE_PORT;

// Open mode the filter gives its configuration; the store keeps it without use.
constexpr int kFilterOpenMode = 0;

// The log file named by the configuration; the empty text when there is none.
const char* LogPath(ConfigSection* config) {
  ConfigValue* value = config->SectionByName("MAIN")->ValueByName("Log");
  if (value->IsAbsent()) return "";
  return value->AsText();
}

}  // namespace

UrlFilter::UrlFilter() noexcept : config(nullptr), loaded(0), reloading(0), readers(0) {
  configPath[0] = '\0';
  gateLock.Enter();
  LoadConfiguration();
  lastWriteTime = ConfigFileTime();
  gateLock.Leave();
}

UrlFilter::~UrlFilter() {
  delete config;
  config = nullptr;
}

BOOL UrlFilter::GetFilterVersion(HTTP_FILTER_VERSION* version) {
  if (!FilterSupport::GetFilterVersion(version)) return FALSE;
  version->dwFlags = (version->dwFlags & ~kOrderBits) | kFilterFlags;
  std::snprintf(version->lpszFilterDesc, sizeof version->lpszFilterDesc, "%s", kFilterDescription);
  return TRUE;
}

DWORD UrlFilter::OnPreprocHeaders(FilterContext* context, HTTP_FILTER_PREPROC_HEADERS* headers) {
  if (context == nullptr || headers == nullptr) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  BeginRead();
  ServerRequest request(*context, *headers);
  DWORD status = RewriteRequest(request, Configuration(), *this);
  EndRead();
  return status;
}

std::int32_t UrlFilter::BeginRead() {
  ReloadIfChanged();
  for (;;) {
    gateLock.Enter();
    if (reloading.load() == 0) {
      std::int32_t count = ++readers;
      gateLock.Leave();
      return count;
    }
    gateLock.Leave();
    SleepMilliseconds(kPollMilliseconds);
  }
}

std::int32_t UrlFilter::EndRead() {
  gateLock.Enter();
  std::int32_t count = readers.load();
  if (count > 0) readers.store(--count);
  gateLock.Leave();
  return count;
}

bool UrlFilter::ReloadIfChanged() {
  FileTime stamp = ConfigFileTime();
  if (reloading.load() != 0) return false;
  if (loaded.load() != 0) {
    gateLock.Enter();
    bool unchanged = stamp == lastWriteTime;
    gateLock.Leave();
    if (unchanged) return false;
  }

  gateLock.Enter();
  if (reloading.load() != 0) {
    gateLock.Leave();
    return false;
  }
  reloading.store(1);
  gateLock.Leave();

  // No reader counts itself while reloading is set; wait for those already inside.
  while (readers.load() != 0) SleepMilliseconds(kPollMilliseconds);

  delete config;
  config = nullptr;
  loaded.store(0);
  LoadConfiguration();
  FileTime fresh = ConfigFileTime();

  gateLock.Enter();
  lastWriteTime = fresh;
  reloading.store(0);
  gateLock.Leave();
  return true;
}

FileTime UrlFilter::ConfigFileTime() {
  char path[kPathSize];
  gateLock.Enter();
  std::memcpy(path, configPath, sizeof path);
  FileTime stamp = lastWriteTime;
  gateLock.Leave();
  // Leaves the stored stamp in place when the file cannot be opened.
  ReadFileTime(path, &stamp);
  return stamp;
}

void UrlFilter::LoadConfiguration() {
  RegistryKey key(HKEY_LOCAL_MACHINE, kRegistryPath);
  if (key.IsOpen() != 0) {
    char* path = key.ReadString(kRegistryValue);
    if (path != nullptr) {
      std::size_t length = std::strlen(path);
      // A longer path cannot be kept; loading whatever a cut path names would be wrong.
      if (length < kPathSize) {
        gateLock.Enter();
        std::memcpy(configPath, path, length + 1);
        gateLock.Leave();
        delete config;
        config = new (std::nothrow) ConfigFile(configPath, kFilterOpenMode);
        if (config != nullptr) loaded.store(config->Load());
      }
      FreeBytes(path);
    }
  }
  key.Close();
}

ConfigSection* UrlFilter::Configuration() const noexcept { return loaded.load() != 0 ? config : nullptr; }

void UrlFilter::WriteLogArgs(const char* format, std::va_list args) {
  if (config == nullptr) return;
  const char* logPath = LogPath(config);
  if (logPath[0] == '\0') return;

  logLock.Enter();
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
  logLock.Leave();
}
