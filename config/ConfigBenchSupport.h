#pragma once
// Rule sets for the benchmarks, shaped as sites have them: a few hosts, some on a
// port of their own, each with shelves of items below a path section. Every tenth
// rule is a shelf (host/section/shelfG) and the nine after it are items on that
// shelf (host/section/shelfG/itemNNNNN), so shelves and items nest and every
// name differs. The request the benchmarks send matches the last item of the
// set, and its shelf with a shorter name, so a scan has to look at every rule.

#include <cstdio>
#include <string>

namespace config_bench {

inline constexpr const char* kHosts[] = {"www.shop.example", "shop.example|8080", "intranet.corp.example|8443",
                                         "api.example|8081", "static.example", "blog.example.org"};
inline constexpr const char* kSections[] = {"catalog", "books", "music", "help", "account", "news", "archive",
                                            "media"};
inline constexpr int kHostCount = sizeof kHosts / sizeof kHosts[0];
inline constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];
inline constexpr int kShelfSize = 10;

// The name of rule number index (from 0).
inline std::string RuleName(int index) {
  int shelf = index / kShelfSize;
  std::string name = std::string(kHosts[shelf % kHostCount]) + "/" + kSections[shelf % kSectionCount] + "/shelf" +
                     std::to_string(shelf);
  if (index % kShelfSize != 0) {
    char item[16];
    std::snprintf(item, sizeof item, "/item%05d", index);
    name += item;
  }
  return name;
}

// The configuration text of count rules; log names MAIN/Log (none when empty).
// Rules vary their scheme and match policy as written ones do.
inline std::string RulesText(int count, const std::string& log = "") {
  std::string text = "{ MAIN:\n    (int)Disable=0\n    (int)MatchURLExactly=0\n";
  if (!log.empty()) text += "    (string)Log=" + log + "\n";
  text += "} MAIN;\n{ COMPURLS:\n";
  for (int index = 0; index < count; ++index) {
    std::string name = RuleName(index);
    text += "    { " + name + ":\n";
    // The last rule takes pairs, so that the rewritten URL is easy to state.
    if (index % 7 == 3 && index != count - 1) {
      text += "        (int)Scheme=3\n        (string)SubURLVar=path\n";
    } else {
      text += "        (int)Scheme=1\n";
    }
    if (index % 3 == 1) text += "        (int)MatchURLExactly=1\n";
    text += "        (string)Script=/scripts/" + std::string(kSections[(index / kShelfSize) % kSectionCount]) +
            ".asp?shelf=" + std::to_string(index / kShelfSize) + "\n";
    text += "    } " + name + ";\n";
  }
  return text + "} COMPURLS;\n";
}

// The request that matches the last rule of a set of count rules, and the URL it
// is rewritten to.
struct Request {
  std::string host;
  std::string port;
  std::string url;
  std::string rewritten;
};

inline Request LastRuleRequest(int count) {
  int index = count - 1;
  std::string name = RuleName(index);
  std::string::size_type slash = name.find('/');
  std::string site = name.substr(0, slash);
  std::string::size_type bar = site.find('|');
  Request request;
  request.host = site.substr(0, bar);
  request.port = bar == std::string::npos ? "80" : site.substr(bar + 1);
  request.url = name.substr(slash) + "/cat/12/page/3";
  request.rewritten = "/scripts/" + std::string(kSections[(index / kShelfSize) % kSectionCount]) +
                      ".asp?shelf=" + std::to_string(index / kShelfSize) + "&cat=12&page=3";
  return request;
}

// A request on the first host that no rule matches.
inline Request UnmatchedRequest() { return {"www.shop.example", "80", "/nowhere/cat/12/page/3", ""}; }

}  // namespace config_bench
