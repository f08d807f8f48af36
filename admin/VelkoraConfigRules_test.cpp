// Runs the built VelkoraConfig as a web server does for the rule pages: the rule
// form and DoAddURL, the rule list and DoRemoveURL, the scheme options and
// DoSchemeOptions; checks the whole answer and reads the resulting file back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/VelkoraConfigTestSupport.h"

namespace {

using namespace admin_test;

// A rule name holding markup, quotes and ampersands, but nothing a rule name may not hold.
const char kHostileName[] = "h/<b>\"x\"&y'</b>";

// Builds one rule section in the layout the tool writes. The opening "{ name:" and the closing "}
// name;" sit at four spaces, so RuleText("a/b", v) gives "    { a/b:\n" + v + "    } a/b;\n".
std::string RuleText(const std::string& name, const std::string& values) {
  return "    { " + name + ":\n" + values + "    } " + name + ";\n";
}

// Value lines sit at eight spaces and carry their type in brackets. The SubURLVar line is added
// only for a non-empty subUrlVar, so Values("/1.asp", 1, 0) gives exactly three lines.
std::string Values(const std::string& script, int scheme, int exact, const std::string& subUrlVar = "") {
  std::string values = "        (string)Script=" + script + "\n        (int)Scheme=" + std::to_string(scheme) +
                       "\n        (int)MatchURLExactly=" + std::to_string(exact) + "\n";
  if (!subUrlVar.empty()) values += "        (string)SubURLVar=" + subUrlVar + "\n";
  return values;
}

// Wraps the rules in an empty MAIN section and the COMPURLS section; with no rules the result
// equals kEmptyConfig.
std::string ConfigWithRules(const std::string& rules) {
  return "{ MAIN:\n} MAIN;\n{ COMPURLS:\n" + rules + "} COMPURLS;\n";
}

// A rule section as RuleTree describes it.
std::string Rule(const std::string& script, int scheme, int exact, const std::string& more = "") {
  // Items come in the order Script, Scheme, MatchURLExactly, then more. That order must match the
  // order the file holds them in, and each line of more must end with its own newline.
  return "Script = string:'" + script + "'\nScheme = int:" + std::to_string(scheme) +
         "\nMatchURLExactly = int:" + std::to_string(exact) + "\n" + more;
}

// The names of kRules' three rules in file order, as RuleNames joins them. The middle name holds a
// "|" itself, so this text can be compared but not split back into names.
const char kRuleNames[] = "myhost/shop|myhost|81/catalog|lists";

// The target address of the page's first form as it stands in the page.
std::string RawFormAction(const std::string& page) {
  const std::string marker = "<form method=\"POST\" action=\"";
  std::size_t at = page.find(marker);
  // A page without a form gives a marker text, so the later comparisons fail visibly instead of
  // reading past the end.
  if (at == std::string::npos) return "<no form>";
  at += marker.size();
  // The result is still HTML-escaped, with each & written as &amp;, because the value is cut
  // straight out of the page.
  return page.substr(at, page.find('"', at) - at);
}

// The value of a query variable of an address, decoded as the tool decodes it.
std::string QueryValue(const std::string& address, const std::string& name) {
  // Putting "&" at both ends lets the first and the last variable match the same "&name=" pattern.
  // With no '?', find gives npos and npos + 1 wraps to 0, so the whole address is searched.
  std::string query = "&" + address.substr(address.find('?') + 1) + "&";
  std::size_t at = query.find("&" + name + "=");
  if (at == std::string::npos) return "<absent>";
  // Skips the leading "&", the name and the "="; for "OldURL" the value starts 8 characters after
  // the match.
  at += name.size() + 2;
  return PercentDecoded(query.substr(at, query.find('&', at) - at));
}

// A browser sends an address unchanged only when it holds none of these.
bool SurvivesABrowser(const std::string& address) {
  for (unsigned char c : address) {
    // Reading each byte as unsigned makes any byte above ASCII fail the 0x7F test instead of
    // turning negative. A space or a control character fails the first test, and '#' fails because
    // it would start a fragment.
    if (c <= ' ' || c >= 0x7F || c == '#' || c == '"' || c == '<' || c == '>') return false;
  }
  return true;
}

// Checks the edit form's address for the rule name and returns it as the page writes it.
std::string CheckedEditAddress(const std::string& page, const std::string& name) {
  std::string raw = RawFormAction(page);
  // The page writes the address escaped, so it must be unescaped before it can be compared as a
  // request address.
  std::string address = HtmlUnescaped(raw);
  // rfind with start position 0 can match only at the start, so this checks that the address
  // begins with the DoAddURL action and the OldURL variable.
  EXPECT_EQ(address.rfind(std::string(kScript) + "?Action=DoAddURL&OldURL=", 0), 0u) << address;
  EXPECT_TRUE(SurvivesABrowser(address)) << address;
  // The decoded OldURL must equal the rule name exactly, or the save would look up a different
  // rule.
  EXPECT_EQ(QueryValue(address, "OldURL"), name);
  // The raw text is returned because RuleForm holds every text as it stands on the page.
  return raw;
}

TEST(VelkoraConfigRuleForm, EditModeShowsTheSelectedRule) {
  struct Case {
    const char* name;
    RuleForm form;  // the address is taken from the page
  } cases[] = {
      {"myhost|81/catalog", {"", "myhost/catalog", "81", "/scripts/list.asp", 3, 2}},
      {"myhost/shop", {"", "myhost/shop", "80", "/scripts/shop.asp", 1, 0}},
      {"lists", {"", "lists", "80", "/l.asp", 0, 1}},  // scheme 2 marks neither button
      {"MYHOST/SHOP", {"", "MYHOST/SHOP", "80", "/scripts/shop.asp", 1, 0}},
  };
  // Each case gets a fresh AdminWorld, so no case sees files or registry values left by another.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdminWorld world;
    world.UseConfig(kRules);
    // B2 is the list page's Edit button, and GetSelected takes the rule name from the posted
    // URLList. The "MYHOST/SHOP" case shows that the lookup ignores case while the form echoes the
    // posted letters.
    CgiAnswer answer = world.Post("Action=AddURL&URL=GetSelected", {{"URLList", c.name}, {"B2", "Edit"}});
    c.form.address = CheckedEditAddress(answer.text, c.name);
    // A name with "|81" appears split: the URL field lacks the port and PORT shows 81. A name
    // without a port shows "80".
    EXPECT_EQ(answer.text, Page(RuleFormPage(c.form)));
    // Showing the form must leave the file byte for byte as written.
    EXPECT_EQ(world.ConfigText(), kRules);
  }
}

// The rule name travels in the form's address; it must come back whole to find the same rule.
TEST(VelkoraConfigRuleForm, EditingThroughTheFormUpdatesTheSameRule) {
  // The 12-character chunk holds the characters that need encoding in an address. 34 chunks make
  // 408 characters, cut to 397; the added 'z' makes 398, and "h/" brings the name to 400.
  std::string longPath;
  while (longPath.size() < 398) longPath += "p&q%r+s#t u/";
  longPath.resize(397);
  longPath += 'z';
  ASSERT_EQ(("h/" + longPath).size(), 400u);
  struct Case {
    const char* what;
    std::string host;
    std::string port;
    std::string path;
  } cases[] = {
      {"ampersand, space, percent, plus, hash", "h", "81", "a&b c%d+e#f"},
      {"400 characters", "h", "80", longPath},
      {"bytes above ASCII", "caf\xC3\xA9", "", "\xE9t\xE9"},
      {"markup and quotes", "h", "8080", "<b>\"x\"&y'</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The port is left out of the name when it is empty or "80", otherwise it follows the host
    // after "|". Host "h", port "81" and path "a&b c%d+e#f" give "h|81/a&b c%d+e#f".
    std::string name = c.host + (c.port.empty() || c.port == "80" ? "" : "|" + c.port) + "/" + c.path;
    AdminWorld world;
    // The edited rule sits between two others, so the test also shows that a save keeps its
    // position and carries a SubURLVar that the new values do not mention.
    world.UseConfig(ConfigWithRules(RuleText("first/rule", Values("/1.asp", 1, 0)) +
                                    RuleText(name, Values("/old.asp", 3, 2, "v")) +
                                    RuleText("last/rule", Values("/3.asp", 1, 0))));
    // Posting without B2 is enough for GetSelected to open the edit form.
    CgiAnswer form = world.Post("Action=AddURL&URL=GetSelected", {{"URLList", name}});
    std::string address = CheckedEditAddress(form.text, name);
    // An empty port in the name is shown as "80" in the form and posted back that way.
    std::string port = c.port.empty() ? "80" : c.port;
    EXPECT_EQ(form.text, Page(RuleFormPage({address, Escaped(c.host + "/" + c.path), port, "/old.asp", 3, 2})));

    // Drops the script path and its '?' (kScript's length plus one), leaving the query a browser
    // would send for this form.
    std::string query = HtmlUnescaped(address).substr(std::string(kScript).size() + 1);
    CgiAnswer saved = world.Post(query, {{"URL", c.host + "/" + c.path},
                                         {"PORT", port},
                                         {"Script", "/new.asp"},
                                         {"Scheme", "3"},
                                         {"B1", ">>"},
                                         {"Exact", "1"}});
    // The scheme page for scheme 3 shows the variable "v" that the rule already had.
    EXPECT_EQ(saved.text, Page(SchemePage(3, Escaped(name), "v")));
    EXPECT_EQ(RuleNames(world.configPath), "first/rule|" + name + "|last/rule");
    // Script, Scheme and MatchURLExactly take the posted values, while SubURLVar survives
    // unchanged.
    EXPECT_EQ(RuleTree(world.configPath, name), Rule("/new.asp", 3, 1, "SubURLVar = string:'v'\n"));
  }
}

// URL comes first because the tests read a form's rule name from its first field.
Fields RuleFields(const std::string& url, const std::string& port, const std::string& script = "/s.asp",
                  const std::string& scheme = "1", const std::string& exact = "0") {
  return {{"URL", url}, {"PORT", port}, {"Script", script}, {"Scheme", scheme}, {"B1", ">>"}, {"Exact", exact}};
}

TEST(VelkoraConfigDoAddURL, ComposesTheRuleNameAndStoresARuleThatReadsBack) {
  // The longest name accepted; the refusal test shows that a name two characters longer is refused
  // as too long.
  std::string longest = "h/" + std::string(1020, 'n');  // 1022 characters
  struct Case {
    std::string url;
    std::string port;
    std::string name;
  } cases[] = {
      {"myhost/shop/", "80", "myhost/shop"},
      {"myhost/shop/", "81", "myhost|81/shop"},
      {"myhost/shop/", "", "myhost/shop"},
      {"myhost", "0", "myhost|0"},
      {"myhost", "abc", "myhost|abc"},
      {"myhost", "080", "myhost|080"},
      {"/shop", "", "/shop"},
      {"/shop", "81", "/shop|81"},
      {"myhost/shop/?", "80", "myhost/shop"},
      {"myhost/a/b/?/", "80", "myhost/a/b"},
      {"myhost/", "80", "myhost"},
      {"myhost/?", "81", "myhost|81"},
      {"h/a&b c%d+e#f", "81", "h|81/a&b c%d+e#f"},
      {"caf\xC3\xA9/\xE9t\xE9 ", "", "caf\xC3\xA9/\xE9t\xE9 "},
      {kHostileName, "80", kHostileName},
      {longest, "80", longest},
  };
  // Rules read from the cases: a trailing "/", "/?" or "/?/" is cut off; ports "80" and "" add
  // nothing; any other port text, even "0", "abc" or "080", is kept after "|". That "|port" goes
  // before the path, or at the end when there is no path or the URL starts with "/". A trailing
  // space and bytes above ASCII are kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " port " + c.port);
    AdminWorld world;
    world.UseConfig(kEmptyConfig);
    // An empty OldURL marks a new rule, so the rule is added and the scheme 1 page follows.
    EXPECT_EQ(world.Post("Action=DoAddURL&OldURL=", RuleFields(c.url, c.port)).text, Page(SchemePage(1)));
    EXPECT_EQ(RuleNames(world.configPath), c.name);
    // The rule must be found again under the composed name with the posted values.
    EXPECT_EQ(RuleTree(world.configPath, c.name), Rule("/s.asp", 1, 0));
  }
}

TEST(VelkoraConfigDoAddURL, StoresTheValuesUnchangedAndShowsTheSchemePage) {
  struct Case {
    const char* what;
    Fields form;
    std::string page;
    std::string rule;
  } cases[] = {
      {"scheme 3 asks for the variable", RuleFields("new/x", "80", "/x.asp", "3", "2"), SchemePage(3, "new/x"),
       Rule("/x.asp", 3, 2)},
      {"hostile name and script", RuleFields(kHostileName, "80", kHostile, "3", "1"),
       SchemePage(3, Escaped(kHostileName)), Rule(kHostile, 3, 1)},
      {"script with blanks around", RuleFields("new/x", "80", " /x y.asp ", "1", "0"), SchemePage(1),
       Rule(" /x y.asp ", 1, 0)},
      {"script of 1023 characters", RuleFields("new/x", "80", "/" + std::string(1022, 's'), "1", "0"),
       SchemePage(1), Rule("/" + std::string(1022, 's'), 1, 0)},
      {"scheme and exact not numbers", RuleFields("new/x", "80", "/x.asp", "x", "y"), SchemePage(0),
       Rule("/x.asp", 0, 0)},
      {"scheme 2", RuleFields("new/x", "80", "/x.asp", "2", "0"), SchemePage(2), Rule("/x.asp", 2, 0)},
  };
  // Values reach the file unchanged: blanks around the script are kept, and a 1023-character
  // script is stored. A scheme or exact that is not a number is stored as 0, and scheme 0's page
  // has neither the scheme 1 text nor the scheme 3 form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    // This works because each URL here needs no trimming and no port suffix, so the URL field is
    // the stored name.
    std::string name = c.form[0].second;
    EXPECT_EQ(world.Post("Action=DoAddURL&OldURL=", c.form).text, Page(c.page));
    // The new rule is added after the three rules of kRules.
    EXPECT_EQ(RuleNames(world.configPath), std::string(kRuleNames) + "|" + name);
    EXPECT_EQ(RuleTree(world.configPath, name), c.rule);
    // Rewriting the file must keep the repeated Vars values of the untouched "lists" rule.
    EXPECT_EQ(RuleTree(world.configPath, "lists"), Rule("/l.asp", 2, 1, "Vars = string:'a' string:'b' string:'c'\n"));
  }
}

// Each later case holds two faults and expects the message of the earlier check. The order is:
// empty URL, colon, bar, negative port, no script, then line breaks, semicolons, a colon in the
// port, a leading space or tab, length, and finally a name that already exists.
TEST(VelkoraConfigDoAddURL, RefusesInTheOrderTheUserIsToldAndChangesNothing) {
  const std::string colon = "URL can not contain ':' !";
  const std::string bar = "URL can not contain '|' !";
  const std::string negativePort = "Port can not be less than 0 (0 assumes default port i.e. 80)!";
  const std::string noScript = "You should specify a script!";
  const std::string lineBreak = "Values can not contain line breaks!";
  const std::string semicolon = "URL and port can not contain ';' !";
  const std::string tooLong = "Value is too long to be stored!";
  struct Case {
    const char* what;
    const char* query;
    Fields form;
    std::string message;
  } cases[] = {
      {"empty URL", "Action=DoAddURL", RuleFields("", "80"), "Empty URL is not accepted!"},
      {"empty URL before everything else", "Action=DoAddURL", RuleFields("", "-1;:", ""),
       "Empty URL is not accepted!"},
      {"colon", "Action=DoAddURL", RuleFields("myhost:81/shop", "80"), colon},
      {"colon before bar", "Action=DoAddURL", RuleFields("a|b:c", "-1", ""), colon},
      {"bar", "Action=DoAddURL", RuleFields("a|b", "80"), bar},
      {"bar before the port", "Action=DoAddURL", RuleFields("a|b", "-1", ""), bar},
      {"negative port", "Action=DoAddURL", RuleFields("myhost", "-1"), negativePort},
      {"negative hexadecimal port", "Action=DoAddURL", RuleFields("myhost", "-0x10"), negativePort},
      {"negative octal port", "Action=DoAddURL", RuleFields("myhost", "-010"), negativePort},
      {"negative port before the script", "Action=DoAddURL", RuleFields("myhost", "-1", ""), negativePort},
      {"no script", "Action=DoAddURL", RuleFields("myhost", "80", ""), noScript},
      {"no script field at all", "Action=DoAddURL", {{"URL", "myhost"}}, noScript},
      // Checks added for values that would not read back come after all of the above.
      {"colon before a line break", "Action=DoAddURL", RuleFields("a:b\nc", "80"), colon},
      {"negative port before a semicolon", "Action=DoAddURL", RuleFields("myhost", "-1;"), negativePort},
      {"no script before a semicolon", "Action=DoAddURL", RuleFields("my;host", "80", ""), noScript},
      {"line feed in URL", "Action=DoAddURL", RuleFields("myhost/a\nb", "80"), lineBreak},
      {"carriage return in URL", "Action=DoAddURL", RuleFields("myhost/a\rb", "80"), lineBreak},
      {"line feed in port", "Action=DoAddURL", RuleFields("myhost", "81\n"), lineBreak},
      {"line feed in script", "Action=DoAddURL", RuleFields("myhost", "80", "/s.asp\n(int)Scheme=3"), lineBreak},
      {"carriage return in script", "Action=DoAddURL", RuleFields("myhost", "80", "/s.asp\r"), lineBreak},
      {"semicolon in URL", "Action=DoAddURL", RuleFields("myhost/a;b", "80"), semicolon},
      {"semicolon in port", "Action=DoAddURL", RuleFields("myhost", "81;x"), semicolon},
      {"colon in port", "Action=DoAddURL", RuleFields("myhost", "8:1"), "Port can not contain ':' !"},
      {"URL starting with a space", "Action=DoAddURL", RuleFields(" myhost", "80"),
       "URL can not start with a space!"},
      {"URL starting with a tab", "Action=DoAddURL", RuleFields("\tmyhost", "80"),
       "URL can not start with a space!"},
      {"rule name of 1024 characters", "Action=DoAddURL", RuleFields("h/" + std::string(1022, 'n'), "80"),
       tooLong},
      {"rule name of 1024 characters with its port", "Action=DoAddURL",
       RuleFields("h/" + std::string(1017, 'n'), "8080"), tooLong},
      {"script of 1024 characters", "Action=DoAddURL", RuleFields("myhost", "80", "/" + std::string(1023, 's')),
       tooLong},
      {"a rule of that name exists, in any case", "Action=DoAddURL&OldURL=", RuleFields("MYHOST/Shop/", "80"),
       "(1)That URL is already present!"},
      {"the port makes the name that exists", "Action=DoAddURL&OldURL=", RuleFields("myhost/catalog", "81"),
       "(1)That URL is already present!"},
      {"an edit changing only the letter case", "Action=DoAddURL&OldURL=myhost%2Fshop",
       RuleFields("MyHost/shop", "80"), "(2)That URL is already present!"},
      {"an edit onto another rule's name", "Action=DoAddURL&OldURL=myhost%2Fshop", RuleFields("lists", ""),
       "(2)That URL is already present!"},
  };
  // Every refusal shows only its message, in the usual frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    EXPECT_EQ(world.Post(c.query, c.form).text, Page(c.message));
    // A refused save must not touch the file at all.
    EXPECT_EQ(world.ConfigText(), kRules);
  }
}

// With an OldURL (percent-encoded, as "%2F" for '/'), the named rule is replaced in place. A
// rename keeps the rule's position and any value the form does not carry, such as SubURLVar or
// Vars. The old name is matched regardless of case, and an OldURL naming no rule makes the save
// add a new rule at the end.
TEST(VelkoraConfigDoAddURL, EditsInPlaceOrRenamesKeepingPositionAndOtherValues) {
  struct Case {
    const char* what;
    const char* query;
    Fields form;
    std::string page;
    std::string names;
    std::string name;
    std::string rule;
  } cases[] = {
      {"same name", "Action=DoAddURL&OldURL=myhost%2Fshop", RuleFields("myhost/shop", "", "/new.asp", "3", "2"),
       SchemePage(3, "myhost/shop"), kRuleNames, "myhost/shop", Rule("/new.asp", 3, 2)},
      {"renamed", "Action=DoAddURL&OldURL=myhost%7C81%2Fcatalog", RuleFields("other/cat", "80", "/c.asp", "3", "1"),
       SchemePage(3, "other/cat", "path"), "myhost/shop|other/cat|lists", "other/cat",
       Rule("/c.asp", 3, 1, "SubURLVar = string:'path'\n")},
      {"old name in another case", "Action=DoAddURL&OldURL=LISTS", RuleFields("lists2", "", "/l2.asp", "1", "0"),
       SchemePage(1), "myhost/shop|myhost|81/catalog|lists2", "lists2",
       Rule("/l2.asp", 1, 0, "Vars = string:'a' string:'b' string:'c'\n")},
      {"old rule gone: a new rule", "Action=DoAddURL&OldURL=gone", RuleFields("gone2", "", "/g.asp"), SchemePage(1),
       std::string(kRuleNames) + "|gone2", "gone2", Rule("/g.asp", 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    EXPECT_EQ(world.Post(c.query, c.form).text, Page(c.page));
    EXPECT_EQ(RuleNames(world.configPath), c.names);
    EXPECT_EQ(RuleTree(world.configPath, c.name), c.rule);
  }
}

// When the file has no COMPURLS section, the save adds one after MAIN and keeps MAIN's values.
TEST(VelkoraConfigDoAddURL, MakesTheRuleSectionWhenMissingAndReportsAFailedSave) {
  {
    AdminWorld world;
    world.UseConfig("{ MAIN:\n    (int)Disable=1\n} MAIN;\n");
    EXPECT_EQ(world.Post("Action=DoAddURL", RuleFields("new/x", "81")).text, Page(SchemePage(1)));
    EXPECT_EQ(Tree(world.configPath),
              "{MAIN}\n  Disable = int:1\n{COMPURLS}\n  {new|81/x}\n    Script = string:'/s.asp'\n"
              "    Scheme = int:1\n    MatchURLExactly = int:0\n");
  }
  {
    AdminWorld world;
    // The path is set before UseConfig, so the file is written there and can be read, but a save
    // cannot replace it.
    world.configPath = UnreplaceablePath(world);
    world.UseConfig(kRules);
    // A failed save reports its own message and leaves the old file in place.
    EXPECT_EQ(world.Post("Action=DoAddURL", RuleFields("new/x", "81")).text,
              Page("Configuration update failed!"));
    EXPECT_EQ(world.ConfigText(), kRules);
  }
}

// A GET of RemoveURL lists the rule names. A missing rule section lists nothing, just as an empty
// one does, and then the page has no buttons; a hostile name is escaped both in the option's value
// and in its text.
TEST(VelkoraConfigRuleList, ListsTheRulesEscaped) {
  struct Case {
    const char* what;
    std::string config;
    std::vector<std::string> names;
  } cases[] = {
      {"empty rule section", kEmptyConfig, {}},
      {"no rule section", "{ MAIN:\n} MAIN;\n", {}},
      {"one rule", ConfigWithRules(RuleText("only/one", Values("/o.asp", 1, 0))), {"only/one"}},
      {"hostile name",
       ConfigWithRules(RuleText("a/b", Values("/1.asp", 1, 0)) + RuleText(kHostileName, Values("/2.asp", 1, 0))),
       {"a/b", Escaped(kHostileName)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(c.config);
    EXPECT_EQ(world.Get("Action=RemoveURL").text, Page(RuleListPage(c.names)));
  }
}

TEST(VelkoraConfigDoRemoveURL, RemovesTheSelectedRule) {
  const std::string removed = "URL removed from filter handling list!";
  std::string hostileConfig = ConfigWithRules(RuleText(kHostileName, Values("/h.asp", 1, 0)) +
                                              RuleText("a/b", Values("/1.asp", 1, 0)));
  struct Case {
    const char* what;
    std::string config;
    Fields form;
    // An empty names value means no rule should go, so the file is compared whole.
    std::string names;  // empty: the file is unchanged
  } cases[] = {
      {"the middle rule", kRules, {{"URLList", "myhost|81/catalog"}, {"B1", "Remove"}}, "myhost/shop|lists"},
      {"names compare without case", kRules, {{"URLList", "LISTS"}}, "myhost/shop|myhost|81/catalog"},
      {"hostile name as posted", hostileConfig, {{"URLList", kHostileName}}, "a/b"},
      {"name not in the list", kRules, {{"URLList", "nothere"}}, ""},
      {"nothing selected", kRules, {}, ""},
  };
  // The removal message appears even when the name matches no rule or nothing was selected. Names
  // compare without case, and the name is posted unescaped, as a browser sends an option value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(c.config);
    EXPECT_EQ(world.Post("Action=DoRemoveURL", c.form).text, Page(removed));
    if (c.names.empty()) {
      EXPECT_EQ(world.ConfigText(), c.config);
    } else {
      EXPECT_EQ(RuleNames(world.configPath), c.names);
    }
  }
  AdminWorld world;
  // The same failed save as in the rule tests: the message changes and the file stays.
  world.configPath = UnreplaceablePath(world);
  world.UseConfig(kRules);
  EXPECT_EQ(world.Post("Action=DoRemoveURL", {{"URLList", "lists"}}).text, Page("Configuration update failed!"));
  EXPECT_EQ(world.ConfigText(), kRules);
}

// The "lists" rule of kRules with the given Vars text, which starts with a space; an empty text
// gives no Vars line.
std::string Lists(const std::string& vars) { return Rule("/l.asp", 2, 1, vars.empty() ? "" : "Vars =" + vars + "\n"); }

TEST(VelkoraConfigDoSchemeOptions, StoresTheVariableOfScheme3) {
  const std::string updated = "Configuration update successful!";
  struct Case {
    const char* what;
    Fields form;
    std::string content;
    std::string rule;  // empty: the file is unchanged
  } cases[] = {
      {"a name", {{"URL", "myhost|81/catalog"}, {"VarName", "cat"}, {"B1", "Submit"}}, updated,
       Rule("/scripts/list.asp", 3, 2, "SubURLVar = string:'cat'\n")},
      {"rule name in another case", {{"URL", "MYHOST|81/CATALOG"}, {"VarName", "cat"}}, updated,
       Rule("/scripts/list.asp", 3, 2, "SubURLVar = string:'cat'\n")},
      {"hostile name", {{"URL", "myhost|81/catalog"}, {"VarName", kHostile}}, updated,
       Rule("/scripts/list.asp", 3, 2, std::string("SubURLVar = string:'") + kHostile + "'\n")},
      {"empty name", {{"URL", "myhost|81/catalog"}, {"VarName", ""}}, "Variable name can not be empty!", ""},
      {"line break", {{"URL", "myhost|81/catalog"}, {"VarName", "a\nb"}}, "Values can not contain line breaks!", ""},
      {"scheme 1 has no options", {{"URL", "myhost/shop"}, {"VarName", "x"}}, updated, ""},
      {"a rule that does not exist", {{"URL", "nothere"}, {"VarName", "x"}}, updated, ""},
  };
  // The success message also appears when nothing is stored, as for the scheme 1 rule or a name
  // that matches no rule. The rule name matches regardless of case, and the variable is stored
  // unescaped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    EXPECT_EQ(world.Post("Action=DoSchemeOptions", c.form).text, Page(c.content));
    if (c.rule.empty()) {
      EXPECT_EQ(world.ConfigText(), kRules);
    } else {
      // Only the catalog rule is checked, together with the rule order, since a stored variable
      // must not move or rename rules.
      EXPECT_EQ(RuleTree(world.configPath, "myhost|81/catalog"), c.rule);
      EXPECT_EQ(RuleNames(world.configPath), kRuleNames);
    }
  }
  AdminWorld world;
  world.configPath = UnreplaceablePath(world);
  world.UseConfig(kRules);
  EXPECT_EQ(world.Post("Action=DoSchemeOptions", {{"URL", "myhost|81/catalog"}, {"VarName", "cat"}}).text,
            Page("Configuration update failed!"));
  EXPECT_EQ(world.ConfigText(), kRules);
}

TEST(VelkoraConfigDoSchemeOptions, EditsTheListOfScheme2) {
  const std::string listPage = SchemePage(2);
  // A null page means the answer is not compared; only the stored list is checked.
  const char* const kAny = nullptr;  // the page is not checked
  struct Case {
    const char* what;
    Fields operation;
    const char* content;
    std::string vars;
  } cases[] = {
      {"add", {{"Add", "Add"}, {"Var", "d"}}, listPage.c_str(), " string:'a' string:'b' string:'c' string:'d'"},
      {"add compares with case", {{"Add", "1"}, {"Var", "B"}}, listPage.c_str(),
       " string:'a' string:'b' string:'c' string:'B'"},
      {"add hostile", {{"Add", "1"}, {"Var", kHostile}}, listPage.c_str(),
       std::string(" string:'a' string:'b' string:'c' string:'") + kHostile + "'"},
      {"add existing", {{"Add", "1"}, {"Var", "b"}}, "Variable with that name already exists!",
       " string:'a' string:'b' string:'c'"},
      {"add empty", {{"Add", "1"}, {"Var", ""}}, "Empty variable name is not accepted!",
       " string:'a' string:'b' string:'c'"},
      {"add a line break", {{"Add", "1"}, {"Var", "d\ne"}}, "Values can not contain line breaks!",
       " string:'a' string:'b' string:'c'"},
      {"remove", {{"Remove", "1"}, {"Var", "b"}}, listPage.c_str(), " string:'a' string:'c'"},
      {"remove what is not there", {{"Remove", "1"}, {"Var", "B"}}, "", " string:'a' string:'b' string:'c'"},
      {"up", {{"Up", "1"}, {"Var", "b"}}, listPage.c_str(), " string:'b' string:'a' string:'c'"},
      {"down", {{"Down", "1"}, {"Var", "b"}}, listPage.c_str(), " string:'a' string:'c' string:'b'"},
      {"up on the first", {{"Up", "1"}, {"Var", "a"}}, kAny, " string:'a' string:'b' string:'c'"},
      {"down on the last", {{"Down", "1"}, {"Var", "c"}}, kAny, " string:'a' string:'b' string:'c'"},
      {"up on what is not there", {{"Up", "1"}, {"Var", "x"}}, kAny, " string:'a' string:'b' string:'c'"},
      {"the first operation with a value wins", {{"Add", ""}, {"Down", "1"}, {"Remove", "1"}, {"Var", "a"}},
       listPage.c_str(), " string:'b' string:'c'"},
      {"no operation", {{"Var", "b"}}, listPage.c_str(), " string:'a' string:'b' string:'c'"},
  };
  // Add and Remove compare names with case: "B" is added beside "b", and removing "B" leaves the
  // list alone with empty content. Up on the first name or Down on the last leaves the order as it
  // is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    Fields form = c.operation;
    // The rule name goes first, ahead of the operation fields, as the first form field.
    form.insert(form.begin(), {"URL", "lists"});
    CgiAnswer answer = world.Post("Action=DoSchemeOptions", form);
    if (c.content != kAny) {
      // In the mixed case, Add's empty value does not count, and the expected list lacks "a",
      // which is the result of the Remove.
      EXPECT_EQ(answer.text, Page(c.content));
    }
    EXPECT_EQ(RuleTree(world.configPath, "lists"), Lists(c.vars));
    // No operation on the list may rename or move a rule.
    EXPECT_EQ(RuleNames(world.configPath), kRuleNames);
  }
}

// Adds a scheme 3 rule with hostile values the way a user goes through the pages.
TEST(VelkoraConfigJourney, HostileValuesAreEscapedOnEveryPageAndStoredUnchanged) {
  AdminWorld world;
  world.UseConfig(kEmptyConfig);
  const std::string name = Escaped(kHostileName);
  // The rule name and the script are posted raw; each page must show them escaped once.
  EXPECT_EQ(world.Post("Action=DoAddURL&OldURL=", RuleFields(kHostileName, "", kHostile, "3", "2")).text,
            Page(SchemePage(3, name)));
  // The hidden URL field is posted raw, as a browser sends it after reading the escaped page.
  EXPECT_EQ(world.Post("Action=DoSchemeOptions", {{"URL", kHostileName}, {"VarName", kHostile}}).text,
            Page("Configuration update successful!"));
  EXPECT_EQ(world.Get("Action=RemoveURL").text, Page(RuleListPage({name})));

  CgiAnswer form = world.Post("Action=AddURL&URL=GetSelected", {{"URLList", kHostileName}});
  std::string address = CheckedEditAddress(form.text, kHostileName);
  // kHostileEscaped escapes kHostile's existing "&amp;" again as "&amp;amp;", so a missing escape
  // or a double escape would both change the page.
  EXPECT_EQ(form.text, Page(RuleFormPage({address, name, "80", kHostileEscaped, 3, 2})));
  std::string query = HtmlUnescaped(address).substr(std::string(kScript).size() + 1);
  // Resubmitting through the form's own address must find the same rule and keep its variable.
  EXPECT_EQ(world.Post(query, RuleFields(kHostileName, "80", kHostile, "3", "2")).text,
            Page(SchemePage(3, name, kHostileEscaped)));

  // The file holds every hostile value exactly as posted, with no escaping.
  EXPECT_EQ(Tree(world.configPath), "{MAIN}\n{COMPURLS}\n  {" + std::string(kHostileName) + "}\n    Script = string:'" +
                                        kHostile + "'\n    Scheme = int:3\n    MatchURLExactly = int:2\n" +
                                        "    SubURLVar = string:'" + kHostile + "'\n");
  EXPECT_EQ(world.Post("Action=DoRemoveURL", {{"URLList", kHostileName}}).text,
            Page("URL removed from filter handling list!"));
  // Removing the only rule leaves the COMPURLS section in place, empty.
  EXPECT_EQ(Tree(world.configPath), "{MAIN}\n{COMPURLS}\n");
}

}  // namespace
