/*
 * Tests FileLease against a real file in a fresh temporary folder: each test writes a small file,
 * opens it through FileLease, and checks what Open returns and what Leased and Unchanged report
 * after writers, renames, touches and removals. Tests that need a real read lease probe with
 * LeasesWork and skip where the kernel or file system refuses one. Others call
 * RefuseFileLeases(true) to force the settling-time path, and TearDown always turns that off
 * again, so a later test can lease.
 */
#include "platform/FileLease.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/Sleep.h"

namespace {

class FileLeaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velkora-filelease-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/velkora.conf";
    Write(path, "{ MAIN:\n} MAIN;\n");
  }
  void TearDown() override {
    RefuseFileLeases(false);
    unlink(path.c_str());
    unlink((path + ".new").c_str());
    rmdir(folder.c_str());
  }
  static void Write(const std::string& file, const char* content) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  }
  // Whether this process can take a read lease on the file at all.
  bool LeasesWork() {
    FileLease probe;
    // With UINT_MAX milliseconds a file written moments ago never counts as settled, so quiet here
    // can only come from a lease.
    return probe.Open(path.c_str(), UINT_MAX) == FileLease::Result::quiet && probe.Leased();
  }

  std::string folder;
  std::string path;
};

TEST_F(FileLeaseTest, AFileHeldOpenForWritingIsBusyUntilClosed) {
  if (!LeasesWork()) GTEST_SKIP() << "no read lease can be taken here";
  int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  FileLease lease;
  // Even a file whose change has long settled.
  EXPECT_EQ(lease.Open(path.c_str(), 0), FileLease::Result::busy);
  EXPECT_FALSE(lease.Leased());
  close(writer);
  // UINT_MAX again, so quiet proves the lease was taken once the writer closed, not that the file
  // settled.
  EXPECT_EQ(lease.Open(path.c_str(), UINT_MAX), FileLease::Result::quiet);
  EXPECT_TRUE(lease.Leased());
}

TEST_F(FileLeaseTest, WithoutALeaseAFileIsQuietOnceItsChangeIsSettleOld) {
  RefuseFileLeases(true);
  FileLease lease;
  // 3600000 ms is one hour; SetUp wrote the file within that hour, so Settled answers false.
  EXPECT_EQ(lease.Open(path.c_str(), 3600000), FileLease::Result::busy);
  // With 0 ms any age of zero or more counts as settled.
  EXPECT_EQ(lease.Open(path.c_str(), 0), FileLease::Result::quiet);
  EXPECT_FALSE(lease.Leased());
}

TEST_F(FileLeaseTest, AMissingFileIsUnavailable) {
  FileLease lease;
  EXPECT_EQ(lease.Open((folder + "/missing").c_str(), 0), FileLease::Result::unavailable);
  EXPECT_EQ(lease.Open(nullptr, 0), FileLease::Result::unavailable);
  // A failed Open leaves no descriptor, and SinceOpen answers written for that.
  EXPECT_FALSE(lease.Unchanged(path.c_str()));
}

// Whatever makes a read of the file possibly not one whole version of it.
TEST_F(FileLeaseTest, UnchangedSeesWritesRenamesAndTouches) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    bool unchanged;
  };
  // Reading touches none of size, write time or change time. Same-size text leaves only the stamps
  // to tell it apart. Renaming over or removing the file leaves path not naming the opened file,
  // which gives replaced.
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, true},
      {"read", [](const std::string& file) { std::ifstream(file).get(); }, true},
      {"written in place", [](const std::string& file) { Write(file, "{ MAIN:\n} MAIN;\n{ COMPURLS:\n"); }, false},
      {"same size in place", [](const std::string& file) { Write(file, "{ MAIX:\n} MAIN;\n"); }, false},
      {"renamed over",
       [](const std::string& file) {
         Write(file + ".new", "{ MAIN:\n} MAIN;\n");
         std::rename((file + ".new").c_str(), file.c_str());
       },
       false},
      {"touched",
       [](const std::string& file) {
         struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         utimensat(AT_FDCWD, file.c_str(), times, 0);
       },
       false},
      {"removed", [](const std::string& file) { unlink(file.c_str()); }, false},
  };
  // Without a lease, so that a write in place does not wait for it.
  RefuseFileLeases(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten each round because earlier cases removed or replaced it.
    Write(path, "{ MAIN:\n} MAIN;\n");
    FileLease lease;
    ASSERT_EQ(lease.Open(path.c_str(), 0), FileLease::Result::quiet);
    // Lets the clock move past the stamps Open recorded, so a change makes different ones.
    SleepMilliseconds(2);
    c.change(path);
    EXPECT_EQ(lease.Unchanged(path.c_str()), c.unchanged);
    lease.Close();
    // After Close, SinceOpen always answers written.
    EXPECT_FALSE(lease.Unchanged(path.c_str()));
  }
}

// A writer that opens the leased file waits until the lease is given back, and the
// kernel's notice of it does not end the process.
TEST_F(FileLeaseTest, AWriterWaitsForTheLeaseAndTheProcessLivesOn) {
  FileLease lease;
  ASSERT_EQ(lease.Open(path.c_str(), 0), FileLease::Result::quiet);
  // With 0 ms the file is quiet either way, so only Leased shows which path Open took.
  if (!lease.Leased()) GTEST_SKIP() << "no read lease can be taken here";
  std::atomic<bool> opened{false};
  std::thread writer([&] {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    opened = true;
    if (fd >= 0) close(fd);
  });
  SleepMilliseconds(100);
  EXPECT_FALSE(opened.load());
  // The writer is still blocked in open, so it has not truncated anything yet.
  EXPECT_TRUE(lease.Unchanged(path.c_str()));
  // Giving the lease back lets the writer's open return; the process surviving the lease break is
  // itself the check.
  lease.Close();
  writer.join();
  EXPECT_TRUE(opened.load());
}

void IgnoreSignal(int) {}

// The lease's notice would reach a handler that expects SIGURG for itself.
TEST_F(FileLeaseTest, NoLeaseWhenTheProcessHandlesSigurg) {
  struct sigaction handler = {};
  handler.sa_handler = &IgnoreSignal;
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGURG, &handler, &previous), 0);
  FileLease lease;
  // The handler makes Open skip the lease, and with 0 ms it is still quiet by settling.
  EXPECT_EQ(lease.Open(path.c_str(), 0), FileLease::Result::quiet);
  EXPECT_FALSE(lease.Leased());
  EXPECT_EQ(lease.Open(path.c_str(), 3600000), FileLease::Result::busy);
  // Restored so later tests can take a lease.
  sigaction(SIGURG, &previous, nullptr);
}

}  // namespace
