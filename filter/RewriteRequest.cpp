#include "filter/RewriteRequest.h"

#include <cstring>
#include <memory>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "objects/StringObject.h"
#include "objects/Tokenizer.h"
#include "platform/TextCase.h"

namespace {

// Sizes count the terminating zero; they bound the match key.
constexpr DWORD kServerNameSize = 256;
constexpr DWORD kServerPortSize = 256;
constexpr DWORD kUrlSize = 2048;

constexpr int kPolicyExactly = 1;
constexpr int kPolicyPartially = 2;

using OwnedString = std::unique_ptr<StringObject>;

const char* TextOf(StringObject& text) {
  const char* characters = text.Text();
  return characters != nullptr ? characters : "";
}

// A failed append leaves the old text and a later one would succeed again, so each
// step is checked where it happens.
bool Append(StringObject& text, const char* tail) {
  text.Append(tail);
  return text.IsValid() != 0;
}

enum class Choice { kFound, kNone, kFailed };

// The rule whose name is the longest prefix of key that its match policy accepts;
// on a tie the lower position wins.
Choice ChooseRule(ConfigSection* rules, StringObject& key, int defaultPolicy, ConfigSection*& chosen,
                  OwnedString& remainder) {
  const int count = rules->Count();
  for (int position = 1; position <= count; ++position) {
    ConfigSection* rule = rules->SectionAt(position);
    const char* name = rule->GetName();
    if (rule->IsAbsent() || name == nullptr) continue;
    if (key.Equals(name, 0) == 0 && key.Find(name, 0) != 0) continue;

    OwnedString tail(key.Right(key.Length() - static_cast<int>(std::strlen(name))));
    if (tail == nullptr || tail->IsValid() == 0) return Choice::kFailed;
    // A tail that does not start a path segment means the name ended inside one.
    if (tail->Length() > 0 && tail->CharAt(0) != '/') {
      int policy = rule->ValueByName("MatchURLExactly")->AsInt();
      if (policy != kPolicyExactly && policy != kPolicyPartially) {
        policy = defaultPolicy == kPolicyExactly ? kPolicyExactly : kPolicyPartially;
      }
      if (policy == kPolicyExactly) continue;
    }
    if (remainder == nullptr || tail->Length() < remainder->Length()) {
      chosen = rule;
      remainder = std::move(tail);
    }
  }
  return remainder != nullptr ? Choice::kFound : Choice::kNone;
}

bool IsText(const OwnedString& token) { return token != nullptr && token->IsValid() != 0 && token->Length() > 0; }

// /a/1/b/2 gives a=1&b=2; an empty segment in a name place ends the list.
bool BuildPairs(StringObject& remainder, StringObject& query) {
  Tokenizer tokenizer(&remainder);
  tokenizer.SetDelimiters("/");
  OwnedString name(tokenizer.NextToken());
  if (name == nullptr) return false;
  // Only the empty token in front of a leading "/" is skipped.
  if (!IsText(name)) name.reset(tokenizer.NextToken());
  while (IsText(name)) {
    OwnedString value(tokenizer.NextToken());
    if (value == nullptr) return false;
    if (!Append(query, name->Text()) || !Append(query, "=")) return false;
    if (IsText(value) && !Append(query, value->Text())) return false;
    if (!Append(query, "&")) return false;
    name.reset(tokenizer.NextToken());
  }
  if (name == nullptr) return false;
  query.ReplaceTrailing("&", "");
  return query.IsValid() != 0;
}

// The whole remainder becomes the value of the rule's SubURLVar.
bool BuildOneVariable(StringObject& remainder, const char* variable, StringObject& query) {
  if (remainder.CharAt(0) == '/') {
    remainder.DeleteRange(0, 1);
    if (remainder.IsValid() == 0) return false;
  }
  return Append(query, variable) && Append(query, "=") && Append(query, remainder.Text());
}

// Reads one request value into buffer; false when it is missing or does not fit.
bool ReadValue(BOOL found, char* buffer, DWORD size) {
  if (found == FALSE) return false;
  buffer[size - 1] = '\0';
  return true;
}

}  // namespace

DWORD RewriteRequest(FilterRequest& request, ConfigSection* config, RewriteLog& log) {
  if (config == nullptr) {
    log.WriteLog("Filer not initialized ! (exiting)");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  ConfigSection* main = config->SectionByName("MAIN");
  if (main->IsAbsent()) {
    log.WriteLog("Invalid configuration file! Missing section MAIN.");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  if (main->ValueByName("Disable")->AsInt() == 1) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  char serverName[kServerNameSize];
  DWORD size = kServerNameSize;
  if (!ReadValue(request.GetServerVariable("SERVER_NAME", serverName, &size), serverName, kServerNameSize)) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  StringObject key(serverName);
  if (key.IsValid() == 0) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  char serverPort[kServerPortSize];
  size = kServerPortSize;
  if (!ReadValue(request.GetServerVariable("SERVER_PORT", serverPort, &size), serverPort, kServerPortSize)) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  if (CompareText(serverPort, "80") != 0 && (!Append(key, "|") || !Append(key, serverPort))) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }

  char url[kUrlSize];
  size = kUrlSize;
  if (!ReadValue(request.GetHeader("url", url, &size), url, kUrlSize)) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  if (!Append(key, url)) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  ConfigSection* rules = config->SectionByName("COMPURLS");
  if (rules->IsAbsent()) {
    log.WriteLog("Invalid configuration file! Missing section COMPURLS.");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  const int defaultPolicy = main->ValueByName("MatchURLExactly")->AsInt();

  ConfigSection* rule = nullptr;
  OwnedString remainder;
  switch (ChooseRule(rules, key, defaultPolicy, rule, remainder)) {
    case Choice::kFailed:
      return SF_STATUS_REQ_NEXT_NOTIFICATION;
    case Choice::kNone:
      log.WriteLog("Can't find a match for URL '%s' -> exiting", TextOf(key));
      return SF_STATUS_REQ_NEXT_NOTIFICATION;
    case Choice::kFound:
      break;
  }
  log.WriteLog("Parsing URL '%s' with parameters '%s'", TextOf(key), TextOf(*remainder));

  StringObject query;
  bool built = false;
  switch (rule->ValueByName("Scheme")->AsInt()) {
    case 1:
      built = BuildPairs(*remainder, query);
      break;
    case 3:
      built = BuildOneVariable(*remainder, rule->ValueByName("SubURLVar")->AsText(), query);
      break;
    default:
      return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  // Out of memory: a half-built URL must never reach the server.
  if (!built) return SF_STATUS_REQ_NEXT_NOTIFICATION;

  StringObject newUrl;
  newUrl.Assign(rule->ValueByName("Script")->AsText());
  if (newUrl.IsValid() == 0) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  if (query.Length() > 0) {
    const char* joint = newUrl.FindChar('?') >= 0 ? "&" : "?";
    if (!Append(newUrl, joint) || !Append(newUrl, query.Text())) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  log.WriteLog("Generated URL '%s'", TextOf(newUrl));
  request.SetHeader("url", TextOf(newUrl));
  return SF_STATUS_REQ_HANDLED_NOTIFICATION;
}
