#include "config/ConfigFile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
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

struct stat Status(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status;
}

// Permission bits do not stop root, and the tests run as root in CI: there
// action runs in a child process as the user nobody, elsewhere right here as
// the user running the tests. Its result, or -1 when it could not be run.
int AsUnprivilegedUser(const std::function<int()>& action) {
  if (geteuid() != 0) return action();
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(255);
    _exit(action() & 0xFF);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int SaveA(const std::string& path) {
  ConfigFile config(path.c_str(), 1);
  config.SetInt("A", 1);
  return config.Save();
}

// A tree big enough that its file exceeds any small size limit.
// Save while files may grow to at most limit bytes, as on a full disk: writes
// beyond it fail. -1 when the limit cannot be set.
std::int32_t SaveWithinFileSize(ConfigFile& config, rlim_t limit) {
  struct rlimit previous {};
  if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return -1;
  struct rlimit limited = previous;
  limited.rlim_cur = limit;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  std::int32_t result = -1;
  if (setrlimit(RLIMIT_FSIZE, &limited) == 0) {
    result = config.Save();
    setrlimit(RLIMIT_FSIZE, &previous);
  }
  std::signal(SIGXFSZ, previousHandler);
  return result;
}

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
  EXPECT_EQ(SaveWithinFileSize(config, 256), 0);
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

// Regression: since saving renamed a new file over the old one, a user who
// may write the file but not its folder could no longer save at all.
TEST(ConfigFileTest, SaveWhereOnlyTheFileIsWritableRewritesItInPlace) {
  ScratchDirectory directory;
  const std::string path = directory.File("shared.cfg");
  WriteFile(path, kSavedFile);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const ino_t inode = Status(path).st_ino;
  ASSERT_EQ(chmod(directory.Path().c_str(), 0555), 0);
  const int saved = AsUnprivilegedUser([&] { return SaveA(path); });
  // A new file is no file that may be written.
  const int created = AsUnprivilegedUser([&] { return SaveA(directory.File("new.cfg")); });
  ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(ReadFile(path), "(int)A=1\n");
  EXPECT_EQ(Status(path).st_ino, inode);
  EXPECT_EQ(Mode(path), 0666u);
  EXPECT_EQ(directory.Listing(), "shared.cfg\n");
}

TEST(ConfigFileTest, SaveOfAReadOnlyFileReturnsZero) {
  ScratchDirectory directory;
  const std::string path = directory.File("ro.cfg");
  WriteFile(path, kSavedFile);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(directory.Path().c_str(), 0777), 0);
  EXPECT_EQ(AsUnprivilegedUser([&] { return SaveA(path); }), 0);
  EXPECT_EQ(ReadFile(path), kSavedFile);
  EXPECT_EQ(directory.Listing(), "ro.cfg\n");
}

// Regression: a save by root left the file owned by root, and one whose new
// file could not take the file's group changed the group.
TEST(ConfigFileTest, SaveKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to other users and groups";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDirectory directory;
  ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);

  // Root saves a file of nobody's: replaced by a new file with its owner.
  const std::string path = directory.File("owned.cfg");
  WriteFile(path, kSavedFile);
  ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const ino_t inode = Status(path).st_ino;
  EXPECT_EQ(SaveA(path), 1);
  EXPECT_EQ(ReadFile(path), "(int)A=1\n");
  EXPECT_NE(Status(path).st_ino, inode);
  EXPECT_EQ(Status(path).st_uid, nobody->pw_uid);
  EXPECT_EQ(Status(path).st_gid, nobody->pw_gid);
  EXPECT_EQ(Mode(path), 0640u);

  // nobody saves its file of group root in its own folder: nobody cannot
  // give a new file that group, so the file is rewritten in place.
  const std::string folder = directory.File("nobody");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string grouped = folder + "/grouped.cfg";
  WriteFile(grouped, kSavedFile);
  ASSERT_EQ(chown(grouped.c_str(), nobody->pw_uid, 0), 0);
  ASSERT_EQ(chmod(grouped.c_str(), 0664), 0);
  const ino_t groupedInode = Status(grouped).st_ino;
  EXPECT_EQ(AsUnprivilegedUser([&] { return SaveA(grouped); }), 1);
  EXPECT_EQ(ReadFile(grouped), "(int)A=1\n");
  EXPECT_EQ(Status(grouped).st_ino, groupedInode);
  EXPECT_EQ(Status(grouped).st_gid, 0u);
  EXPECT_EQ(directory.Listing(), "nobody\nowned.cfg\n");
}

// Regression: a rename left the file's other hard links with the old text.
TEST(ConfigFileTest, SaveReachesEveryHardLink) {
  ScratchDirectory directory;
  const std::string path = directory.File("linked.cfg");
  const std::string other = directory.File("other.cfg");
  WriteFile(path, kSavedFile);
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  EXPECT_EQ(SaveA(path), 1);
  EXPECT_EQ(ReadFile(other), "(int)A=1\n");
  EXPECT_EQ(Status(path).st_ino, Status(other).st_ino);

  // Room for the new text is taken before the file changes, so a size limit
  // leaves the old text whole.
  WriteFile(path, "(int)Old=1\n");
  ConfigFile config(path.c_str(), 1);
  FillLarge(config);
  EXPECT_EQ(SaveWithinFileSize(config, 256), 0);
  EXPECT_EQ(ReadFile(other), "(int)Old=1\n");
  EXPECT_EQ(directory.Listing(), "linked.cfg\nother.cfg\n");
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
