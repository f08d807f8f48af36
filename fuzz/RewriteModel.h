#pragma once
// The rewrite as the configuration reference describes it, written apart from
// the filter's code: the rules are read from the loaded tree with its public
// lookups, and the new URL is built with std::string.

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/ConfigSection.h"
#include "filter/LocalRequest.h"
#include "filter/RewriteLog.h"
#include "filter/RewriteRequest.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

struct Rule {
  std::string name;
  int scheme;
  int policy;
  std::string variable;
  std::string script;
};

struct Rules {
  bool usable = false;  // MAIN and COMPURLS exist and the filter is not disabled
  int defaultPolicy = 0;
  std::vector<Rule> rules;
};

inline std::string TextOr(const char* text) { return text != nullptr ? text : ""; }

inline Rules ReadRules(const ConfigSection& config) {
  Rules model;
  const ConfigSection* main = config.SectionByName("MAIN");
  const ConfigSection* compurls = config.SectionByName("COMPURLS");
  if (main->IsAbsent() || compurls->IsAbsent() || main->ValueByName("Disable")->AsInt() == 1) return model;
  model.usable = true;
  model.defaultPolicy = main->ValueByName("MatchURLExactly")->AsInt();
  for (std::int32_t position = 1; position <= compurls->Count(); ++position) {
    const ConfigSection* rule = compurls->SectionAt(position);
    if (rule->IsAbsent() || rule->GetName() == nullptr) continue;
    model.rules.push_back({rule->GetName(), rule->ValueByName("Scheme")->AsInt(),
                           rule->ValueByName("MatchURLExactly")->AsInt(),
                           TextOr(rule->ValueByName("SubURLVar")->AsText()),
                           TextOr(rule->ValueByName("Script")->AsText())});
  }
  return model;
}

inline bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Scheme 1: segments in pairs; a leading "/" skipped, an empty name ends the
// list, a missing value is empty; the trailing "&"s go.
inline std::string Pairs(const std::string& remainder) {
  std::vector<std::string> segments;
  for (std::size_t start = 0;;) {
    std::size_t slash = remainder.find('/', start);
    segments.push_back(remainder.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::size_t next = !segments.empty() && segments[0].empty() ? 1 : 0;
  std::string query;
  while (next < segments.size() && !segments[next].empty()) {
    query += segments[next] + "=";
    if (next + 1 < segments.size()) query += segments[next + 1];
    query += "&";
    next += 2;
  }
  while (!query.empty() && query.back() == '&') query.pop_back();
  return query;
}

// The URL the request continues with under the model, or false when the
// request passes unchanged. Null texts are missing request items.
inline bool ExpectedUrl(const Rules& model, const char* host, const char* port, const char* url,
                        std::string* result) {
  if (!model.usable || host == nullptr || port == nullptr || url == nullptr) return false;
  // What the filter's buffers hold, terminating zero included.
  if (std::strlen(host) + 1 > 256 || std::strlen(port) + 1 > 256 || std::strlen(url) + 1 > 2048) return false;
  std::string key = host;
  if (std::strcmp(port, "80") != 0) key += std::string("|") + port;
  key += url;

  const Rule* chosen = nullptr;
  std::string remainder;
  for (const Rule& rule : model.rules) {
    if (!StartsWithNoCase(key, rule.name)) continue;
    std::string tail = key.substr(rule.name.size());
    if (!tail.empty() && tail[0] != '/') {
      int policy = rule.policy == 1 || rule.policy == 2 ? rule.policy : (model.defaultPolicy == 1 ? 1 : 2);
      if (policy == 1) continue;
    }
    if (chosen == nullptr || tail.size() < remainder.size()) {
      chosen = &rule;
      remainder = tail;
    }
  }
  if (chosen == nullptr) return false;

  std::string query;
  if (chosen->scheme == 1) {
    query = Pairs(remainder);
  } else if (chosen->scheme == 3) {
    query = chosen->variable + "=" + (!remainder.empty() && remainder[0] == '/' ? remainder.substr(1) : remainder);
  } else {
    return false;
  }
  *result = chosen->script;
  if (!query.empty()) *result += (chosen->script.find('?') != std::string::npos ? "&" : "?") + query;
  return true;
}

// Formats every line, as the filter's log does, and keeps the last one.
class FormattingLog : public RewriteLog {
 public:
  void WriteLogArgs(const char* format, std::va_list args) override {
    std::vsnprintf(line, sizeof line, format, args);
  }
  char line[8192] = {};
};

// Runs the filter's rewrite on one request and compares it with the model.
inline void CheckRewrite(ConfigSection& config, const Rules& model, const char* host, const char* port,
                         const char* url) {
  LocalRequest request(host, port, url);
  FormattingLog log;
  DWORD status = RewriteRequest(request, &config, log);
  std::string expected;
  bool rewritten = ExpectedUrl(model, host, port, url, &expected);
  const char* got = request.NewUrl();
  if (status == SF_STATUS_REQ_HANDLED_NOTIFICATION) {
    FUZZ_CHECK(request.SetHeaderCalls() == 1 && got != nullptr, "handled with %d SetHeader calls",
               request.SetHeaderCalls());
  } else {
    FUZZ_CHECK(status == SF_STATUS_REQ_NEXT_NOTIFICATION && request.SetHeaderCalls() == 0,
               "passed on with status %lu after %d SetHeader calls", static_cast<unsigned long>(status),
               request.SetHeaderCalls());
  }
  bool handled = status == SF_STATUS_REQ_HANDLED_NOTIFICATION;
  if (handled != rewritten || (handled && expected != got)) {
    Fail("'%s' '%s' '%s': the filter gives %s, the configuration reference %s", host ? host : "(none)",
         port ? port : "(none)", url ? url : "(none)", handled ? got : "unchanged",
         rewritten ? expected.c_str() : "unchanged");
  }
}

}  // namespace fuzz
