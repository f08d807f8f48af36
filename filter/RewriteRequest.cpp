#include "filter/RewriteRequest.h"

#include <cstring>

#include "filter/RuleIndex.h"
#include "objects/Allocation.h"
#include "platform/TextCase.h"

namespace {

// Sizes count the terminating zero; they bound the match key.
constexpr DWORD kServerNameSize = 256;
constexpr DWORD kServerPortSize = 256;
constexpr DWORD kUrlSize = 2048;
constexpr std::size_t kKeySize = kServerNameSize + 1 + kServerPortSize + kUrlSize;
// New URLs up to this size are built on the stack.
constexpr std::size_t kLocalUrlSize = 8192;

// Reads one request value into buffer; false when it is missing or does not fit.
bool ReadValue(BOOL found, char* buffer, DWORD size) {
  if (found == FALSE) return false;
  buffer[size - 1] = '\0';
  return true;
}

// Appends to a buffer sized beforehand for the longest result.
class UrlText {
 public:
  explicit UrlText(char* buffer) noexcept : end(buffer) {}
  void Add(const char* text, std::size_t length) noexcept {
    std::memcpy(end, text, length);
    end += length;
  }
  void Add(char c) noexcept { *end++ = c; }
  char* end;
};

// /a/1/b/2 gives a=1&b=2: segments in pairs, a missing value empty. Only the empty
// segment in front of a leading "/" is skipped; an empty name ends the list. The
// trailing "&"s go, a value's own among them.
void AddPairs(const char* rest, std::size_t length, const char* start, UrlText& query) {
  const char* end = rest + length;
  const char* cursor = rest;
  if (cursor < end && *cursor == '/') ++cursor;
  bool more = true;
  while (more) {
    const char* slash = static_cast<const char*>(std::memchr(cursor, '/', static_cast<std::size_t>(end - cursor)));
    const char* nameEnd = slash != nullptr ? slash : end;
    if (nameEnd == cursor) break;
    query.Add(cursor, static_cast<std::size_t>(nameEnd - cursor));
    query.Add('=');
    if (slash != nullptr) {
      const char* value = slash + 1;
      const char* next = static_cast<const char*>(std::memchr(value, '/', static_cast<std::size_t>(end - value)));
      const char* valueEnd = next != nullptr ? next : end;
      query.Add(value, static_cast<std::size_t>(valueEnd - value));
      more = next != nullptr;
      cursor = more ? next + 1 : end;
    } else {
      more = false;
    }
    query.Add('&');
  }
  while (query.end > start && query.end[-1] == '&') --query.end;
}

// The new URL: Script, then the query after "?" (or "&" when Script has one).
void BuildUrl(const IndexedRule& rule, const char* rest, std::size_t restLength, char* buffer) {
  UrlText url(buffer);
  url.Add(rule.script, rule.scriptLength);
  char* joint = url.end;
  url.Add('?');
  char* query = url.end;
  if (rule.scheme == 1) {
    AddPairs(rest, restLength, query, url);
  } else {
    if (restLength > 0 && rest[0] == '/') {
      ++rest;
      --restLength;
    }
    url.Add(rule.variable, rule.variableLength);
    url.Add('=');
    url.Add(rest, restLength);
  }
  if (url.end == query) {
    url.end = joint;  // no query: no joint either
  } else if (rule.scriptHasQuery) {
    *joint = '&';
  }
  *url.end = '\0';
}

}  // namespace

DWORD RewriteRequest(FilterRequest& request, const RuleIndex* rules, RewriteLog& log) {
  if (rules == nullptr) {
    log.WriteLog("Filer not initialized ! (exiting)");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  if (!rules->HasMain()) {
    log.WriteLog("Invalid configuration file! Missing section MAIN.");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  if (rules->Disabled()) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  // The key: host, "|port" unless the port is 80, and the URL.
  char key[kKeySize];
  DWORD size = kServerNameSize;
  if (!ReadValue(request.GetServerVariable("SERVER_NAME", key, &size), key, kServerNameSize)) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  std::size_t length = std::strlen(key);
  char serverPort[kServerPortSize];
  size = kServerPortSize;
  if (!ReadValue(request.GetServerVariable("SERVER_PORT", serverPort, &size), serverPort, kServerPortSize)) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  if (CompareText(serverPort, "80") != 0) {
    key[length++] = '|';
    std::size_t portLength = std::strlen(serverPort);
    std::memcpy(key + length, serverPort, portLength);
    length += portLength;
  }
  size = kUrlSize;
  if (!ReadValue(request.GetHeader("url", key + length, &size), key + length, kUrlSize)) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  length += std::strlen(key + length);

  if (!rules->HasRules()) {
    log.WriteLog("Invalid configuration file! Missing section COMPURLS.");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  const IndexedRule* rule = rules->Choose(key, length);
  if (rule == nullptr) {
    log.WriteLog("Can't find a match for URL '%s' -> exiting", key);
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  const char* rest = key + rule->nameLength;
  const std::size_t restLength = length - rule->nameLength;
  log.WriteLog("Parsing URL '%s' with parameters '%s'", key, rest);
  if (rule->scheme != 1 && rule->scheme != 3) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  // Pairs add at most one character per character of the rest, and one more.
  const std::size_t longest = rule->scriptLength + 1 + rule->variableLength + 1 + 2 * restLength + 2;
  char local[kLocalUrlSize];
  char* newUrl = longest <= sizeof local ? local : static_cast<char*>(AllocateBytes(longest));
  // Out of memory: a half-built URL must never reach the server.
  if (newUrl == nullptr) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  BuildUrl(*rule, rest, restLength, newUrl);
  log.WriteLog("Generated URL '%s'", newUrl);
  request.SetHeader("url", newUrl);
  if (newUrl != local) FreeBytes(newUrl);
  return SF_STATUS_REQ_HANDLED_NOTIFICATION;
}

DWORD RewriteRequest(FilterRequest& request, ConfigSection* config, RewriteLog& log) {
  if (config == nullptr) return RewriteRequest(request, static_cast<const RuleIndex*>(nullptr), log);
  RuleIndex rules;
  if (!rules.Build(config)) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  return RewriteRequest(request, &rules, log);
}
