/*
 * Tests ReadFileTime's nanosecond stamps on a real file in a fresh temporary folder, FileTime's
 * equality and ordering, and StampMayRepeatMilliseconds against stamps built from the current
 * clock. SetTime sets both the access and write times through utimensat, so a test can fix a stamp
 * exactly.
 */
#include "platform/FileTime.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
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
    // 20 ms, the same as kFileStampTickMilliseconds, so the rewrite should land in a later clock
    // tick.
    SleepMilliseconds(20);
    Write("[MAIN]\n[COMPURLS]\n");
    after = Stamp();
    if (after.seconds == before.seconds) break;
  }
  // Fails only if all ten tries crossed a second boundary.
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
  // Moving the time back by one nanosecond must give a stamp that differs and orders before the
  // first.
  SetTime(1000000000, 1);
  FileTime older = Stamp();
  EXPECT_NE(older, newer);
  EXPECT_TRUE(older < newer);
  EXPECT_FALSE(newer < older);
}

// Only a stamp within a clock tick of now can be given again by a later write.
TEST(StampMayRepeatTest, OnlyWithinATickOfNow) {
  struct Case {
    const char* name;
    std::int64_t offsetMilliseconds;
    bool mayRepeat;
  };
  const Case cases[] = {
      {"now", 0, true},
      {"half a tick ago", -static_cast<std::int64_t>(kFileStampTickMilliseconds) / 2, true},
      {"a second ago", -1000, false},
      {"a day ago", -86400000, false},
      {"an hour ahead", 3600000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct timespec now;
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    // Now plus the offset, in nanoseconds; for example, half a tick ago is 10 ms earlier with the
    // 20 ms tick.
    std::int64_t nanoseconds = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec +
                               c.offsetMilliseconds * 1000000;
    FileTime stamp;
    stamp.seconds = nanoseconds / 1000000000;
    stamp.nanoseconds = nanoseconds % 1000000000;
    unsigned int repeat = StampMayRepeatMilliseconds(stamp);
    EXPECT_EQ(repeat != 0, c.mayRepeat) << repeat;
    // With the 20 ms tick, a stamp at now gives (20000000 − 0) / 1000000 + 1 = 21. A stamp just
    // under a tick ahead gives at most 39 + 1 = 40.
    EXPECT_LE(repeat, 2 * kFileStampTickMilliseconds + 1);
  }
  // INT64_MIN and INT64_MAX would overflow nowSeconds minus seconds. They are turned away by the
  // whole-second check first and give 0.
  FileTime distant;
  distant.seconds = INT64_MIN;
  EXPECT_EQ(StampMayRepeatMilliseconds(distant), 0u);
  distant.seconds = INT64_MAX;
  EXPECT_EQ(StampMayRepeatMilliseconds(distant), 0u);
}

TEST_F(FileTimeTest, AMissingFileLeavesTheStampAlone) {
  FileTime stamp;
  stamp.seconds = 42;
  stamp.nanoseconds = 7;
  // A missing file must leave 42 s and 7 ns untouched.
  EXPECT_FALSE(ReadFileTime(path.c_str(), &stamp));
  EXPECT_FALSE(ReadFileTime(nullptr, &stamp));
  EXPECT_EQ(stamp.seconds, 42);
  EXPECT_EQ(stamp.nanoseconds, 7);
}

}  // namespace
