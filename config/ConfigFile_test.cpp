#include "config/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "config/ConfigTestSupport.h"

using config_test::Describe;
using config_test::ReadFile;
using config_test::ScratchDirectory;
using config_test::WriteFile;

namespace {

const char kSavedFile[] =
    "(string)Log=c:\\logs\\velkora.log\n"
    "(int)Disable=0\n"
    "{ MAIN:\n"
    "    (float)Ratio=0.250000\n"
    "    (double)Scale=1E-07\n"
    "    (int64)Limit=12345678901\n"
    "    (string)Vars=page\n"
    "    (string)Vars=id\n"
    "    (int)Item[a]=1\n"
    "    { Paths: (Sample.Handler)\n"
    "        (string)Root=data files \n"
    "    } Paths;\n"
    "} MAIN;\n"
    "{ Plugin: {2A}\n"
    "    [ Data:\n"
    "    DE\n"
    "    0\n"
    "    ] Data;\n"
    "} Plugin;\n";

mode_t Mode(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// A tree big enough that its file exceeds any small size limit.
void FillLarge(ConfigSection& root) {
  ConfigSection* section = root.GetOrCreateSection("COMPURLS");
  for (int i = 0; i < 200; ++i) section->AddTextElement("Rule", "/catalog/cat/12/page/3", nullptr);
}

TEST(ConfigFileTest, LoadThenSaveReproducesTheFile) {
  ScratchDirectory directory;
  const std::string path = directory.File("velkora.cfg");
  WriteFile(path, kSavedFile);
  ConfigFile config(path.c_str(), 1);
  ASSERT_EQ(config.Load(), 1);
  EXPECT_STREQ(config.SectionByName("main")->SectionByName("PATHS")->ValueByName("root")->AsText(), "data files ");
  ASSERT_EQ(config.Save(), 1);
  EXPECT_EQ(ReadFile(path), kSavedFile);
}

// Regression: a file nested some 7,500 sections deep overflowed the stack of
// the reader and killed the process.
TEST(ConfigFileTest, DeeplyNestedFileLoadsUpToTheNestingLimit) {
  ScratchDirectory directory;
  const std::string path = directory.File("deep.cfg");
  struct Row {
    int levels;
    bool closed;
  };
  for (const Row& row : {Row{7500, true}, Row{7500, false}, Row{kMaxSectionDepth, true}}) {
    SCOPED_TRACE(std::to_string(row.levels) + (row.closed ? " closed" : " open"));
    WriteFile(path, config_test::NestedFile(row.levels, row.closed));
    ConfigFile config(path.c_str(), 0);
    ASSERT_EQ(config.Load(), 1);
    const ConfigSection* deepest = nullptr;
    EXPECT_EQ(config_test::ChainDepth(config, &deepest), kMaxSectionDepth);
    EXPECT_EQ(deepest->ValueByName("Level")->AsInt(), kMaxSectionDepth);
    EXPECT_EQ(config.ValueByName("Top")->AsInt(), 1);
    EXPECT_EQ(config.ValueByName("After")->AsInt(), row.closed ? 1 : 0);
  }
}

TEST(ConfigFileTest, SaveRefusesATreeNestedDeeperThanAFileMay) {
  ScratchDirectory directory;
  const std::string path = directory.File("deep.cfg");
  WriteFile(path, kSavedFile);
  ConfigFile config(path.c_str(), 1);
  config_test::AddChain(config, 100000);
  EXPECT_EQ(config.Save(), 0);
  EXPECT_EQ(ReadFile(path), kSavedFile);
  EXPECT_EQ(directory.Listing(), "deep.cfg\n");
}

TEST(ConfigFileTest, LoadOfAMissingOrEmptyFile) {
  ScratchDirectory directory;
  const std::string path = directory.File("new.cfg");
  ConfigFile config(path.c_str(), 2);
  EXPECT_EQ(config.Load(), 0);
  EXPECT_EQ(config.Count(), 0);
  // The administration tool then creates the file by saving.
  config.GetOrCreateSection("MAIN");
  config.GetOrCreateSection("COMPURLS");
  ASSERT_EQ(config.Save(), 1);
  EXPECT_EQ(ReadFile(path), "{ MAIN:\n} MAIN;\n{ COMPURLS:\n} COMPURLS;\n");

  WriteFile(path, "");
  ConfigFile empty(path.c_str(), 0);
  EXPECT_EQ(empty.Load(), 1);
  EXPECT_EQ(empty.Count(), 0);
  ASSERT_EQ(empty.Save(), 1);
  EXPECT_EQ(ReadFile(path), "");

  ConfigFile directoryPath(directory.Path().c_str(), 0);
  EXPECT_EQ(directoryPath.Load(), 0);
}

TEST(ConfigFileTest, LoadAddsToWhatTheTreeHolds) {
  ScratchDirectory directory;
  const std::string path = directory.File("twice.cfg");
  WriteFile(path, "(int)A=1\n{ S:\n(int)B=2\n} S;\n");
  ConfigFile config(path.c_str(), 0);
  ASSERT_EQ(config.Load(), 1);
  ASSERT_EQ(config.Load(), 1);
  EXPECT_EQ(Describe(config), "A = int:1 int:1\n{S}\n  B = int:2 int:2\n");
}

TEST(ConfigFileTest, OnlyFileBoundSectionsLoadAndSave) {
  ScratchDirectory directory;
  const std::string path = directory.File("bound.cfg");
  WriteFile(path, "{ S:\n} S;\n");
  ConfigFile config(path.c_str(), 0);
  ASSERT_EQ(config.Load(), 1);
  ConfigSection* sub = config.SectionByName("S");
  EXPECT_EQ(sub->Load(), 0);
  EXPECT_EQ(sub->Save(), 0);
  ConfigSection byName(path.c_str());
  EXPECT_EQ(byName.Load(), 0);
  EXPECT_EQ(byName.Save(), 0);
  EXPECT_EQ(byName.Count(), 0);
  EXPECT_EQ(ReadFile(path), "{ S:\n} S;\n");
}

TEST(ConfigFileTest, RenamingTheRootRedirectsSave) {
  ScratchDirectory directory;
  ConfigFile config(directory.File("first.cfg").c_str(), 0);
  config.SetInt("A", 1);
  config.SetName(directory.File("second.cfg").c_str());
  ASSERT_EQ(config.Save(), 1);
  EXPECT_EQ(directory.Listing(), "second.cfg\n");
}

TEST(ConfigFileTest, SaveKeepsPermissionsAndFollowsLinks) {
  ScratchDirectory directory;
  const std::string path = directory.File("perm.cfg");
  WriteFile(path, "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ConfigFile config(path.c_str(), 1);
  config.SetInt("A", 1);
  ASSERT_EQ(config.Save(), 1);
  EXPECT_EQ(Mode(path), 0640u);

  const mode_t previousMask = umask(022);
  ConfigFile fresh(directory.File("fresh.cfg").c_str(), 1);
  ASSERT_EQ(fresh.Save(), 1);
  umask(previousMask);
  EXPECT_EQ(Mode(directory.File("fresh.cfg")), 0644u);

  const std::string link = directory.File("link.cfg");
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  ConfigFile throughLink(link.c_str(), 1);
  throughLink.SetInt("B", 2);
  ASSERT_EQ(throughLink.Save(), 1);
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadFile(path), "(int)B=2\n");
}

// Regression: a failed save used to report success and leave a truncated file.
TEST(ConfigFileTest, FailedSaveReturnsZeroAndKeepsTheOldFile) {
  ScratchDirectory directory;
  const std::string path = directory.File("keep.cfg");
  WriteFile(path, kSavedFile);
  ConfigFile config(path.c_str(), 1);
  FillLarge(config);

  // The disk fills up: writes beyond the size limit fail.
  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limited = previous;
  limited.rlim_cur = 256;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::int32_t result = config.Save();
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), kSavedFile);
  EXPECT_EQ(directory.Listing(), "keep.cfg\n");

  // The target cannot be replaced: it is a directory.
  const std::string occupied = directory.File("occupied");
  ASSERT_EQ(mkdir(occupied.c_str(), 0755), 0);
  ConfigFile onDirectory(occupied.c_str(), 1);
  onDirectory.SetInt("A", 1);
  EXPECT_EQ(onDirectory.Save(), 0);
  EXPECT_EQ(directory.Listing(), "keep.cfg\noccupied\n");

  ConfigFile nowhere(directory.File("missing/dir.cfg").c_str(), 1);
  EXPECT_EQ(nowhere.Save(), 0);
}

TEST(ConfigFileTest, SaveWithoutWritePermissionReturnsZero) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  ScratchDirectory directory;
  const std::string path = directory.File("ro.cfg");
  WriteFile(path, kSavedFile);
  ConfigFile config(path.c_str(), 1);
  config.SetInt("A", 1);

  ASSERT_EQ(chmod(directory.Path().c_str(), 0555), 0);
  EXPECT_EQ(config.Save(), 0);
  ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadFile(path), kSavedFile);

  // A read-only file in a writable directory is not replaced either.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(config.Save(), 0);
  EXPECT_EQ(ReadFile(path), kSavedFile);
  EXPECT_EQ(directory.Listing(), "ro.cfg\n");
}

TEST(ConfigFileTest, AllocationFailuresGiveZeroAndLoseNothing) {
  ScratchDirectory directory;
  const std::string path = directory.File("alloc.cfg");
  WriteFile(path, kSavedFile);
  ConfigFile reference(path.c_str(), 0);
  ASSERT_EQ(reference.Load(), 1);

  // Every allocation of a load may fail; the result never claims more than it read.
  bool loaded = false;
  for (long successes = 0; !loaded; ++successes) {
    ConfigFile config(path.c_str(), 0);
    FailAllocationsAfter(successes);
    const std::int32_t result = config.Load();
    ResetAllocationFailure();
    if (successes == 0) {
      EXPECT_EQ(result, 0);
    }
    loaded = result == 1 && Describe(config) == Describe(reference);
  }

  // Every allocation of a save may fail; the old file stays whole until one succeeds.
  ConfigFile changed(path.c_str(), 0);
  changed.SetInt("Extra", 5);
  bool saved = false;
  for (long successes = 0; !saved; ++successes) {
    FailAllocationsAfter(successes);
    const std::int32_t result = changed.Save();
    ResetAllocationFailure();
    saved = result == 1;
    if (!saved) {
      ASSERT_EQ(ReadFile(path), kSavedFile) << successes;
    }
    ASSERT_EQ(directory.Listing(), "alloc.cfg\n") << successes;
  }
  EXPECT_EQ(ReadFile(path), "(int)Extra=5\n");
}

}  // namespace
