/*
 * Walks the loaded configuration tree from the root down and records a finding for each part the
 * filter will not read as written. CheckFilterKeys builds one Context around the caller's origins
 * and findings. CheckTopLevel sends MAIN to the key and Log checks and COMPURLS to the per-rule
 * checks, and every check takes its line numbers from the origins maps, using 0 when none is
 * recorded. The Context's cutReported set is shared state: the rule-name check fills it, so the
 * final pass over cutNames, which must run after CheckTopLevel, skips sections already explained.
 */
#include "host/cli/ConfigKeyCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "platform/TextCase.h"

namespace {

// One name the filter reads and the value type it reads it as. When single is false, repeated
// lines of that type are not reported.
struct Key {
  const char* name;
  LineToken type;
  bool single;  // a list such as Vars may repeat
};

// The names one section holds, for lookups and for the messages.
struct KeySet {
  const Key* first;
  const Key* last;
  // list is the text shown when no close name is found. kRule's list leaves out Vars, so the
  // message names only the keys the filter acts on.
  const char* list;
};

constexpr Key kMainKeys[] = {
    {"Disable", LineToken::Int, true}, {"MatchURLExactly", LineToken::Int, true}, {"Log", LineToken::String, true}};
// Vars is the administration tool's list for scheme 2; the filter ignores it,
// but it is no mistake.
constexpr Key kRuleKeys[] = {{"Scheme", LineToken::Int, true},
                             {"Script", LineToken::String, true},
                             {"SubURLVar", LineToken::String, true},
                             {"MatchURLExactly", LineToken::Int, true},
                             {"Vars", LineToken::String, false}};
// FindKey matches names without letter case, so the spelling here only decides what messages show.
constexpr KeySet kMain = {std::begin(kMainKeys), std::end(kMainKeys), "Disable, MatchURLExactly, Log"};
constexpr KeySet kRule = {std::begin(kRuleKeys), std::end(kRuleKeys), "Scheme, Script, SubURLVar, MatchURLExactly"};

using Lines = std::vector<std::pair<long, LineToken>>;

// Shared by every check of one run: origins is only read, findings only grows, and cutReported
// remembers rules whose cut name already got a port message.
struct Context {
  const ConfigOrigins& origins;
  ConfigFindings& findings;
  std::set<const ConfigSection*> cutReported;

  void Add(long line, const std::string& message) { findings.push_back({line, message}); }
  // A section with no recorded begin line gets 0, which findings read as the whole file.
  long LineOf(const ConfigSection* section) const {
    auto found = origins.sectionLines.find(section);
    return found != origins.sectionLines.end() ? found->second : 0;
  }
  // A value with no entry gets a function-local static empty list, so callers can iterate or test
  // empty() without a separate check.
  const Lines& LinesOf(const ConfigValue* value) const {
    static const Lines none;
    auto found = origins.valueLines.find(value);
    return found != origins.valueLines.end() ? found->second : none;
  }
  // The first line of that type, or 0.
  long FirstLine(const ConfigValue* value, LineToken type) const {
    // The first matching entry is the line the checks treat as the one the filter uses; 0 means
    // the value has no line of that type.
    for (const auto& line : LinesOf(value)) {
      if (line.second == type) return line.first;
    }
    return 0;
  }
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// GetName may return null; an unnamed item becomes the empty string, which CheckContents reports
// as a value without a name.
std::string NameOf(const NamedObject* item) { return item->GetName() != nullptr ? item->GetName() : ""; }

// Every token other than the five number and text types is named bytes, as byte blocks are
// recorded as BytesBegin.
const char* TypeName(LineToken type) {
  switch (type) {
    case LineToken::Int: return "int";
    case LineToken::Float: return "float";
    case LineToken::String: return "string";
    case LineToken::Double: return "double";
    case LineToken::Int64: return "int64";
    default: return "bytes";
  }
}

// Strips spaces and tabs at both ends only, so " Log " gives "Log" and all-blank text gives the
// empty string.
std::string Trimmed(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// Edit distance ignoring letter case, as names are compared; swapping two
// neighbours counts as one edit, the usual slip of a typist.
std::size_t Distance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 cost one edit per character.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  auto same = [&](std::size_t i, std::size_t j) { return UpperChar(a[i]) == UpperChar(b[j]); };
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      // Transposition step: "Scirpt" against "Script" reaches d[i-2][j-2]+1 at the swapped pair,
      // giving distance 1 instead of 2.
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean ...?" for a name close to one of names, else empty.
std::string Suggestion(const std::string& written, const std::vector<std::string>& names) {
  // The written name is trimmed before comparing, so a name with stray blanks can still match;
  // name then differs from written, which adds the note on blanks.
  std::string name = Trimmed(written);
  std::string best;
  // Starting at 3 lets only distances up to 2 win. Each known name allows a third of its length,
  // clamped to 1..2: Log and MAIN allow 1, Scheme and COMPURLS allow 2. The strict comparison
  // keeps the earlier name on a tie.
  std::size_t bestDistance = 3;
  for (const std::string& known : names) {
    std::size_t allowed = std::min<std::size_t>(2, std::max<std::size_t>(1, known.size() / 3));
    std::size_t distance = Distance(name, known);
    if (distance <= allowed && distance < bestDistance) {
      best = known;
      bestDistance = distance;
    }
  }
  if (best.empty()) return "";
  std::string blanks = name != written ? " (blanks around a name belong to it)" : "";
  return "; did you mean " + Quoted(best) + "?" + blanks;
}

std::vector<std::string> NamesOf(const KeySet& keys) {
  std::vector<std::string> names;
  for (const Key* key = keys.first; key != keys.last; ++key) names.push_back(key->name);
  return names;
}

const Key* FindKey(const KeySet& keys, const std::string& name) {
  for (const Key* key = keys.first; key != keys.last; ++key) {
    if (CompareTextNoCase(key->name, name.c_str()) == 0) return key;
  }
  return nullptr;
}

// How the filter reads a key that has no line of its type.
std::string Fallback(const Key& key) {
  // Int keys are said to read as 0, all other types as empty.
  return key.type == LineToken::Int ? std::string(key.name) + " reads as 0" : std::string(key.name) + " reads as empty";
}

void CheckKnownValue(Context& context, const ConfigValue* value, const Key& key) {
  long used = context.FirstLine(value, key.type);
  for (const auto& line : context.LinesOf(value)) {
    std::string written = "(" + std::string(TypeName(line.second)) + ")" + NameOf(value);
    if (line.second != key.type) {
      std::string effect = used != 0 ? "it takes line " + std::to_string(used) : Fallback(key);
      context.Add(line.first, written + " is not used: the filter reads " + key.name + " as (" + TypeName(key.type) +
                                  "), so " + effect);
    } else if (key.single && line.first != used) {
      context.Add(line.first, std::string(key.name) + " again: the filter uses the first, on line " +
                                  std::to_string(used));
    }
  }
}

// The values of MAIN or of a rule, and the sections in it, which the filter
// never looks into.
void CheckContents(Context& context, const ConfigSection& section, const KeySet& keys, const std::string& where) {
  // Positions run from 1 to Count inclusive. The section slot is tested first, and a present
  // section ends the step, so the value slot is only read where no section stands.
  for (std::int32_t position = 1; position <= section.Count(); ++position) {
    const ConfigSection* inner = section.SectionAt(position);
    if (!inner->IsAbsent()) {
      context.Add(context.LineOf(inner),
                  "section " + Quoted(NameOf(inner)) + " inside " + where + " is not read by the filter");
      continue;
    }
    const ConfigValue* value = section.ValueAt(position);
    if (value->IsAbsent()) continue;
    std::string name = NameOf(value);
    // The first recorded line places the finding; a value with no recorded lines is reported at 0.
    long line = context.LinesOf(value).empty() ? 0 : context.LinesOf(value).front().first;
    const Key* key = FindKey(keys, name);
    if (key != nullptr) {
      CheckKnownValue(context, value, *key);
    } else if (name.empty()) {
      context.Add(line, "a value without a name in " + where + " is not read by the filter");
    } else {
      // When no known name is close, the message lists the names the section does read.
      std::string hint = Suggestion(name, NamesOf(keys));
      if (hint.empty()) hint = " (the filter reads " + std::string(keys.list) + ")";
      context.Add(line, "unknown name " + Quoted(name) + " in " + where + hint);
    }
  }
}

// Only a string Log line with a non-empty absolute path is checked against the file system; an
// absent or empty Log gives no finding here.
void CheckLog(Context& context, const ConfigSection& main) {
  const ConfigValue* log = main.ValueByName("Log");
  long line = context.FirstLine(log, LineToken::String);
  std::string path = log->AsText();
  if (line == 0 || path.empty()) return;
  std::string written = "Log " + Quoted(path);
  if (path[0] != '/') {
    context.Add(line, written + " is a relative path, which the filter opens from the web server's working folder");
    return;
  }
  // The folder is the text before the last slash: /var/log/f.log gives /var/log, and /f.log gives
  // /.
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat status;
  // A folder that cannot be stat'ed or is not a directory is reported. The path itself is reported
  // only when it exists and is a directory, so a log file not yet created gives no finding.
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    context.Add(line, written + ": the folder " + Quoted(folder) + " does not exist, so nothing is logged");
  } else if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    context.Add(line, written + " is a folder, so nothing is logged");
  }
}

// A name cut at ":"; a port is the usual reason.
void CheckCutRuleName(Context& context, const ConfigSection& rule, const std::string& cut) {
  // Only cut text that begins with a digit is taken as a port and marked in cutReported; any other
  // cut is left for the final pass in CheckFilterKeys. Trailing colons are dropped, so name
  // example.com with cut 8080 is reported as example.com:8080, read as example.com, to be written
  // example.com|8080.
  std::string name = NameOf(&rule);
  std::string rest = cut;
  while (!rest.empty() && rest.back() == ':') rest.pop_back();
  if (!std::isdigit(static_cast<unsigned char>(cut[0]))) return;
  context.cutReported.insert(&rule);
  context.Add(context.LineOf(&rule), "rule " + Quoted(name + ":" + rest) + " is read as " + Quoted(name) +
                                         ", a rule for every URL of the host: a name ends at the first \":\"; "
                                         "a port is written " + name + "|" + rest);
}

// host[|port]/prefix, as the match key is built.
void CheckRuleName(Context& context, const ConfigSection& rule) {
  // The name is split at its first slash. A leading slash means an empty host and ends the check.
  // A missing slash, or a trailing slash after a prefix, is reported, and the host part is still
  // checked; with no slash the whole name is the host.
  std::string name = NameOf(&rule);
  long line = context.LineOf(&rule);
  std::string label = "rule " + Quoted(name);
  std::size_t slash = name.find('/');
  if (slash == 0) {
    context.Add(line, label + " has no host, so it never matches (a rule name reads host/prefix)");
    return;
  }
  if (slash == std::string::npos) {
    context.Add(line, label + " has no \"/\" and prefix, so it takes every URL of the host");
  } else if (name.size() > slash + 1 && name.back() == '/') {
    // For example.com/app/ the prefix shown is /app, the request that fails to match.
    context.Add(line, label + " ends with \"/\", so a request for " +
                          Quoted(name.substr(slash, name.size() - slash - 1)) + " does not match it");
  }
  std::string host = name.substr(0, slash);
  std::size_t bar = host.find('|');
  if (bar == std::string::npos) return;
  std::string port = host.substr(bar + 1);
  // The port must be non-empty and all digits, so host|http is reported as not a number.
  bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) {
    context.Add(line, label + ": the port " + Quoted(port) + " is not a number, so it never matches");
  } else if (port == "80") {
    // The suggestion drops the bar and port and keeps the prefix: example.com|80/app becomes
    // example.com/app.
    context.Add(line, label + " never matches: port 80 is left out of the match key; write " +
                          Quoted(host.substr(0, bar) + name.substr(host.size())));
  }
}

// Scheme and MatchURLExactly are judged only when an int line exists; a line of another type was
// already reported by CheckContents, which CheckRules runs first.
void CheckRuleValues(Context& context, const ConfigSection& rule) {
  std::string label = "rule " + Quoted(NameOf(&rule));
  long line = context.LineOf(&rule);
  const ConfigValue* scheme = rule.ValueByName("Scheme");
  long schemeLine = context.FirstLine(scheme, LineToken::Int);
  if (scheme->IsAbsent()) {
    context.Add(line, label + " has no Scheme, so it passes its requests unchanged (Scheme 1 or 3)");
  } else if (schemeLine != 0 && scheme->AsInt() != 1 && scheme->AsInt() != 3) {
    context.Add(schemeLine, "Scheme " + std::to_string(scheme->AsInt()) + " in " + label +
                                " passes its requests unchanged (1 pairs, 3 one variable)");
  }
  if (rule.ValueByName("Script")->IsAbsent()) {
    context.Add(line, label + " has no Script, so the new URL would be the query alone");
  }
  if (scheme->AsInt() == 3 && rule.ValueByName("SubURLVar")->AsText()[0] == '\0') {
    context.Add(line, label + " uses Scheme 3 without SubURLVar, so its query reads \"=\" and the rest of the URL");
  }
  const ConfigValue* policy = rule.ValueByName("MatchURLExactly");
  long policyLine = context.FirstLine(policy, LineToken::Int);
  int value = policy->AsInt();
  if (policyLine != 0 && (value < 0 || value > 2)) {
    context.Add(policyLine, "MatchURLExactly " + std::to_string(value) + " in " + label +
                                " acts as 0 (0 default, 1 exactly, 2 partially)");
  }
}

// Each rule has its name checked, as a cut name or as host/prefix but never both, then its keys,
// then its values.
void CheckRules(Context& context, const ConfigSection& rules) {
  for (std::int32_t position = 1; position <= rules.Count(); ++position) {
    const ConfigValue* value = rules.ValueAt(position);
    // A present value at a position is reported, and the section slot at that position is then not
    // examined.
    if (!value->IsAbsent()) {
      long line = context.LinesOf(value).empty() ? 0 : context.LinesOf(value).front().first;
      context.Add(line, "value " + Quoted(NameOf(value)) + " in COMPURLS is no rule (rules are sections)");
      continue;
    }
    const ConfigSection* rule = rules.SectionAt(position);
    if (rule->IsAbsent()) continue;
    auto cut = context.origins.cutNames.find(rule);
    if (cut != context.origins.cutNames.end()) {
      CheckCutRuleName(context, *rule, cut->second);
    } else {
      CheckRuleName(context, *rule);
    }
    CheckContents(context, *rule, kRule, "rule " + Quoted(NameOf(rule)));
    CheckRuleValues(context, *rule);
  }
}

void CheckTopLevel(Context& context, const ConfigSection& root) {
  for (std::int32_t position = 1; position <= root.Count(); ++position) {
    const ConfigValue* value = root.ValueAt(position);
    if (!value->IsAbsent()) {
      long line = context.LinesOf(value).empty() ? 0 : context.LinesOf(value).front().first;
      context.Add(line, "value " + Quoted(NameOf(value)) + " outside any section is not read by the filter");
      continue;
    }
    const ConfigSection* section = root.SectionAt(position);
    if (section->IsAbsent()) continue;
    std::string name = NameOf(section);
    // Section names match without letter case, so main is read as MAIN.
    if (CompareTextNoCase(name.c_str(), "MAIN") == 0) {
      CheckContents(context, *section, kMain, "MAIN");
      CheckLog(context, *section);
    } else if (CompareTextNoCase(name.c_str(), "COMPURLS") == 0) {
      CheckRules(context, *section);
    } else {
      std::string hint = Suggestion(name, {"MAIN", "COMPURLS"});
      context.Add(context.LineOf(section), "section " + Quoted(name) + " is not read by the filter" +
                                               (hint.empty() ? " (it reads MAIN and COMPURLS)" : hint));
    }
  }
  for (const char* needed : {"MAIN", "COMPURLS"}) {
    if (root.SectionByName(needed)->IsAbsent()) {
      context.Add(0, std::string("missing section ") + needed + ": the filter passes every request unchanged");
    }
  }
}

}  // namespace

void CheckFilterKeys(const ConfigSection& root, const ConfigOrigins& origins, ConfigFindings& findings) {
  Context context{origins, findings, {}};
  CheckTopLevel(context, root);
  // cutNames can hold any section in the tree, such as MAIN or an ignored section, and each of
  // those not yet reported gets this generic message.
  for (const auto& cut : origins.cutNames) {
    if (context.cutReported.count(cut.first) != 0) continue;
    std::string name = NameOf(cut.first);
    context.Add(context.LineOf(cut.first), "the name ends at the first \":\", so this section is " + Quoted(name) +
                                               " and " + Quoted(cut.second) + " after it is ignored");
  }
}
