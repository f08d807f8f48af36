// Runs the built VelkoraConfig as a web server does and checks the whole answer
// and what it leaves in the registry and the configuration file: the frame, the
// dispatch of actions and images, start-up failures, the registry page with
// DoConfig and the general options with DoGeneral. The rule pages are in
// VelkoraConfigRules_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/VelkoraConfigTestSupport.h"

namespace {

using namespace admin_test;

using Content = std::string (*)(const AdminWorld&);

// A file name with markup, quotes and ampersands (and no "/").
const char kHostilePathName[] = "a\"b<c>&d&amp;'.cfg";

// Each test builds a fresh AdminWorld, puts a registry entry and configuration file in place with
// UseConfig or Prepare, runs the program through Run, Get or Post, and compares the whole answer
// with Page wrapped around the expected content. The expected content comes from helpers of type
// Content, which take the world so that the start page can show that world's own escaped
// configuration path. After the run, each test checks what is left behind: the file text, the
// registry text, the folder listing, or section trees read back with SectionTree or Tree. Table
// rows carry a label that SCOPED_TRACE prints when a row fails.
std::string StartPage(const AdminWorld& world) { return RegistryPage(Escaped(world.configPath)); }
// The General page for kRules, going by the DoGeneral cases below: the first flag is Disable
// ticked, the second is Exact ticked, then the log path, so kRules has Disable off, Exact on and
// this log file.
std::string RulesGeneralPage(const AdminWorld&) { return GeneralPage(false, true, "/var/log/velkora.log"); }
std::string NewRulePage(const AdminWorld&) { return RuleFormPage(RuleForm()); }
// RemoveURL lists the rules of kRules as names, in this order.
std::string RulesListPage(const AdminWorld&) { return RuleListPage({"myhost/shop", "myhost|81/catalog", "lists"}); }
// An image number of zero or one that is not a number does not count as an image request, yet no
// page body follows either, so only the empty frame is expected.
std::string Nothing(const AdminWorld&) { return ""; }

// The rows show that Action is read only from the query string, that its value compares with case,
// and that only the first Action counts. Any unknown value falls back to the start page.
TEST(VelkoraConfigPages, EveryActionShowsItsPageAndChangesNothing) {
  struct Case {
    const char* what;
    const char* query;  // null: no QUERY_STRING at all
    const char* body;
    Content content;
  } cases[] = {
      {"no query string", nullptr, "", StartPage},
      {"empty action", "Action=", "", StartPage},
      {"unknown action", "Action=Nope", "", StartPage},
      {"action names compare with case", "Action=general", "", StartPage},
      {"a handler's name in another case runs no handler", "Action=doconfig", "", StartPage},
      {"SchemeOptions shows the start page", "Action=SchemeOptions", "", StartPage},
      {"General", "Action=General", "", RulesGeneralPage},
      {"the variable's name ignores case", "aCTION=General", "", RulesGeneralPage},
      {"the first value wins", "Action=General&Action=AddURL", "", RulesGeneralPage},
      {"AddURL", "Action=AddURL", "", NewRulePage},
      {"GetSelected without a selection", "Action=AddURL&URL=GetSelected", "", NewRulePage},
      {"GetSelected compares with case", "Action=AddURL&URL=getselected", "URLList=myhost%2Fshop", NewRulePage},
      {"RemoveURL", "Action=RemoveURL", "", RulesListPage},
      {"an action in the body is not seen", "", "Action=General", StartPage},
      {"image number zero", "_$Image$Int$_=0&Action=General", "", Nothing},
      {"image number that is no number", "_$Image$Int$_=abc&Action=General", "", Nothing},
      {"empty image number falls through", "_$Image$Int$_=&Action=General", "", RulesGeneralPage},
      {"an image in the body is not seen", "Action=General", "_$Image$Int$_=5", RulesGeneralPage},
  };
  // Each row gets its own world, so a write made by one row cannot leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    // The second field tells Run whether QUERY_STRING exists at all, so a null query runs with the
    // variable unset instead of set to "".
    CgiAnswer answer = world.Run({c.query != nullptr ? c.query : "", c.query != nullptr, c.body, {}});
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.text, Page(c.content(world)));
    // Showing a page must not touch either store: the file still holds kRules and the registry
    // still names configPath.
    EXPECT_EQ(world.ConfigText(), kRules);
    EXPECT_EQ(world.RegistryText(), world.configPath);
  }
}

// A SCRIPT_NAME with quotes, markup and an ampersand must reach every generated address and the
// frame only in escaped form.
TEST(VelkoraConfigPages, ScriptNameIsEscapedInEveryAddress) {
  const std::string hostile = "/cgi-bin/a\"b<c>&d";
  const std::string escaped = Escaped(hostile);
  struct Case {
    const char* query;
    Content content;
  } cases[] = {
      {"", StartPage},
      {"Action=General", RulesGeneralPage},
      {"Action=AddURL", NewRulePage},
      {"Action=RemoveURL", RulesListPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    AdminWorld world;
    world.UseConfig(kRules);
    CgiAnswer answer = world.Run({c.query, true, "", {"SCRIPT_NAME=" + hostile}});
    // The expected page swaps the plain kScript in the content for the escaped name, and Page also
    // gets that name, because the frame builds its own addresses from it.
    EXPECT_EQ(answer.text, Page(Replaced(c.content(world), kScript, escaped), Login(), escaped));
  }
}

// Each Login holds the shown user, the logon name, the host and the auth type.
TEST(VelkoraConfigPages, LoginPanelShowsTheAccountEscaped) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    Login login;
  } cases[] = {
      {"without authentication", {}, {"", "", Escaped(HostName()), ""}},
      {"a server's authenticated user", {"REMOTE_USER=alice", "AUTH_TYPE=Basic"},
       {"alice", "alice", Escaped(HostName()), "Basic"}},
      {"the platform's own names win",
       {"REMOTE_USER=alice", "AUTH_USER=bob", "LOGON_USER=CORP\\bob", "AUTH_TYPE=Negotiate", "COMPUTERNAME=WEB1"},
       {"bob", "CORP\\bob", "WEB1", "Negotiate"}},
      {"hostile values",
       {std::string("AUTH_USER=") + kHostile, "LOGON_USER=a&b", "AUTH_TYPE=\"x\"", "COMPUTERNAME=<h>"},
       {kHostileEscaped, "a&amp;b", "&lt;h&gt;", "&quot;x&quot;"}},
  };
  // In the rows, AUTH_USER beats REMOTE_USER for the user and LOGON_USER beats it for the logon
  // name. COMPUTERNAME replaces the escaped HostName(), and every value is escaped when it is
  // shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    CgiAnswer answer = world.Run({"Action=RemoveURL", true, "", c.environment});
    EXPECT_EQ(answer.text, Page(RulesListPage(world), c.login));
  }
}

// Any nonempty Int value, even -1 or +7x, and any Str value makes an image request; the variable
// names ignore case. An Action beside it is never dispatched.
TEST(VelkoraConfigPages, AnImageRequestGetsTheEmptyImageAndNothingElse) {
  const char* queries[] = {
      "_$Image$Int$_=5",
      "_$Image$Int$_=65536",  // only the low 16 bits name the resource; still a request
      "_$Image$Int$_=-1",
      "_$Image$Int$_=+7x",
      "_$image$int$_=3",
      "_$Image$Str$_=logo",
      "_$Image$Str$_=LOGO%2541",
      "_$Image$Int$_=&_$Image$Str$_=x",
      "Action=DoGeneral&_$Image$Int$_=1",
      "Action=DoRemoveURL&_$Image$Str$_=a+b",
  };
  // Image answers must not depend on start-up, so each query also runs with no registry store. The
  // file is compared only in the ready state, because noStore has no file.
  for (Start start : {Start::ready, Start::noStore}) {
    for (const char* query : queries) {
      SCOPED_TRACE(query);
      AdminWorld world;
      Prepare(world, start);
      // The body posts a removal and Disable=ON, so a handler that ran by mistake would change
      // kRules.
      CgiAnswer answer = world.Run({query, true, "URLList=lists&Disable=ON", {}});
      EXPECT_EQ(answer.exitCode, 0);
      EXPECT_EQ(answer.text, kImageAnswer);
      if (start == Start::ready) {
        EXPECT_EQ(world.ConfigText(), kRules);
      }
    }
  }
}

// ErrorDocument(1) goes with a missing store or a key without a value, and ErrorDocument(2) with a
// missing file or an empty path. The start page shows no error, and Do handlers add "Init
// failure!" and write nothing.
TEST(VelkoraConfigStartUp, WithoutAConfigurationPagesShowTheErrorDocumentAndHandlersChangeNothing) {
  struct Case {
    const char* what;
    Start start;
    const char* query;
    Fields form;
    std::string content;  // {path} stands for the page's escaped path
  } cases[] = {
      {"start page", Start::noStore, "", {}, RegistryPage("")},
      {"misspelt action is the start page", Start::noStore, "Action=Generals", {}, RegistryPage("")},
      {"SchemeOptions", Start::noStore, "Action=SchemeOptions", {}, ErrorDocument(1) + RegistryPage("")},
      {"General", Start::noStore, "Action=General", {}, ErrorDocument(1)},
      {"AddURL", Start::noStore, "Action=AddURL", {}, ErrorDocument(1)},
      {"RemoveURL", Start::noStore, "Action=RemoveURL", {}, ErrorDocument(1)},
      {"key without the value", Start::keyWithoutValue, "Action=General", {}, ErrorDocument(1)},
      {"DoGeneral", Start::noStore, "Action=DoGeneral", {{"Disable", "ON"}, {"LogFile", "x"}},
       ErrorDocument(1) + "Init failure!"},
      {"DoAddURL", Start::noStore, "Action=DoAddURL&OldURL=",
       {{"URL", "a/b"}, {"PORT", "80"}, {"Script", "/s"}, {"Scheme", "1"}}, ErrorDocument(1) + "Init failure!"},
      {"DoAddURL checks start-up first", Start::noStore, "Action=DoAddURL", {{"URL", ""}},
       ErrorDocument(1) + "Init failure!"},
      {"DoRemoveURL", Start::noStore, "Action=DoRemoveURL", {{"URLList", "lists"}},
       ErrorDocument(1) + "Init failure!"},
      {"DoSchemeOptions", Start::noStore, "Action=DoSchemeOptions", {{"URL", "lists"}, {"Add", "1"}, {"Var", "x"}},
       ErrorDocument(1) + "Init failure!"},
      {"missing file: start page shows the path", Start::missingFile, "", {}, "{path}"},
      {"missing file: General", Start::missingFile, "Action=General", {}, ErrorDocument(2)},
      {"missing file: DoGeneral", Start::missingFile, "Action=DoGeneral", {{"Disable", "ON"}},
       ErrorDocument(2) + "Init failure!"},
      {"missing file: DoAddURL", Start::missingFile, "Action=DoAddURL",
       {{"URL", "a/b"}, {"PORT", "80"}, {"Script", "/s"}}, ErrorDocument(2) + "Init failure!"},
      {"empty path: General", Start::emptyPath, "Action=General", {}, ErrorDocument(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    Prepare(world, c.start);
    std::string registryBefore = world.RegistryText();
    CgiAnswer answer = world.Post(c.query, c.form);
    EXPECT_EQ(answer.exitCode, 0);
    // "{path}" can only become the real path after Prepare has made the folder, so the row holds
    // this marker and the escaped path of missing.cfg is put in here.
    std::string content = c.content == "{path}" ? RegistryPage(Escaped(world.folder.File("missing.cfg"))) : c.content;
    EXPECT_EQ(answer.text, Page(content));
    // An empty listing shows that no handler made a file in the folder, not even the missing one.
    EXPECT_EQ(world.folder.Listing(), "");
    EXPECT_EQ(world.RegistryText(), registryBefore);
  }
}

// The registry names a file that does not exist; its hostile name must still show escaped, while a
// page that needs the file gets ErrorDocument(2).
TEST(VelkoraConfigStartUp, StartPageShowsAnUnloadablePathEscaped) {
  AdminWorld world;
  std::string path = world.folder.File(std::string("no-") + kHostilePathName);
  world.SetRegistry(path);
  EXPECT_EQ(world.Get("").text, Page(RegistryPage(Escaped(path))));
  EXPECT_EQ(world.Get("Action=AddURL").text, Page(ErrorDocument(2)));
}

// The configuration file DoConfig makes for a new path.
const char kMadeConfig[] = "{ MAIN:\n} MAIN;\n{ COMPURLS:\n} COMPURLS;\n";

// The registry write and the file creation are independent: each can fail while the other
// succeeds, and their messages are joined in that order. An error from start-up is put before the
// save message.
TEST(VelkoraConfigDoConfig, StoresThePathAndMakesTheFileWhenMissing) {
  const std::string saved = "Configuration saved successfuly!";
  const std::string registryProblem = "Can't save configuration - registry problem";
  const std::string notCreated = " The configuration file could not be created!";
  struct Case {
    const char* what;
    Start start;
    std::string relativePath;  // below the world's folder; "" posts an empty path
    std::string content;
    bool registryWritten;
    bool fileMade;
  } cases[] = {
      {"new file", Start::ready, "new.cfg", saved, true, true},
      {"hostile path", Start::ready, kHostilePathName, saved, true, true},
      {"empty path", Start::ready, "", saved + notCreated, true, false},
      {"folder missing", Start::ready, "missing/new.cfg", saved + notCreated, true, false},
      {"no configuration at start-up", Start::noStore, "new.cfg", ErrorDocument(1) + saved, true, true},
      {"configuration unloadable at start-up", Start::missingFile, "new.cfg", ErrorDocument(2) + saved, true, true},
      {"registry store unusable", Start::brokenStore, "new.cfg", ErrorDocument(1) + registryProblem, false, true},
      {"registry write fails", Start::valueIsFolder, "new.cfg", ErrorDocument(1) + registryProblem, false, true},
      {"registry and file both fail", Start::brokenStore, "missing/new.cfg",
       ErrorDocument(1) + registryProblem + notCreated, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    Prepare(world, c.start);
    std::string registryBefore = world.RegistryText();
    // An empty relativePath posts an empty Config value and not a folder path.
    std::string path = c.relativePath.empty() ? "" : world.folder.File(c.relativePath);
    CgiAnswer answer = world.Post("Action=DoConfig", {{"Config", path}, {"B1", "Submit"}});
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.text, Page(c.content));
    // When the registry write succeeds, the registry holds exactly the posted path, even "" and
    // even when the file could not be made.
    EXPECT_EQ(world.RegistryText(), c.registryWritten ? path : registryBefore);
    if (c.fileMade) {
      EXPECT_EQ(config_test::ReadFile(path), kMadeConfig);
    }
    // A failed creation must leave nothing at the path; the empty path has nothing to check.
    if (!c.fileMade && !path.empty()) {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    // DoConfig never rewrites the old file; this holds only where one exists, that is in the ready
    // state.
    if (c.start == Start::ready) {
      EXPECT_EQ(world.ConfigText(), kRules);
    }
  }
}

// The path is read from the registry again on each request, so a stored path takes effect at once.
// The newly made file holds empty sections, so General shows every option off.
TEST(VelkoraConfigDoConfig, TheNextRequestUsesTheNewPath) {
  AdminWorld world;
  std::string path = world.folder.File(kHostilePathName);
  world.Post("Action=DoConfig", {{"Config", path}});
  EXPECT_EQ(world.Get("").text, Page(RegistryPage(Escaped(path))));
  EXPECT_EQ(world.Get("Action=General").text, Page(GeneralPage(false, false, "")));

  // Storing "" empties the registry, and later pages then fail as an unloadable path with
  // ErrorDocument(2).
  world.Post("Action=DoConfig", {{"Config", ""}});
  EXPECT_EQ(world.RegistryText(), "");
  EXPECT_EQ(world.Get("").text, Page(RegistryPage("")));
  EXPECT_EQ(world.Get("Action=General").text, Page(ErrorDocument(2)));
}

// DoConfig makes a file only when none exists. Here the comment and layout of the other file
// survive, and General reads Disable=1 from it.
TEST(VelkoraConfigDoConfig, AnExistingFileIsLeftAsItIs) {
  AdminWorld world;
  world.UseConfig(kRules);
  std::string other = world.folder.File("other.cfg");
  const std::string otherText = "; kept as written\n{ MAIN:\n  (int)Disable=1\n} MAIN;\n";
  config_test::WriteFile(other, otherText);
  EXPECT_EQ(world.Post("Action=DoConfig", {{"Config", other}}).text, Page("Configuration saved successfuly!"));
  EXPECT_EQ(config_test::ReadFile(other), otherText);
  EXPECT_EQ(world.ConfigText(), kRules);
  EXPECT_EQ(world.RegistryText(), other);
  EXPECT_EQ(world.Get("Action=General").text, Page(GeneralPage(true, false, "")));
}

// A CR or LF anywhere in the path, even at the end, is refused before anything is stored. The
// registry keeps the old path and the folder holds only the first file.
TEST(VelkoraConfigDoConfig, LineBreaksInThePathAreRefused) {
  for (const char* path : {"/tmp/a\nb.cfg", "/tmp/a\rb.cfg", "/tmp/ab.cfg\n"}) {
    AdminWorld world;
    world.UseConfig(kRules);
    EXPECT_EQ(world.Post("Action=DoConfig", {{"Config", path}}).text, Page("Values can not contain line breaks!"));
    EXPECT_EQ(world.RegistryText(), world.configPath);
    EXPECT_EQ(world.folder.Listing(), "velkora.cfg\n");
  }
}

// Builds the expected MAIN section tree. For example, Main(1, "/l.log", 1) gives "Disable =
// int:1\nLog = string:'/l.log'\nMatchURLExactly = int:1\n", and an empty log leaves out the Log
// line.
std::string Main(int disable, const char* log, int exact) {
  std::string tree = "Disable = int:" + std::to_string(disable) + "\n";
  // A String with no text is written but does not read back (config/ConfigSectionText.cpp).
  if (*log != '\0') tree += std::string("Log = string:'") + log + "'\n";
  return tree + "MatchURLExactly = int:" + std::to_string(exact) + "\n";
}

// Disable is 1 only for ON in any case, or else 0. Exact is stored as its number, with 0 when it
// is missing or not a number. The log text is kept as posted, with its blanks.
TEST(VelkoraConfigDoGeneral, StoresTheOptionsAndShowsThemAgain) {
  struct Case {
    const char* what;
    Fields form;
    std::string main;
    std::string page;
  } cases[] = {
      {"all set", {{"Disable", "ON"}, {"Exact", "1"}, {"LogFile", "/l.log"}, {"B1", "Submit"}}, Main(1, "/l.log", 1),
       GeneralPage(true, true, "/l.log")},
      {"nothing ticked, log emptied", {{"LogFile", ""}}, Main(0, "", 0), GeneralPage(false, false, "")},
      {"nothing posted", {}, Main(0, "", 0), GeneralPage(false, false, "")},
      {"Disable compares without case", {{"Disable", "on"}}, Main(1, "", 0), GeneralPage(true, false, "")},
      {"Disable other than ON", {{"Disable", "yes"}}, Main(0, "", 0), GeneralPage(false, false, "")},
      {"Exact is a number", {{"Exact", "2"}}, Main(0, "", 2), GeneralPage(false, true, "")},
      {"Exact not a number", {{"Exact", "abc"}}, Main(0, "", 0), GeneralPage(false, false, "")},
      {"blanks around the log path stay", {{"LogFile", " /a b.log "}}, Main(0, " /a b.log ", 0),
       GeneralPage(false, false, " /a b.log ")},
      {"hostile log path", {{"LogFile", kHostile}}, Main(0, kHostile, 0), GeneralPage(false, false, kHostileEscaped)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(kRules);
    // Taken before the post, so that the check after it proves DoGeneral rewrote only MAIN and
    // left the rules as they were.
    std::string rulesBefore = SectionTree(world.configPath, {"COMPURLS"});
    EXPECT_EQ(world.Post("Action=DoGeneral", c.form).text, Page("CFG file saved!"));
    EXPECT_EQ(SectionTree(world.configPath, {"MAIN"}), c.main);
    EXPECT_EQ(SectionTree(world.configPath, {"COMPURLS"}), rulesBefore);
    // Loading General again shows that the stored values read back, with the log path escaped on
    // the page.
    EXPECT_EQ(world.Get("Action=General").text, Page(c.page));
  }
}

// DoGeneral adds whatever values or sections the file lacks. A MAIN that is missing is added after
// COMPURLS, and an empty file gets only MAIN.
TEST(VelkoraConfigDoGeneral, MakesWhatTheFileLacks) {
  struct Case {
    const char* what;
    const char* config;
    std::string tree;
  } cases[] = {
      {"values missing", "{ MAIN:\n} MAIN;\n{ COMPURLS:\n} COMPURLS;\n",
       "{MAIN}\n  Disable = int:1\n  Log = string:'/l.log'\n  MatchURLExactly = int:2\n{COMPURLS}\n"},
      {"MAIN missing", "{ COMPURLS:\n} COMPURLS;\n",
       "{COMPURLS}\n{MAIN}\n  Disable = int:1\n  Log = string:'/l.log'\n  MatchURLExactly = int:2\n"},
      {"empty file", "", "{MAIN}\n  Disable = int:1\n  Log = string:'/l.log'\n  MatchURLExactly = int:2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    world.UseConfig(c.config);
    // Before the post, a file with no values shows every option off and an empty log.
    EXPECT_EQ(world.Get("Action=General").text, Page(GeneralPage(false, false, "")));
    EXPECT_EQ(world.Post("Action=DoGeneral", {{"Disable", "ON"}, {"Exact", "2"}, {"LogFile", "/l.log"}}).text,
              Page("CFG file saved!"));
    EXPECT_EQ(Tree(world.configPath), c.tree);
  }
}

// A refusal or a failed save must leave the old file text as it was and leave no other file in the
// folder.
TEST(VelkoraConfigDoGeneral, RefusalsAndFailuresLeaveTheFile) {
  struct Case {
    const char* what;
    Fields form;
    bool unreplaceable;
    std::string content;
  } cases[] = {
      {"line feed in the log path", {{"Disable", "ON"}, {"LogFile", "/a\n{ X:"}}, false,
       "Values can not contain line breaks!"},
      {"carriage return in the log path", {{"LogFile", "/a\r"}}, false, "Values can not contain line breaks!"},
      {"save fails", {{"Disable", "ON"}, {"LogFile", "/l.log"}}, true, "Error saving CFG file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminWorld world;
    // The path is set before UseConfig so that kRules is written at the location where the later
    // save cannot replace the file.
    if (c.unreplaceable) world.configPath = UnreplaceablePath(world);
    world.UseConfig(kRules);
    EXPECT_EQ(world.Post("Action=DoGeneral", c.form).text, Page(c.content));
    EXPECT_EQ(world.ConfigText(), kRules);
    // The expected listing is the file name alone: the folder path and one separator are cut off.
    // With folder /t and file /t/velkora.cfg the result is "velkora.cfg\n", so no extra file may
    // remain.
    EXPECT_EQ(world.folder.Listing(), world.configPath.substr(world.folder.Path().size() + 1) + "\n");
  }
}

}  // namespace
