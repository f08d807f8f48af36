// velkora-rewrite: tries the filter's rules on requests before they go live.
//
//   velkora-rewrite --config FILE [--trace] HOST PORT URL
//   velkora-rewrite --config FILE [--trace] < requests     (one "HOST PORT URL" a line)
//   velkora-rewrite --check FILE
//
// Prints the URL the web server would continue with, one line per request. Exit
// status: 0 rewritten, 1 passed unchanged, 2 usage error or a configuration that
// cannot be loaded. In the reading mode the status is 0 unless the configuration
// cannot be loaded.
//
// --check reads FILE as the filter's loader does and prints each line it skips
// and each rule or option that cannot work as written, "FILE:LINE: message",
// then "FILE: OK" or "FILE: n warnings". Exit status: 0 clean, 1 warnings,
// 2 usage error or a file that cannot be read.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "filter/LocalRequest.h"
#include "filter/RewriteLog.h"
#include "filter/RewriteRequest.h"
#include "filter/RuleIndex.h"
#include "host/cli/ConfigCheck.h"

namespace {

constexpr int kRewritten = 0;
constexpr int kUnchanged = 1;
constexpr int kFailed = 2;

const char kProgram[] = "velkora-rewrite";
const char kUsage[] =
    "usage: velkora-rewrite --config FILE [--trace] [HOST PORT URL]\n"
    "       velkora-rewrite --check FILE\n"
    "Without HOST PORT URL, requests are read from standard input, one \"HOST PORT URL\" a line.\n"
    "--check reports the lines of FILE that the filter skips and the rules and options that cannot\n"
    "work as written; exit status 0 clean, 1 warnings, 2 unreadable.\n";

// The filter's diagnostic lines, without the log file's time stamp.
class TraceLog : public RewriteLog {
 public:
  explicit TraceLog(bool enabled) : enabled(enabled) {}
  void WriteLogArgs(const char* format, std::va_list args) override {
    if (!enabled) return;
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
  }

 private:
  bool enabled;
};

struct Options {
  const char* configPath = nullptr;
  const char* checkPath = nullptr;
  bool trace = false;
  bool help = false;
  std::vector<const char*> request;
};

// An empty text when the arguments make sense, otherwise what is wrong with them.
std::string ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--config") == 0) {
      if (i + 1 >= argc) return "--config needs a file name";
      options.configPath = argv[++i];
    } else if (std::strncmp(argument, "--config=", 9) == 0) {
      options.configPath = argument + 9;
    } else if (std::strcmp(argument, "--check") == 0) {
      if (i + 1 >= argc) return "--check needs a file name";
      options.checkPath = argv[++i];
    } else if (std::strncmp(argument, "--check=", 8) == 0) {
      options.checkPath = argument + 8;
    } else if (std::strcmp(argument, "--trace") == 0) {
      options.trace = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      options.help = true;
    } else if (argument[0] == '-' && argument[1] != '\0') {
      return std::string("unknown option ") + argument;
    } else {
      options.request.push_back(argument);
    }
  }
  if (options.help) return "";
  if (options.checkPath != nullptr) {
    if (options.checkPath[0] == '\0') return "--check needs a file name";
    if (options.configPath != nullptr || options.trace || !options.request.empty()) {
      return "--check FILE takes no other arguments";
    }
    return "";
  }
  if (options.configPath == nullptr || options.configPath[0] == '\0') return "--config FILE is required";
  if (!options.request.empty() && options.request.size() != 3) {
    return "expected HOST PORT URL, got " + std::to_string(options.request.size()) + " argument(s)";
  }
  return "";
}

// Prints the URL the request continues with; true when the filter rewrote it.
bool RunOne(const RuleIndex& rules, RewriteLog& log, const char* host, const char* port, const char* url) {
  LocalRequest request(host, port, url);
  DWORD status = RewriteRequest(request, &rules, log);
  std::printf("%s\n", request.CurrentUrl());
  std::fflush(stdout);
  return status == SF_STATUS_REQ_HANDLED_NOTIFICATION;
}

// One result line for every request line; blank lines are skipped.
void RunLines(const RuleIndex& rules, RewriteLog& log) {
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (words.size() != 3) {
      std::fprintf(stderr, "%s: line %ld: expected HOST PORT URL\n", kProgram, number);
      std::printf("\n");
      std::fflush(stdout);
      continue;
    }
    RunOne(rules, log, words[0].c_str(), words[1].c_str(), words[2].c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem = ParseArguments(argc, argv, options);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kRewritten;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, problem.c_str(), kUsage);
    return kFailed;
  }
  if (options.checkPath != nullptr) return RunConfigCheck(kProgram, options.checkPath, stdout, stderr);

  // Loaded as the filter loads it.
  ConfigFile config(options.configPath, 0);
  RuleIndex rules;
  if (config.Load() == 0 || !rules.Build(&config)) {
    std::fprintf(stderr, "%s: cannot load the configuration file '%s'\n", kProgram, options.configPath);
    return kFailed;
  }
  TraceLog log(options.trace);
  if (options.request.empty()) {
    RunLines(rules, log);
    return kRewritten;
  }
  bool rewritten = RunOne(rules, log, options.request[0], options.request[1], options.request[2]);
  return rewritten ? kRewritten : kUnchanged;
}
