// The configuration checker: each usual mistake found at its line, a clean
// file passing, and the tree it reads being the loader's own.

#include "host/cli/ConfigCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"

namespace {

using config_test::Describe;
using config_test::ReadFile;
using config_test::WriteFile;

// Lines shared across cases: kMain is MAIN's one line, and kScheme1 with kScript makes a rule with
// both values the checker asks for. Each case then adds only the mistake it tests.
const char kMain[] = "    (int)Disable=0\n";
const char kScheme1[] = "        (int)Scheme=1\n";
const char kScript[] = "        (string)Script=/scripts/list.asp\n";

// MAIN's lines start at line 2; with one line in MAIN, the rules start at 5.
std::string File(const std::string& main, const std::string& rules) {
  // With kRule the file has nine lines: the rule begins on 5, its values are on 6 and 7, its end
  // is on 8 and the COMPURLS end is on 9.
  return "{ MAIN:\n" + main + "} MAIN;\n{ COMPURLS:\n" + rules + "} COMPURLS;\n";
}

std::string Rule(const std::string& name, const std::string& body) {
  // Writes the rule name on both the begin and the end line, so end names match unless a case
  // builds the lines itself.
  return "    { " + name + ":\n" + body + "    } " + name + ";\n";
}

const std::string kRule = Rule("host1/catalog", std::string(kScheme1) + kScript);

// Writes all begin lines first and then all end lines, so the nesting reaches levels deep.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{ a:\n";
  for (int i = 0; i < levels; ++i) text += "} a;\n";
  return text;
}

struct BadFile {
  const char* what;
  std::string text;
  long line;  // 0: the whole file
  std::string message;
  std::size_t count;  // all findings, so that one mistake is not told many times over
};

const BadFile kBadFiles[] = {
    {"unknown type", File("    (integer)Disable=0\n", kRule), 2,
     "ignored: unknown value type \"integer\" (int, float, string, double, int64)", 1},
    {"no equals sign", File("    (int)Disable\n", kRule), 2, "ignored: a value line without \"=\"", 1},
    {"nothing after equals", File("    (int)Disable=\n", kRule), 2, "ignored: nothing after \"=\"", 1},
    {"not a number", File("    (int)Disable=off\n", kRule), 2, "\"off\" is not a number of type int", 1},
    {"data beyond the field", File("    (string)Log=/" + std::string(1100, 'a') + "\n", kRule), 2,
     "ignored: the data is longer than 1023 characters", 1},
    {"line beyond the buffer", File("    (string)Log=/" + std::string(5000, 'a') + "\n", kRule), 2,
     "longer than 4095 characters", 1},
    {"end name differs",
     File(kMain, "    { host1/catalog:\n" + std::string(kScheme1) + kScript +
                     "    } host1/catalogue;\n    } host1/catalog;\n"),
     8, "ignored: section end \"host1/catalogue\" does not match the open section \"host1/catalog\"", 1},
    {"end with nothing open", "} MAIN;\n" + File(kMain, kRule), 1, "ignored: section end \"MAIN\" with no section open",
     1},
    {"begin without colon",
     File(kMain, "    { host1/catalog\n" + std::string(kScheme1) + kScript + "    } host1/catalog;\n"), 5,
     "section begin without \":\" after the name", 1},
    {"brace without blank", File(kMain, "    {host2/x:\n    } host2/x;\n" + kRule), 5,
     "ignored: \"{\" is not followed by a blank", 2},
    {"hash comment", "# rules\n" + File(kMain, kRule), 1, "ignored: comments begin with \";\"", 1},
    {"value without type", File("    Disable=0\n", kRule), 2, "ignored: no type before the name", 1},
    {"unclosed rule", File(kMain, "    { host1/catalog:\n" + std::string(kScheme1) + kScript), 5,
     "section \"host1/catalog\" is not closed before the end of the file", 3},
    {"port after a colon",
     File(kMain, "    { host1:8080/catalog:\n" + std::string(kScheme1) + kScript + "    } host1:8080/catalog;\n"), 5,
     "rule \"host1:8080/catalog\" is read as \"host1\", a rule for every URL of the host: a name ends at the first "
     "\":\"; a port is written host1|8080/catalog",
     5},
    {"misspelt rule value", File(kMain, Rule("host1/catalog", "        (int)Sheme=1\n" + std::string(kScript))), 6,
     "unknown name \"Sheme\" in rule \"host1/catalog\"; did you mean \"Scheme\"?", 2},
    {"misspelt MAIN value", File("    (string)Lgo=/tmp/filter.log\n", kRule), 2,
     "unknown name \"Lgo\" in MAIN; did you mean \"Log\"?", 1},
    {"unknown MAIN value", File("    (int)Verbose=1\n", kRule), 2,
     "unknown name \"Verbose\" in MAIN (the filter reads Disable, MatchURLExactly, Log)", 1},
    {"no Script", File(kMain, Rule("host1/catalog", kScheme1)), 5, "rule \"host1/catalog\" has no Script", 1},
    {"no Scheme", File(kMain, Rule("host1/catalog", kScript)), 5, "rule \"host1/catalog\" has no Scheme", 1},
    {"scheme 2", File(kMain, Rule("host1/catalog", "        (int)Scheme=2\n" + std::string(kScript))), 6,
     "Scheme 2 in rule \"host1/catalog\" passes its requests unchanged", 1},
    {"scheme 3 without variable", File(kMain, Rule("host1/catalog", "        (int)Scheme=3\n" + std::string(kScript))),
     5, "rule \"host1/catalog\" uses Scheme 3 without SubURLVar", 1},
    {"scheme as text", File(kMain, Rule("host1/catalog", "        (string)Scheme=1\n" + std::string(kScript))), 6,
     "(string)Scheme is not used: the filter reads Scheme as (int), so Scheme reads as 0", 1},
    {"repeated scheme", File(kMain, Rule("host1/catalog", std::string(kScheme1) + "        (int)Scheme=3\n" + kScript)),
     7, "Scheme again: the filter uses the first, on line 6", 1},
    {"policy out of range",
     File(kMain, Rule("host1/catalog", std::string(kScheme1) + "        (int)MatchURLExactly=5\n" + kScript)), 7,
     "MatchURLExactly 5 in rule \"host1/catalog\" acts as 0", 1},
    {"no MAIN", "{ COMPURLS:\n" + kRule + "} COMPURLS;\n", 0,
     "missing section MAIN: the filter passes every request unchanged", 1},
    {"no COMPURLS", "{ MAIN:\n" + std::string(kMain) + "} MAIN;\n", 0, "missing section COMPURLS", 1},
    {"misspelt COMPURLS", "{ MAIN:\n" + std::string(kMain) + "} MAIN;\n{ COMPURL:\n" + kRule + "} COMPURL;\n", 4,
     "section \"COMPURL\" is not read by the filter; did you mean \"COMPURLS\"?", 2},
    {"log folder missing", File("    (string)Log=/nonexistent-velkora/logs/filter.log\n", kRule), 2,
     "the folder \"/nonexistent-velkora/logs\" does not exist, so nothing is logged", 1},
    {"relative log", File("    (string)Log=filter.log\n", kRule), 2, "Log \"filter.log\" is a relative path", 1},
    {"names differing in case",
     File(kMain, kRule + Rule("HOST1/Catalog", "        (string)Script=/other.asp\n")), 9,
     "section \"HOST1/Catalog\" is section \"host1/catalog\" of line 5 (names ignore letter case)", 2},
    {"trailing slash", File(kMain, Rule("host1/catalog/", std::string(kScheme1) + kScript)), 5,
     "rule \"host1/catalog/\" ends with \"/\", so a request for \"/catalog\" does not match it", 1},
    {"port 80", File(kMain, Rule("host1|80/catalog", std::string(kScheme1) + kScript)), 5,
     "port 80 is left out of the match key; write \"host1/catalog\"", 1},
    {"no host", File(kMain, Rule("/catalog", std::string(kScheme1) + kScript)), 5, "has no host, so it never matches",
     1},
    {"value outside a section", File(kMain, kRule) + "(int)Disable=1\n", 10,
     "value \"Disable\" outside any section is not read by the filter", 1},
    {"value in COMPURLS", File(kMain, "    (string)Script=/s.asp\n" + kRule), 5,
     "value \"Script\" in COMPURLS is no rule", 1},
    // The loader passes over what lies deeper, so the checker must too rather than recurse.
    {"sections nested too deep", File(kMain, kRule) + Nested(100000), 266,
     "ignored: a section nested deeper than 256 levels is passed over", 2},
    // The reader makes no section MAIN and takes its end line for the end of the file.
    {"section named after a value", "(int)MAIN=1\n" + File(kMain, kRule), 4,
     "this end line stops the reader, as no section \"MAIN\" was made on line 2: the rest of the file is not read", 6},
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ConfigCheckTest : public ::testing::Test {
 protected:
  // Every call rewrites the same scratch file, so a path's content holds only until the next
  // Write.
  std::string Write(const std::string& text) {
    std::string path = scratch.File("velkora.conf");
    WriteFile(path, text);
    return path;
  }

  Outcome RunProgram(const std::string& arguments) {
    // The shell runs the built program with an empty stdin and captures both outputs in scratch
    // files, which are read back after it ends.
    std::string command = std::string(VELKORA_REWRITE_PROGRAM) + " " + arguments + " </dev/null >" +
                          scratch.File("stdout") + " 2>" + scratch.File("stderr");
    int raw = std::system(command.c_str());
    // status is -1 when the program did not exit normally, for example on a signal, so it can
    // match no expected exit code.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, ReadFile(scratch.File("stdout")), ReadFile(scratch.File("stderr"))};
  }

  config_test::ScratchDirectory scratch;
};

TEST_F(ConfigCheckTest, EachMistakeIsFoundAtItsLine) {
  // Each case goes through the library call, not the program. The trace names the case, and a
  // failure lists every finding as line: message.
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.what);
    std::string path = Write(bad.text);
    ConfigCheckResult result = CheckConfigFile(path.c_str());
    ASSERT_TRUE(result.readable);
    std::string all;
    bool found = false;
    for (const ConfigFinding& finding : result.findings) {
      all += std::to_string(finding.line) + ": " + finding.message + "\n";
      // A match needs the exact line but only the expected text somewhere in the message, so an
      // expected message may be just part of the real one.
      found = found || (finding.line == bad.line && finding.message.find(bad.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << all;
    // The count fails a case where one mistake yields extra findings, for example one for every
    // piece of an over-long line.
    EXPECT_EQ(result.findings.size(), bad.count) << all;
  }
}

TEST_F(ConfigCheckTest, FindingsComeInLineOrderWithWholeFileOnesLast) {
  std::string path = Write("{ MAIN:\n    (int)Lgo=1\n} MAIN;\n(int)Stray=1\n{ COMPURL:\n} COMPURL;\n# end\n");
  ConfigCheckResult result = CheckConfigFile(path.c_str());
  std::vector<long> lines;
  for (const ConfigFinding& finding : result.findings) lines.push_back(finding.line);
  EXPECT_EQ(lines, (std::vector<long>{2, 4, 5, 7, 0}));
}

// What the checker reports about must be what the filter gets.
TEST_F(ConfigCheckTest, ReadsTheTreeTheLoaderReads) {
  // Besides the example file and every bad case, there is a byte block with a non-hex line and a
  // byte block never closed. These compare the byte packing and the end-of-file paths too.
  std::vector<std::string> texts = {config_test::kExampleFile, "[ Data:\nDE\nxx\n7\n] Data;\n[ Open:\n1\n"};
  for (const BadFile& bad : kBadFiles) texts.push_back(bad.text);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 200));
    std::string path = Write(text);
    ConfigFile loaded(path.c_str(), 0);
    // Every bad file must still load, since the checker's findings are about files the loader
    // accepts.
    ASSERT_NE(loaded.Load(), 0);
    ConfigSection checked(static_cast<const char*>(nullptr));
    ASSERT_TRUE(CheckConfigFile(path.c_str(), &checked).readable);
    // Describe renders both trees the same way, so any difference between them shows as differing
    // text.
    EXPECT_EQ(Describe(checked), Describe(loaded));
  }
}

// As scripts/serve writes it for a site on port 8080.
const char kServeRule[] =
    "        (int)Scheme=1\n        (int)MatchURLExactly=0\n        (string)Script=/cgi-bin/dumper\n";

// Log points into the scratch folder so that the log folder exists. Ports are written with "|",
// the form the checker takes without a finding.
std::string ServeSample(const std::string& folder) {
  return "{ MAIN:\n    (int)Disable=0\n    (int)MatchURLExactly=0\n    (string)Log=" + folder +
         "/filter.log\n} MAIN;\n{ COMPURLS:\n" +
         Rule("127.0.0.1|8080/catalog", kServeRule) + Rule("localhost|8080/catalog", kServeRule) + "} COMPURLS;\n";
}

TEST_F(ConfigCheckTest, CleanFilesHaveNoFindings) {
  // The second file uses CRLF line ends, tabs, a section class, an upper-case type, an empty Log
  // and a hex value. It also has end names differing in case from their begin lines, a repeated
  // Vars value and a blank last line, and the test expects no finding for any of these.
  const std::string files[] = {
      ServeSample(scratch.Path()),
      // What the format allows beyond the plain form, read by the filter without fault.
      "; Velkora\r\n\r\n{ MAIN: (Options)\r\n\t(INT)Disable=1\r\n\t(string)Log=\r\n\t(int)MatchURLExactly=0x1\r\n} main;\r\n"
      "{ COMPURLS:\r\n    { host1|81/catalog:\r\n        (int)Scheme=3\r\n        (string)SubURLVar=path\r\n"
      "        (string)Script=/s.asp?mode=x\r\n        (int)MatchURLExactly=2\r\n    } HOST1|81/CATALOG;\r\n"
      "    { host1/:\r\n        (int)Scheme=1\r\n        (string)Script=/all.asp\r\n"
      "        (string)Vars=a\r\n        (string)Vars=b\r\n    } host1/;\r\n} COMPURLS;\r\n   \r\n",
  };
  std::vector<std::string> paths;
  for (const std::string& text : files) {
    // Files are numbered by the paths already made, so each text gets its own file.
    paths.push_back(scratch.File("clean" + std::to_string(paths.size()) + ".conf"));
    WriteFile(paths.back(), text);
  }
  // As the administration tool saves it, with logging switched off.
  paths.push_back(scratch.File("saved.conf"));
  // The last file is written by ConfigFile::Save rather than by hand, so the checker is held to
  // the form the writer produces.
  ConfigFile saved(paths.back().c_str(), 0);
  ConfigSection* main = saved.GetOrCreateSection("MAIN");
  main->SetInt("Disable", 0);
  main->SetText("Log", "");
  main->SetInt("MatchURLExactly", 1);
  ConfigSection* rule = saved.GetOrCreateSection("COMPURLS")->GetOrCreateSection("host1/catalog");
  rule->SetText("Script", "/scripts/list.asp");
  rule->SetInt("Scheme", 3);
  rule->SetInt("MatchURLExactly", 0);
  rule->SetText("SubURLVar", "path");
  ASSERT_NE(saved.Save(), 0);

  for (const std::string& path : paths) {
    SCOPED_TRACE(ReadFile(path));
    ConfigCheckResult result = CheckConfigFile(path.c_str());
    EXPECT_TRUE(result.readable);
    // Any finding at all fails the test and is shown with its line.
    for (const ConfigFinding& finding : result.findings) ADD_FAILURE() << finding.line << ": " << finding.message;
  }
}

TEST_F(ConfigCheckTest, ProgramPrintsFindingsAndSummary) {
  std::string clean = Write(ServeSample(scratch.Path()));
  // The clean sample must give status 0, with only the OK summary on stdout.
  Outcome ok = RunProgram("--check " + clean);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, clean + ": OK\n");
  EXPECT_EQ(ok.err, "");

  // Reuses the scratch path of the clean file. This text lacks COMPURLS and misspells it, giving
  // one line finding and one whole-file finding, printed in that order before the count.
  std::string bad = Write("{ MAIN:\n    (int)Disable=0\n} MAIN;\n{ COMPURL:\n} COMPURL;\n");
  Outcome warned = RunProgram("--check " + bad);
  EXPECT_EQ(warned.status, 1);
  EXPECT_EQ(warned.out, bad + ":4: section \"COMPURL\" is not read by the filter; did you mean \"COMPURLS\"?\n" + bad +
                            ": missing section COMPURLS: the filter passes every request unchanged\n" + bad +
                            ": 2 warnings\n");
  EXPECT_EQ(warned.err, "");
}

TEST_F(ConfigCheckTest, UnreadableFilesAndMisuseExitWithTwo) {
  // A path that does not exist, and the scratch folder itself, which the checker reports as a
  // directory.
  std::vector<std::string> unreadable = {scratch.File("missing.conf"), scratch.Path()};
  // Permissions do not stop root.
  if (geteuid() != 0) {
    unreadable.push_back(Write(File(kMain, kRule)));
    // Mode 0 removes read permission, so opening the file fails for any user but root.
    chmod(unreadable.back().c_str(), 0);
  }
  for (const std::string& path : unreadable) {
    SCOPED_TRACE(path);
    Outcome failed = RunProgram("--check " + path);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    // Only the fixed part of the message is checked, because the reason after it comes from
    // strerror.
    EXPECT_NE(failed.err.find("cannot read the configuration file '" + path + "'"), std::string::npos) << failed.err;
  }
  std::string config = Write(File(kMain, kRule));
  // Misuse cases: no path, --check combined with --config, and extra arguments after the path.
  // Each must exit with 2 and print nothing on stdout.
  for (const std::string& arguments : {std::string("--check"), "--check " + config + " --config " + config,
                                       "--check " + config + " host1 80 /catalog"}) {
    SCOPED_TRACE(arguments);
    Outcome misuse = RunProgram(arguments);
    EXPECT_EQ(misuse.status, 2);
    EXPECT_EQ(misuse.out, "");
  }
}

}  // namespace
