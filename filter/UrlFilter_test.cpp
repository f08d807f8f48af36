#include "filter/UrlFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigSection.h"
#include "filter/FilterTestSupport.h"

namespace {

// A configuration whose one rule sends /catalog/... to script; log names MAIN/Log
// (no Log value when null).
std::string Config(const std::string& script, const char* log = nullptr) {
  std::string main = "{ MAIN:\n    (int)MatchURLExactly=1\n";
  if (log != nullptr) main += std::string("    (string)Log=") + log + "\n";
  return main + "} MAIN;\n{ COMPURLS:\n    { host1/catalog:\n        (int)Scheme=1\n        (string)Script=" + script +
         "\n    } host1/catalog;\n} COMPURLS;\n";
}

class UrlFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    setenv("VELKORA_REGISTRY", (folder / "registry").c_str(), 1);
    configPath = folder / "velkora.cfg";
  }
  void TearDown() override { unsetenv("VELKORA_REGISTRY"); }

  // The URL the filter gives /catalog/x/1 on host1:80, or "" when it passes.
  static std::string Rewrite(UrlFilter& filter, const char* url = "/catalog/x/1") {
    FakeNotification notification("host1", "80", url);
    DWORD status = filter.HttpFilterProc(&notification.context, SF_NOTIFY_PREPROC_HEADERS, &notification.headers);
    if (status != SF_STATUS_REQ_HANDLED_NOTIFICATION) return "";
    return notification.request.CurrentUrl();
  }

  ScratchFolder folder;
  std::string configPath;
};

TEST_F(UrlFilterTest, ReloadsWhenTheStampChangesEitherWay) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;
  EXPECT_EQ(filter.loaded.load(), 1);
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  // The content alone does not count: the stamp decides.
  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000000);
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  SetStamp(configPath, 1000000100);
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  EXPECT_FALSE(filter.ReloadIfChanged());

  WriteFile(configPath, Config("/c.asp"));
  SetStamp(configPath, 900000000);
  EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
  EXPECT_EQ(filter.readers.load(), 0);
}

TEST_F(UrlFilterTest, RegistryValueSetLaterTakesEffect) {
  WriteFile(configPath, Config("/a.asp", (folder / "filter.log").c_str()));
  UrlFilter filter;
  EXPECT_EQ(filter.config, nullptr);
  EXPECT_EQ(Rewrite(filter), "");

  ASSERT_TRUE(SetRegisteredPath(configPath));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  // Only the request after the value appeared could log.
  std::string log = ReadFile(folder / "filter.log");
  EXPECT_EQ(log.find("Filer not initialized"), std::string::npos);
  EXPECT_NE(log.find("Generated URL '/a.asp?x=1'"), std::string::npos);
}

TEST_F(UrlFilterTest, MissingFileIsTriedAgainAndDeletedFileKeepsTheLoadedOne) {
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;
  EXPECT_NE(filter.config, nullptr);
  EXPECT_EQ(filter.loaded.load(), 0);
  EXPECT_EQ(Rewrite(filter), "");

  WriteFile(configPath, Config("/a.asp"));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  unlink(configPath.c_str());
  EXPECT_FALSE(filter.ReloadIfChanged());
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
}

// A registry text that does not fit configPath is refused, never cut or overrun.
TEST_F(UrlFilterTest, OverlongRegisteredPathIsRefused) {
  std::string longPath = folder.path + "/" + std::string(300 - folder.path.size(), 'p');
  WriteFile(configPath, Config("/a.asp"));
  ASSERT_TRUE(SetRegisteredPath(longPath));
  UrlFilter filter;
  EXPECT_EQ(filter.config, nullptr);
  EXPECT_EQ(filter.loaded.load(), 0);
  EXPECT_STREQ(filter.configPath, "");
  EXPECT_EQ(Rewrite(filter), "");

  std::string fitting(UrlFilter::kPathSize - 1 - configPath.size(), '/');
  ASSERT_TRUE(SetRegisteredPath(fitting + configPath));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  EXPECT_EQ(std::string(filter.configPath).size(), UrlFilter::kPathSize - 1);
}

TEST_F(UrlFilterTest, EndReadWithoutBeginReadStaysAtZero) {
  // Loaded, so that nested BeginRead calls of this one thread never start a reload.
  WriteFile(configPath, Config("/a.asp"));
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;
  EXPECT_EQ(filter.EndRead(), 0);
  EXPECT_EQ(filter.BeginRead(), 1);
  EXPECT_EQ(filter.BeginRead(), 2);
  EXPECT_EQ(filter.EndRead(), 1);
  EXPECT_EQ(filter.EndRead(), 0);
  EXPECT_EQ(filter.EndRead(), 0);
}

// A reload waits for the reader inside; a request arriving meanwhile waits too and
// then reads the new configuration.
TEST_F(UrlFilterTest, ReloadWaitsForReadersAndHoldsBackNewOnes) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;
  ConfigSection* first = filter.Configuration();
  ASSERT_NE(first, nullptr);

  filter.BeginRead();
  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000100);
  std::atomic<bool> reloaded{false};
  std::atomic<bool> admitted{false};
  std::thread reloader([&] {
    reloaded = filter.ReloadIfChanged();
  });
  while (filter.reloading.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string late;
  std::thread latecomer([&] {
    late = Rewrite(filter);
    admitted = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(reloaded.load());
  EXPECT_FALSE(admitted.load());
  EXPECT_EQ(filter.Configuration(), first);
  filter.EndRead();

  reloader.join();
  latecomer.join();
  EXPECT_TRUE(reloaded.load());
  EXPECT_EQ(late, "/b.asp?x=1");
  EXPECT_EQ(filter.readers.load(), 0);
}

// Requests on several threads while the file is saved over and over: every answer
// comes from one whole configuration, old or new.
TEST_F(UrlFilterTest, ConcurrentRequestsSeeOneWholeConfiguration) {
  std::string logPath = folder / "filter.log";
  WriteFile(configPath, Config("/a.asp", logPath.c_str()));
  ConfigSection treeA(configPath.c_str(), 0);
  ASSERT_NE(treeA.Load(), 0);
  WriteFile(configPath, Config("/b.asp", logPath.c_str()));
  ConfigSection treeB(configPath.c_str(), 0);
  ASSERT_NE(treeB.Load(), 0);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;

  std::atomic<bool> stop{false};
  std::atomic<int> seenA{0}, seenB{0}, wrong{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        std::string url = Rewrite(filter);
        if (url == "/a.asp?x=1") {
          ++seenA;
        } else if (url == "/b.asp?x=1") {
          ++seenB;
        } else {
          ++wrong;
        }
      }
    });
  }
  std::thread writer([&] {
    for (int round = 0; !stop; ++round) {
      (round % 2 == 0 ? treeA : treeB).Save();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });
  // A second is enough for several reloads; wait longer only until both were seen.
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1) ||
         ((seenA == 0 || seenB == 0) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  writer.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(seenA.load(), 0);
  EXPECT_GT(seenB.load(), 0);
  EXPECT_EQ(filter.readers.load(), 0);
  EXPECT_EQ(filter.reloading.load(), 0);
}

class UrlFilterLogTest : public UrlFilterTest {
 protected:
  // Loads a configuration with the given MAIN/Log (none when null) and rewrites once.
  std::string RewriteWithLog(const char* log) {
    WriteFile(configPath, Config("/a.asp", log));
    EXPECT_TRUE(SetRegisteredPath(configPath));
    UrlFilter filter;
    return Rewrite(filter);
  }
};

TEST_F(UrlFilterLogTest, NoLogValueWritesNoFile) {
  for (const char* log : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(RewriteWithLog(log), "/a.asp?x=1");
    std::vector<std::string> entries = folder.Entries();
    EXPECT_EQ(entries.size(), 2u);  // the configuration and the registry
  }
}

TEST_F(UrlFilterLogTest, MissingFolderDropsTheLineAndStillRewrites) {
  std::string log = folder / "missing/filter.log";
  EXPECT_EQ(RewriteWithLog(log.c_str()), "/a.asp?x=1");
  EXPECT_FALSE(FileExists(folder / "missing"));
}

TEST_F(UrlFilterLogTest, LinesCarryAStampAndAreAppended) {
  std::string log = folder / "filter.log";
  EXPECT_EQ(RewriteWithLog(log.c_str()), "/a.asp?x=1");
  EXPECT_EQ(RewriteWithLog(log.c_str()), "/a.asp?x=1");
  std::string text = ReadFile(log);
  const char* const messages[] = {"Parsing URL 'host1/catalog/x/1' with parameters '/x/1'",
                                  "Generated URL '/a.asp?x=1'"};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << text;
    std::string line = text.substr(start, end - start);
    // "<time>, <date>:  <message>"
    std::size_t stamp = line.find(":  ");
    ASSERT_NE(stamp, std::string::npos) << line;
    std::size_t comma = line.find(", ");
    EXPECT_TRUE(comma > 0 && comma < stamp) << line;
    EXPECT_EQ(line.substr(stamp + 3), messages[i % 2]);
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << text;
}

// Several threads log long messages at once; each line arrives whole, and a message
// longer than the buffer is cut to 4095 bytes.
TEST_F(UrlFilterLogTest, ThreadsNeverInterleaveAndLongMessagesAreCut) {
  std::string log = folder / "filter.log";
  WriteFile(configPath, Config("/a.asp", log.c_str()));
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;

  const std::string oversized(5000, 'z');
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      std::string body(1500, static_cast<char>('a' + t));
      for (int i = 0; i < 50; ++i) {
        filter.BeginRead();
        filter.WriteLog("%d:%s", t, body.c_str());
        filter.EndRead();
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  filter.BeginRead();
  filter.WriteLog("%s", oversized.c_str());
  filter.EndRead();

  std::string text = ReadFile(log);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 201u);
  for (std::size_t i = 0; i < 200; ++i) {
    std::size_t message = lines[i].find(":  ");
    ASSERT_NE(message, std::string::npos);
    std::string body = lines[i].substr(message + 3);
    ASSERT_EQ(body.size(), 1502u) << lines[i].substr(0, 80);
    EXPECT_EQ(body.find_first_not_of(body[2], 2), std::string::npos);
    EXPECT_EQ(body[0] - '0', body[2] - 'a');
  }
  std::size_t message = lines[200].find(":  ");
  ASSERT_NE(message, std::string::npos);
  EXPECT_EQ(lines[200].substr(message + 3), std::string(4095, 'z'));
}

}  // namespace
