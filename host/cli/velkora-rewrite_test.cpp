// Runs the built velkora-rewrite program as an administrator would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "filter/FilterTestSupport.h"

namespace {

// The configuration the tests load: MatchURLExactly set in MAIN and one rule for host1/catalog
// that leads to /scripts/list.asp, which the tests below expect to turn "/catalog/a/1" into
// "/scripts/list.asp?a=1".
const char kConfig[] =
    "{ MAIN:\n    (int)MatchURLExactly=1\n} MAIN;\n"
    "{ COMPURLS:\n    { host1/catalog:\n        (int)Scheme=1\n        (string)Script=/scripts/list.asp\n"
    "    } host1/catalog;\n} COMPURLS;\n";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class RewriteProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = folder / "velkora.cfg";
    WriteFile(config, kConfig);
  }

  // Standard input always comes from a file, an empty one by default, so the reading mode sees end
  // of input at once; the three streams are caught in files of the scratch folder and read back
  // after the run.
  Outcome Run(const std::string& arguments, const std::string& input = "") {
    WriteFile(folder / "stdin", input);
    std::string command = std::string(VELKORA_REWRITE_PROGRAM) + " " + arguments + " <" + (folder / "stdin") + " >" +
                          (folder / "stdout") + " 2>" + (folder / "stderr");
    int raw = std::system(command.c_str());
    // -1 when the program did not exit normally, for example when a signal ended it, so it never
    // matches an expected 0, 1 or 2.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, ReadFile(folder / "stdout"), ReadFile(folder / "stderr")};
  }

  ScratchFolder folder;
  std::string config;
};

TEST_F(RewriteProgramTest, OneRequestFromTheArguments) {
  Outcome rewritten = Run("--config " + config + " host1 80 /catalog/a/1");
  EXPECT_EQ(rewritten.status, 0);
  EXPECT_EQ(rewritten.out, "/scripts/list.asp?a=1\n");
  EXPECT_EQ(rewritten.err, "");

  // The same URL on port 81 is not rewritten, so the program prints it as it came and exits 1.
  Outcome unchanged = Run("--config " + config + " host1 81 /catalog/a/1");
  EXPECT_EQ(unchanged.status, 1);
  EXPECT_EQ(unchanged.out, "/catalog/a/1\n");
  EXPECT_EQ(unchanged.err, "");
}

TEST_F(RewriteProgramTest, TraceWritesTheFilterLinesWithoutStamp) {
  Outcome traced = Run("--trace --config " + config + " host1 80 /catalog/a/1");
  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.out, "/scripts/list.asp?a=1\n");
  // The filter's lines go through TraceLog, which adds only a line break, with no time stamp.
  EXPECT_EQ(traced.err,
            "Parsing URL 'host1/catalog/a/1' with parameters '/a/1'\n"
            "Generated URL '/scripts/list.asp?a=1'\n");
}

TEST_F(RewriteProgramTest, UsageErrorsAndUnloadableConfiguration) {
  // Each case must exit 2 with nothing on standard output: no options at all, no --config,
  // --config without a name, two request words instead of three, an unknown option, and a
  // configuration file that cannot be loaded.
  const std::string cases[] = {
      "",
      "host1 80 /catalog/a/1",
      "--config",
      "--config " + config + " host1 80",
      "--config " + config + " --verbose host1 80 /catalog/a/1",
      "--config " + folder / "missing.cfg" + " host1 80 /catalog/a/1",
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    Outcome failed = Run(arguments);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("velkora-rewrite: "), std::string::npos);
  }
  // The load failure message names the file that could not be loaded.
  EXPECT_NE(Run("--config " + folder / "missing.cfg" + " host1 80 /x").err.find("missing.cfg"), std::string::npos);
}

TEST_F(RewriteProgramTest, RequestsFromStandardInput) {
  Outcome lines = Run("--config " + config,
                      "host1 80 /catalog/a/1\n"
                      "host1 80 /other\n"
                      "\n"
                      "only two\n"
                      "host1\t80   /catalog/b/2\r\n");
  EXPECT_EQ(lines.status, 0);
  EXPECT_EQ(lines.out, "/scripts/list.asp?a=1\n/other\n\n/scripts/list.asp?b=2\n");
  EXPECT_EQ(lines.err, "velkora-rewrite: line 4: expected HOST PORT URL\n");
}

}  // namespace
