#include "platform/FileTime.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Sleep.h"

namespace {

class FileTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velkora-filetime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/velkora.conf";
  }
  void TearDown() override {
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  void Write(const char* content) { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; }
  void SetTime(time_t seconds, long nanoseconds) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  FileTime Stamp() {
    FileTime stamp;
    EXPECT_TRUE(ReadFileTime(path.c_str(), &stamp));
    return stamp;
  }

  std::string folder;
  std::string path;
};

TEST_F(FileTimeTest, ARewriteWithinTheSameSecondChangesTheStamp) {
  Write("[MAIN]\n");
  FileTime before;
  FileTime after;
  // Retried until both writes fall into one second, which is the case that matters.
  for (int attempt = 0; attempt < 10; ++attempt) {
    before = Stamp();
    SleepMilliseconds(20);
    Write("[MAIN]\n[COMPURLS]\n");
    after = Stamp();
    if (after.seconds == before.seconds) break;
  }
  EXPECT_EQ(after.seconds, before.seconds);
  EXPECT_NE(after, before);
  EXPECT_TRUE(before < after);
}

TEST_F(FileTimeTest, StampsDifferByANanosecondAndAnOlderTimeIsADifferentOne) {
  Write("x");
  SetTime(1000000000, 2);
  FileTime newer = Stamp();
  EXPECT_EQ(newer.seconds, 1000000000);
  EXPECT_EQ(newer.nanoseconds, 2);
  SetTime(1000000000, 1);
  FileTime older = Stamp();
  EXPECT_NE(older, newer);
  EXPECT_TRUE(older < newer);
  EXPECT_FALSE(newer < older);
}

TEST_F(FileTimeTest, AMissingFileLeavesTheStampAlone) {
  FileTime stamp;
  stamp.seconds = 42;
  stamp.nanoseconds = 7;
  EXPECT_FALSE(ReadFileTime(path.c_str(), &stamp));
  EXPECT_FALSE(ReadFileTime(nullptr, &stamp));
  EXPECT_EQ(stamp.seconds, 42);
  EXPECT_EQ(stamp.nanoseconds, 7);
}

}  // namespace
