/*
 * Drives RewriteRequest through a table of requests. Each row pairs a configuration text with a
 * host, port and URL, and states the expected new URL (or none) and the exact log. Configuration
 * texts are built from small helpers, written to a scratch folder and loaded once each by the
 * fixture. A LocalRequest stands in for the web server and a RecordingLog keeps the lines, so each
 * row checks the status, the number of SetHeader calls and the final URL. A second test limits
 * allocations to show that a URL is set whole or not at all.
 */
#include "filter/RewriteRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigSection.h"
#include "filter/FilterTestSupport.h"
#include "filter/LocalRequest.h"
#include "objects/Allocation.h"

namespace {

// One COMPURLS rule: a named block whose body lines are the rule's typed values, closed by "}
// name;".
std::string Rule(const std::string& name, const std::string& body) {
  return "    { " + name + ":\n" + body + "    } " + name + ";\n";
}

// A whole configuration: section MAIN with the given values, then COMPURLS with the given rules.
std::string Config(const std::string& main, const std::string& rules) {
  return "{ MAIN:\n" + main + "} MAIN;\n{ COMPURLS:\n" + rules + "} COMPURLS;\n";
}

// MAIN matches exactly here. The rules cover ports, per-rule policies, a Script with a query, each
// scheme and a rule without Script, and there is a plain int value inside COMPURLS that finds no
// match.
const std::string kExact = Config(
    "    (int)MatchURLExactly=1\n",
    Rule("host1/catalog", "(int)Scheme=1\n(string)Script=/scripts/list.asp\n") +
        Rule("host1|81/catalog", "(int)Scheme=1\n(string)Script=/port81.asp\n") +
        Rule("host1|080/catalog", "(int)Scheme=1\n(string)Script=/port080.asp\n") +
        Rule("host1/own-partial", "(int)Scheme=1\n(int)MatchURLExactly=2\n(string)Script=/p.asp\n") +
        Rule("host1/own-default", "(int)Scheme=1\n(int)MatchURLExactly=5\n(string)Script=/d.asp\n") +
        Rule("host1/query", "(int)Scheme=1\n(string)Script=/s.asp?mode=x\n") +
        Rule("host1/path", "(int)Scheme=3\n(string)SubURLVar=path\n(string)Script=/tree.asp\n") +
        Rule("host1/scheme0", "(string)Script=/zero.asp\n") +
        Rule("host1/scheme2", "(int)Scheme=2\n(string)Script=/two.asp\n") +
        Rule("host1/noscript", "(int)Scheme=1\n") + "    (int)host1/value=1\n");

// Longest name wins whatever the order, so the same rules are tried both ways round.
const char* const kPartialRules[] = {
    "host1/cat", "(int)Scheme=1\n(string)Script=/cat.asp\n",
    "host1/catalog", "(int)Scheme=1\n(string)Script=/scripts/list.asp\n",
    "host1/catalog/books", "(int)Scheme=1\n(string)Script=/books.asp\n",
    "host1/exact", "(int)Scheme=1\n(int)MatchURLExactly=1\n(string)Script=/e.asp\n",
};

// The four rules of kPartialRules, in listed order or reversed (indexes 3, 2, 1, 0), under
// MatchURLExactly=0.
std::string Partial(bool reversed) {
  std::string rules;
  for (int i = 0; i < 4; ++i) {
    int at = reversed ? 3 - i : i;
    rules += Rule(kPartialRules[2 * at], kPartialRules[2 * at + 1]);
  }
  return Config("    (int)MatchURLExactly=0\n", rules);
}

const std::string kPartialForward = Partial(false);
const std::string kPartialBackward = Partial(true);
const std::string kDisabled =
    Config("    (int)Disable=1\n", Rule("host1/catalog", "(int)Scheme=1\n(string)Script=/scripts/list.asp\n"));
// kNoMain and kNoRules each lack one section. kEmptyRules has both, so it gets as far as the rule
// search and fails there.
const std::string kNoMain = "{ COMPURLS:\n" + Rule("host1/catalog", "(int)Scheme=1\n") + "} COMPURLS;\n";
const std::string kNoRules = "{ MAIN:\n    (int)Disable=0\n} MAIN;\n";
const std::string kEmptyRules = Config("    (int)Disable=0\n", "");
// This text is never parsed: Load recognizes it by address and gives no configuration.
const std::string kNone = "<no configuration>";

const char* const kUnchanged = nullptr;
// The test compares this by content, so a row's expected log must never be this text.
const char* const kAnyLog = "<not checked>";

struct Case {
  std::string label;
  const std::string* config;
  const char* host;
  const char* port;
  std::string url;
  const char* expected;  // kUnchanged: the request passes
  std::string log;       // every line, joined by "\n"; kAnyLog to skip
};

std::string Long(char c, std::size_t count) { return std::string(count, c); }

std::vector<Case> Cases() {
  // Buffer sizes count the terminating zero.
  static const std::string url2047 = "/catalog/a/" + Long('x', 2047 - 11);
  static const std::string url2048 = "/catalog/a/" + Long('x', 2048 - 11);
  static const std::string rewritten2047 = "/scripts/list.asp?a=" + Long('x', 2047 - 11);
  // Likewise the 256-byte host buffer takes 255 bytes plus the zero. Neither 256 h's nor 256 port
  // digits fit.
  static const std::string host255 = Long('h', 255);
  static const std::string host256 = Long('h', 256);
  static const std::string port256 = Long('8', 256);
  // Worked rows: "/catalog//a/1" leaves "//a/1"; one slash is skipped, the next segment is empty,
  // so no pair is made and the bare Script remains. Under partial matching, "/catalogue/x/1"
  // matched by host1/catalog leaves "ue/x/1", which is read as the pairs ue=x and 1=.
  return {
      {"port 80 stays out of the key", &kExact, "host1", "80", "/catalog/cat/12/page/3",
       "/scripts/list.asp?cat=12&page=3",
       "Parsing URL 'host1/catalog/cat/12/page/3' with parameters '/cat/12/page/3'\n"
       "Generated URL '/scripts/list.asp?cat=12&page=3'"},
      {"port 81 goes into the key", &kExact, "host1", "81", "/catalog/a/1", "/port81.asp?a=1", kAnyLog},
      {"port 080 is not 80", &kExact, "host1", "080", "/catalog/a/1", "/port080.asp?a=1", kAnyLog},
      {"port without a rule", &kExact, "host1", "82", "/catalog/a/1", kUnchanged,
       "Can't find a match for URL 'host1|82/catalog/a/1' -> exiting"},
      {"exactly: the prefix alone", &kExact, "host1", "80", "/catalog", "/scripts/list.asp",
       "Parsing URL 'host1/catalog' with parameters ''\nGenerated URL '/scripts/list.asp'"},
      {"exactly: prefix and slash", &kExact, "host1", "80", "/catalog/", "/scripts/list.asp", kAnyLog},
      {"exactly: name ends inside a segment", &kExact, "host1", "80", "/catalogue/x/1", kUnchanged,
       "Can't find a match for URL 'host1/catalogue/x/1' -> exiting"},
      {"rule policy 2 overrides exactly", &kExact, "host1", "80", "/own-partialx/1", "/p.asp?x=1", kAnyLog},
      {"rule policy 5 follows MAIN", &kExact, "host1", "80", "/own-defaultx/1", kUnchanged, kAnyLog},
      {"letter case of host and prefix", &kExact, "HOST1", "80", "/CATALOG/Id/Aa", "/scripts/list.asp?Id=Aa",
       kAnyLog},
      {"script with a query", &kExact, "host1", "80", "/query/a/1", "/s.asp?mode=x&a=1", kAnyLog},
      {"scheme 3 keeps the slashes", &kExact, "host1", "80", "/path/x/y", "/tree.asp?path=x/y", kAnyLog},
      {"scheme 3 with nothing behind", &kExact, "host1", "80", "/path", "/tree.asp?path=", kAnyLog},
      {"scheme 3 with a single slash", &kExact, "host1", "80", "/path/", "/tree.asp?path=", kAnyLog},
      {"scheme 0 passes", &kExact, "host1", "80", "/scheme0/a/1", kUnchanged,
       "Parsing URL 'host1/scheme0/a/1' with parameters '/a/1'"},
      {"scheme 2 passes", &kExact, "host1", "80", "/scheme2/a/1", kUnchanged,
       "Parsing URL 'host1/scheme2/a/1' with parameters '/a/1'"},
      {"missing script", &kExact, "host1", "80", "/noscript/a/1", "?a=1", kAnyLog},
      {"plain value among the rules", &kExact, "host1", "80", "/value/a/1", kUnchanged,
       "Can't find a match for URL 'host1/value/a/1' -> exiting"},
      {"pairs: odd count", &kExact, "host1", "80", "/catalog/a/1/b", "/scripts/list.asp?a=1&b=", kAnyLog},
      {"pairs: empty value", &kExact, "host1", "80", "/catalog/a//b/2", "/scripts/list.asp?a=&b=2", kAnyLog},
      {"pairs: empty name ends the list", &kExact, "host1", "80", "/catalog/a/1//b/2", "/scripts/list.asp?a=1",
       kAnyLog},
      {"pairs: trailing slash", &kExact, "host1", "80", "/catalog/a/1/", "/scripts/list.asp?a=1", kAnyLog},
      {"pairs: only one leading empty segment is skipped", &kExact, "host1", "80", "/catalog//a/1",
       "/scripts/list.asp", kAnyLog},
      {"pairs: ? and & are copied", &kExact, "host1", "80", "/catalog/a/x?y/b/c&d",
       "/scripts/list.asp?a=x?y&b=c&d", kAnyLog},
      {"pairs: trailing & run removed", &kExact, "host1", "80", "/catalog/a/b&&", "/scripts/list.asp?a=b",
       kAnyLog},
      {"URL of 2047 bytes fits", &kExact, "host1", "80", url2047,
       rewritten2047.c_str(), kAnyLog},
      {"URL of 2048 bytes does not fit", &kExact, "host1", "80", url2048, kUnchanged, ""},
      {"host of 255 bytes fits", &kExact, host255.c_str(), "80", "/x", kUnchanged,
       "Can't find a match for URL '" + host255 + "/x' -> exiting"},
      {"host of 256 bytes does not fit", &kExact, host256.c_str(), "80", "/catalog/a/1", kUnchanged, ""},
      {"port of 256 bytes does not fit", &kExact, "host1", port256.c_str(), "/catalog/a/1", kUnchanged, ""},
      {"no host", &kExact, nullptr, "80", "/catalog/a/1", kUnchanged, ""},
      {"partially: name ends inside a segment", &kPartialForward, "host1", "80", "/catalogue/x/1",
       "/scripts/list.asp?ue=x&1=", kAnyLog},
      {"longest rule wins", &kPartialForward, "host1", "80", "/catalog/books/id/7", "/books.asp?id=7", kAnyLog},
      {"longest rule wins, other order", &kPartialBackward, "host1", "80", "/catalog/books/id/7",
       "/books.asp?id=7", kAnyLog},
      {"empty remainder wins", &kPartialForward, "host1", "80", "/catalog", "/scripts/list.asp", kAnyLog},
      {"empty remainder wins, other order", &kPartialBackward, "host1", "80", "/catalog", "/scripts/list.asp",
       kAnyLog},
      {"rule policy 1 overrides partially", &kPartialForward, "host1", "80", "/exactly/1", kUnchanged, kAnyLog},
      {"disabled", &kDisabled, "host1", "80", "/catalog/a/1", kUnchanged, ""},
      {"no MAIN", &kNoMain, "host1", "80", "/catalog/a/1", kUnchanged,
       "Invalid configuration file! Missing section MAIN."},
      {"no COMPURLS", &kNoRules, "host1", "80", "/catalog/a/1", kUnchanged,
       "Invalid configuration file! Missing section COMPURLS."},
      {"empty COMPURLS", &kEmptyRules, "host1", "80", "/catalog/a/1", kUnchanged,
       "Can't find a match for URL 'host1/catalog/a/1' -> exiting"},
      {"no configuration", &kNone, "host1", "80", "/catalog/a/1", kUnchanged, "Filer not initialized ! (exiting)"},
  };
}

class RewriteRequestTest : public ::testing::Test {
 protected:
  // One loaded tree per configuration text, owned by the fixture.
  ConfigSection* Load(const std::string& text) {
    // The test is by address, not text, so only kNone itself means no configuration, and
    // RewriteRequest then logs that the filter is not initialized.
    if (&text == &kNone) return nullptr;
    // Each text is loaded once, and later rows reuse the same tree.
    auto found = trees.find(text);
    if (found != trees.end()) return found->second.get();
    // Files are numbered by how many trees already exist, so each text gets a file name of its
    // own.
    std::string path = folder / ("config" + std::to_string(trees.size()) + ".cfg");
    WriteFile(path, text);
    std::unique_ptr<ConfigSection> tree(new (std::nothrow) ConfigSection(path.c_str(), 0));
    EXPECT_NE(tree->Load(), 0);
    return (trees[text] = std::move(tree)).get();
  }

  ScratchFolder folder;
  std::map<std::string, std::unique_ptr<ConfigSection>> trees;
};

// Each row runs on a fresh request and log, so neither SetHeader counts nor log lines carry over
// between rows.
TEST_F(RewriteRequestTest, RewritesByTheTable) {
  for (const Case& row : Cases()) {
    SCOPED_TRACE(row.label);
    ConfigSection* config = Load(*row.config);
    LocalRequest request(row.host, row.port, row.url.c_str());
    RecordingLog log;
    DWORD status = RewriteRequest(request, config, log);

    // A passing request must not have seen SetHeader at all, not merely kept its URL.
    if (row.expected == kUnchanged) {
      EXPECT_EQ(status, SF_STATUS_REQ_NEXT_NOTIFICATION);
      EXPECT_EQ(request.SetHeaderCalls(), 0);
    } else {
      EXPECT_EQ(status, SF_STATUS_REQ_HANDLED_NOTIFICATION);
      // Exactly one SetHeader call is expected, and the URL read back is the copy that
      // LocalRequest kept.
      EXPECT_EQ(request.SetHeaderCalls(), 1);
      EXPECT_STREQ(request.CurrentUrl(), row.expected);
      // The generated URL is always the last line, so it is checked even in rows whose full log is
      // skipped.
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.back(), std::string("Generated URL '") + row.expected + "'");
    }
    if (row.log != kAnyLog) {
      EXPECT_EQ(log.Joined(), row.log);
    }
  }
}

// Wherever an allocation fails, the request either passes untouched or gets the
// whole new URL, never a part of it.
TEST_F(RewriteRequestTest, AllocationFailureNeverSetsAPartialUrl) {
  // Three probes, one for each way of building the query: pairs, one variable, and a Script that
  // already has a query.
  struct Probe {
    const char* url;
    const char* expected;
  } probes[] = {{"/catalog/a/1/b/2", "/scripts/list.asp?a=1&b=2"}, {"/path/x/y", "/tree.asp?path=x/y"},
                {"/query/a/1", "/s.asp?mode=x&a=1"}};
  ConfigSection* config = Load(kExact);
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.url);
    bool completed = false;
    // The number of allowed allocations rises from zero until one run yields a new URL; the limit
    // of 1000 bounds the search.
    for (long successes = 0; successes < 1000 && !completed; ++successes) {
      LocalRequest request("host1", "80", probe.url);
      RecordingLog log;
      FailAllocationsAfter(successes);
      DWORD status = RewriteRequest(request, config, log);
      // The reset comes before any check, so only the rewrite itself runs under the limit.
      ResetAllocationFailure();
      // Passing is acceptable at any limit, as long as SetHeader was never reached.
      if (status == SF_STATUS_REQ_NEXT_NOTIFICATION) {
        EXPECT_EQ(request.SetHeaderCalls(), 0);
        continue;
      }
      ASSERT_EQ(status, SF_STATUS_REQ_HANDLED_NOTIFICATION);
      // A handled status with no NewUrl means LocalRequest could not copy the URL. RewriteRequest
      // returns handled whatever SetHeader answers, so the search goes on.
      if (request.NewUrl() != nullptr) {
        EXPECT_STREQ(request.NewUrl(), probe.expected);
        completed = true;
      }
    }
    // Some limit must let the whole rewrite through, or the probe has shown nothing.
    EXPECT_TRUE(completed);
  }
}

}  // namespace
