#pragma once
// Test helpers shared by the filter's tests: a scratch folder, files, and a log
// that records the rewrite's lines.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filter/LocalRequest.h"
#include "filter/RewriteLog.h"
#include "objects/RegistryKey.h"
#include "platform/HttpFilter.h"

// A fresh folder below the temporary folder, removed with its content.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/velkora-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path = buffer.data();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }

  // Names in the folder, without "." and "..".
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
      while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(folder);
    }
    return names;
  }

  std::string path;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Writes a new file beside path and renames it over path, as an atomic save does.
inline bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string fresh = path + ".new";
  WriteFile(fresh, text);
  return std::rename(fresh.c_str(), path.c_str()) == 0;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Keeps every line the rewrite logs.
class RecordingLog : public RewriteLog {
 public:
  void WriteLogArgs(const char* format, std::va_list args) override {
    char line[8192];
    std::vsnprintf(line, sizeof line, format, args);
    lines.push_back(line);
  }
  std::string Joined() const {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
  }
  std::vector<std::string> lines;
};

// Gives the file a last-write stamp of its own choosing, so that tests do not
// depend on the clock's granularity.
inline void SetStamp(const std::string& path, long seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Points the registry (the folder named by VELKORA_REGISTRY) at a configuration file.
inline bool SetRegisteredPath(const std::string& path) {
  RegistryKey key(1, HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Velkora");
  bool stored = key.WriteString("Configuration File", path.c_str()) != 0;
  key.Close();
  return stored;
}

// The web server's side of one SF_NOTIFY_PREPROC_HEADERS notification, answered
// from a LocalRequest.
struct FakeNotification {
  FakeNotification(const char* host, const char* port, const char* url) : request(host, port, url) {
    context.cb = sizeof context;
    context.Revision = HTTP_FILTER_REVISION;
    context.ServerContext = this;
    context.GetServerVariable = &GetServerVariable;
    headers.GetHeader = &GetHeader;
    headers.SetHeader = &SetHeader;
  }
  FakeNotification(const FakeNotification&) = delete;
  FakeNotification& operator=(const FakeNotification&) = delete;

  static FakeNotification& Of(HTTP_FILTER_CONTEXT* pfc) { return *static_cast<FakeNotification*>(pfc->ServerContext); }
  static BOOL GetServerVariable(HTTP_FILTER_CONTEXT* pfc, char* name, void* buffer, DWORD* size) {
    ++Of(pfc).calls;
    return Of(pfc).request.GetServerVariable(name, static_cast<char*>(buffer), size);
  }
  static BOOL GetHeader(HTTP_FILTER_CONTEXT* pfc, char* name, void* buffer, DWORD* size) {
    ++Of(pfc).calls;
    return Of(pfc).request.GetHeader(name, static_cast<char*>(buffer), size);
  }
  static BOOL SetHeader(HTTP_FILTER_CONTEXT* pfc, char* name, char* value) {
    ++Of(pfc).calls;
    return Of(pfc).request.SetHeader(name, value);
  }

  HTTP_FILTER_CONTEXT context{};
  HTTP_FILTER_PREPROC_HEADERS headers{};
  LocalRequest request;
  int calls = 0;
};
