#include "filter/UrlFilter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigSection.h"
#include "filter/FilterLog.h"
#include "filter/FilterTestSupport.h"
#include "filter/RewriteRequest.h"
#include "platform/FileLease.h"

namespace {

// A configuration whose one rule sends /catalog/... to script; log names MAIN/Log
// (no Log value when null).
std::string Config(const std::string& script, const char* log = nullptr) {
  std::string main = "{ MAIN:\n    (int)MatchURLExactly=1\n";
  if (log != nullptr) main += std::string("    (string)Log=") + log + "\n";
  return main + "} MAIN;\n{ COMPURLS:\n    { host1/catalog:\n        (int)Scheme=1\n        (string)Script=" + script +
         "\n    } host1/catalog;\n} COMPURLS;\n";
}

// Watches the loads of one filter through the store's hook: counts them, and can
// hold the loading request once its tree is read, or run something there.
class LoadProbe {
 public:
  explicit LoadProbe(UrlFilter& filter) : filter(filter) {
    filter.store.loadHookContext = this;
    filter.store.loadHook = &Hook;
  }
  ~LoadProbe() { filter.store.loadHook = nullptr; }

  // The next load that reads a tree waits there until Open.
  void Block() {
    std::lock_guard<std::mutex> guard(mutex);
    blocked = true;
  }
  // True once a load waits; false when none came within 10 s.
  bool WaitInside() {
    std::unique_lock<std::mutex> guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(10), [this] { return inside; });
  }
  void Open() {
    std::lock_guard<std::mutex> guard(mutex);
    blocked = false;
    changed.notify_all();
  }

  std::atomic<int> starts{0};
  // Run once by the next load that reads a tree, on the loading thread.
  std::function<void()> onRead;

 private:
  static void Hook(void* context, bool read) {
    LoadProbe& probe = *static_cast<LoadProbe*>(context);
    if (!read) {
      ++probe.starts;
      return;
    }
    if (probe.onRead) {
      std::function<void()> action;
      action.swap(probe.onRead);
      action();
    }
    std::unique_lock<std::mutex> guard(probe.mutex);
    probe.inside = true;
    probe.changed.notify_all();
    probe.changed.wait(guard, [&probe] { return !probe.blocked; });
    probe.inside = false;
  }

  UrlFilter& filter;
  std::mutex mutex;
  std::condition_variable changed;
  bool blocked = false;
  bool inside = false;
};

// A filter that looks at its file on every request, so that a test sees each
// change at once.
struct LookingFilter : UrlFilter {
  LookingFilter() { store.checkMilliseconds = 0; }
};

class UrlFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    setenv("VELKORA_REGISTRY", (folder / "registry").c_str(), 1);
    configPath = folder / "velkora.cfg";
  }
  void TearDown() override {
    RefuseFileLeases(false);
    unsetenv("VELKORA_REGISTRY");
  }

  // The URL the filter gives /catalog/x/1 on host1:80, or "" when it passes.
  static std::string Rewrite(UrlFilter& filter, const char* url = "/catalog/x/1") {
    FakeNotification notification("host1", "80", url);
    DWORD status = filter.HttpFilterProc(&notification.context, SF_NOTIFY_PREPROC_HEADERS, &notification.headers);
    if (status != SF_STATUS_REQ_HANDLED_NOTIFICATION) return "";
    return notification.request.CurrentUrl();
  }

  // The snapshot in use, only to compare; it may be freed once this returns.
  static const ConfigSnapshot* InUse(UrlFilter& filter) {
    ConfigSnapshot* snapshot = filter.BeginRead();
    filter.EndRead(snapshot);
    return snapshot;
  }
  static bool Loaded(UrlFilter& filter) {
    ConfigSnapshot* snapshot = filter.store.Hold();
    bool loaded = snapshot != nullptr && snapshot->tree != nullptr;
    filter.store.Release(snapshot);
    return loaded;
  }

  // Whether this process can take a read lease on the file at path.
  static bool LeasesWork(const std::string& path) {
    FileLease probe;
    return probe.Open(path.c_str(), UINT_MAX) == FileLease::Result::quiet && probe.Leased();
  }

  // Holds the file open for writing, as an editor or script writing it in place.
  struct InPlaceWriter {
    explicit InPlaceWriter(const std::string& path) : fd(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) {}
    ~InPlaceWriter() { Close(); }
    bool Write(const std::string& text) {
      return fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void Close() {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    int fd;
  };

  ScratchFolder folder;
  std::string configPath;
};

// A process looks at the file at most once per check time; a change is seen at
// the first request after it.
TEST_F(UrlFilterTest, TheFileIsLookedAtOncePerCheckTime) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  UrlFilter filter;
  filter.store.settleMilliseconds = 0;
  filter.store.checkMilliseconds = 200;
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000100);
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
}

TEST_F(UrlFilterTest, ReloadsWhenTheStampChangesEitherWay) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  EXPECT_TRUE(Loaded(filter));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  // The content alone does not count: the stamp decides.
  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000000);
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  SetStamp(configPath, 1000000100);
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  LoadProbe probe(filter);
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  EXPECT_EQ(probe.starts.load(), 0);

  WriteFile(configPath, Config("/c.asp"));
  SetStamp(configPath, 900000000);
  EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
  EXPECT_EQ(probe.starts.load(), 1);
  EXPECT_EQ(filter.store.current->holds.load(), 1);
}

// Without a registry value nothing is loaded; the value is read again at the next
// retry of the load.
TEST_F(UrlFilterTest, RegistryValueSetLaterTakesEffectAtTheNextRetry) {
  WriteFile(configPath, Config("/a.asp", (folder / "filter.log").c_str()));
  LookingFilter filter;
  EXPECT_FALSE(Loaded(filter));
  EXPECT_EQ(Rewrite(filter), "");

  ASSERT_TRUE(SetRegisteredPath(configPath));
  filter.store.retryMilliseconds = 0;
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  // Only the request after the value appeared could log.
  std::string log = ReadFile(folder / "filter.log");
  EXPECT_EQ(log.find("Filer not initialized"), std::string::npos);
  EXPECT_NE(log.find("Generated URL '/a.asp?x=1'"), std::string::npos);
}

TEST_F(UrlFilterTest, MissingFileIsTriedAgainAndDeletedFileKeepsTheLoadedOne) {
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  EXPECT_FALSE(Loaded(filter));
  EXPECT_EQ(Rewrite(filter), "");

  WriteFile(configPath, Config("/a.asp"));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  // Also past the time when a fresh stamp is checked once more.
  unlink(configPath.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(kFileStampTickMilliseconds + 5));
  LoadProbe probe(filter);
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  EXPECT_EQ(probe.starts.load(), 0);
}

// A registry text that does not fit the path is refused, never cut or overrun.
TEST_F(UrlFilterTest, OverlongRegisteredPathIsRefused) {
  std::string longPath = folder.path + "/" + std::string(300 - folder.path.size(), 'p');
  WriteFile(configPath, Config("/a.asp"));
  ASSERT_TRUE(SetRegisteredPath(longPath));
  LookingFilter filter;
  const ConfigSnapshot* refused = InUse(filter);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->tree, nullptr);
  EXPECT_STREQ(refused->path, "");
  EXPECT_EQ(Rewrite(filter), "");

  std::string fitting(ConfigSnapshot::kPathSize - 1 - configPath.size(), '/');
  ASSERT_TRUE(SetRegisteredPath(fitting + configPath));
  filter.store.retryMilliseconds = 0;
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  EXPECT_EQ(std::string(InUse(filter)->path).size(), ConfigSnapshot::kPathSize - 1);
}

// While no configuration can be loaded a request only checks the file's time; the
// load is tried again when the file appears, and otherwise after the retry time.
TEST_F(UrlFilterTest, MissingFileOrValueIsNotLoadedOnEveryRequest) {
  struct Case {
    const char* name;
    bool registered;
  };
  for (const Case& c : {Case{"file missing", true}, Case{"registry value missing", false}}) {
    SCOPED_TRACE(c.name);
    unlink(configPath.c_str());
    std::filesystem::remove_all(folder / "registry");
    if (c.registered) {
      ASSERT_TRUE(SetRegisteredPath(configPath));
    }
    LookingFilter filter;
    filter.store.retryMilliseconds = 3600000;
    LoadProbe probe(filter);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Rewrite(filter), "");
    EXPECT_EQ(probe.starts.load(), 0);

    WriteFile(configPath, Config("/a.asp"));
    if (!c.registered) {
      ASSERT_TRUE(SetRegisteredPath(configPath));
      EXPECT_EQ(Rewrite(filter), "");
      EXPECT_EQ(probe.starts.load(), 0);
      filter.store.retryMilliseconds = 0;
    }
    EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
    EXPECT_EQ(probe.starts.load(), 1);
  }
}

// A load that takes long holds up no one: requests meanwhile go on with the tree in
// use, or pass when there is none, and do not load themselves.
TEST_F(UrlFilterTest, RequestDuringASlowLoadGoesOnWithTheOldTree) {
  struct Case {
    const char* name;
    bool loadedBefore;
    const char* meanwhile;
  };
  for (const Case& c : {Case{"tree in use", true, "/a.asp?x=1"}, Case{"none in use", false, ""}}) {
    SCOPED_TRACE(c.name);
    unlink(configPath.c_str());
    if (c.loadedBefore) {
      WriteFile(configPath, Config("/a.asp"));
      SetStamp(configPath, 1000000000);
    }
    ASSERT_TRUE(SetRegisteredPath(configPath));
    LookingFilter filter;
    LoadProbe probe(filter);
    probe.Block();
    WriteFile(configPath, Config("/b.asp"));
    SetStamp(configPath, 1000000100);

    std::future<std::string> loader = std::async(std::launch::async, [&] { return Rewrite(filter); });
    ASSERT_TRUE(probe.WaitInside());
    std::future<std::string> other = std::async(std::launch::async, [&] { return Rewrite(filter); });
    bool answered = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    probe.Open();
    EXPECT_TRUE(answered);
    EXPECT_EQ(other.get(), c.meanwhile);
    EXPECT_EQ(loader.get(), "/b.asp?x=1");
    EXPECT_EQ(probe.starts.load(), 1);
    EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  }
}

// The stamp kept is the one read before loading: a save while a load reads the
// file makes the next request load the saved file.
TEST_F(UrlFilterTest, SaveDuringALoadIsNotMissed) {
  struct Case {
    const char* name;
    bool leases;
    std::function<void(const std::string&, const std::string&)> save;
    // A file renamed away was read whole and may serve until its successor loads.
    bool readVersionServes;
  };
  const Case cases[] = {
      {"renamed over while leased", true,
       [](const std::string& path, const std::string& text) { ASSERT_TRUE(ReplaceFile(path, text)); }, true},
      {"renamed over without a lease", false,
       [](const std::string& path, const std::string& text) { ASSERT_TRUE(ReplaceFile(path, text)); }, true},
      {"written in place without a lease", false,
       [](const std::string& path, const std::string& text) { WriteFile(path, text); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefuseFileLeases(!c.leases);
    WriteFile(configPath, Config("/a.asp"));
    SetStamp(configPath, 1000000000);
    ASSERT_TRUE(SetRegisteredPath(configPath));
    LookingFilter filter;
    filter.store.settleMilliseconds = 0;
    EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

    WriteFile(configPath, Config("/b.asp"));
    SetStamp(configPath, 1000000100);
    LoadProbe probe(filter);
    probe.onRead = [&] {
      c.save(configPath, Config("/c.asp"));
      SetStamp(configPath, 1000000200);
    };
    std::string during = Rewrite(filter);
    EXPECT_TRUE(during == "/a.asp?x=1" || during == "/c.asp?x=1" || (c.readVersionServes && during == "/b.asp?x=1"))
        << during;
    EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
    EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
  }
}

// A process without rules takes a file that was renamed away while it was read,
// rather than going on without any; the file that took its name follows, even when
// it carries the same time.
TEST_F(UrlFilterTest, AFileRenamedAwayDuringTheFirstLoadServesUntilItsSuccessorLoads) {
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  filter.store.settleMilliseconds = 0;
  filter.store.retryMilliseconds = 0;
  EXPECT_EQ(Rewrite(filter), "");

  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000100);
  LoadProbe probe(filter);
  probe.onRead = [&] {
    ASSERT_TRUE(ReplaceFile(configPath, Config("/c.asp")));
    SetStamp(configPath, 1000000100);
  };
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
  EXPECT_EQ(Rewrite(filter), "/c.asp?x=1");
}

// File systems may stamp two saves within one clock tick alike; a stamp that fresh
// is loaded once more after the tick, so the second save is not missed.
TEST_F(UrlFilterTest, SaveWithinOneStampTickIsNotMissed) {
  ASSERT_TRUE(SetRegisteredPath(configPath));
  // Retried until the first load falls within the tick, which is the case that matters.
  for (int attempt = 0; attempt < 20; ++attempt) {
    timespec now;
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    const timespec times[2] = {now, now};
    WriteFile(configPath, Config("/a.asp"));
    ASSERT_EQ(utimensat(AT_FDCWD, configPath.c_str(), times, 0), 0);
    LookingFilter filter;
    ASSERT_TRUE(Loaded(filter));
    FileTime stamp;
    stamp.seconds = now.tv_sec;
    stamp.nanoseconds = now.tv_nsec;
    if (StampMayRepeatMilliseconds(stamp) == 0) continue;

    WriteFile(configPath, Config("/b.asp"));
    ASSERT_EQ(utimensat(AT_FDCWD, configPath.c_str(), times, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kFileStampTickMilliseconds + 5));
    EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
    return;
  }
  GTEST_SKIP() << "no load came within a stamp tick of the save";
}

// A file held open for writing reads as unchanged until its writer closes it.
TEST_F(UrlFilterTest, InPlaceWriteIsNotLoadedBeforeTheWriterCloses) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  if (!LeasesWork(configPath)) GTEST_SKIP() << "no read lease can be taken here";
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  ASSERT_EQ(Rewrite(filter), "/a.asp?x=1");

  std::string b = Config("/b.asp");
  InPlaceWriter writer(configPath);
  ASSERT_TRUE(writer.Write(b.substr(0, b.size() / 2)));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  ASSERT_TRUE(writer.Write(b.substr(b.size() / 2)));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  writer.Close();
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
}

// Where no lease can be taken, a file is loaded only once its last change is the
// settling time old.
TEST_F(UrlFilterTest, WithoutALeaseAWriteIsNotLoadedBeforeTheSettleTime) {
  RefuseFileLeases(true);
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  filter.store.settleMilliseconds = 0;
  ASSERT_EQ(Rewrite(filter), "/a.asp?x=1");

  filter.store.settleMilliseconds = 3600000;
  std::string b = Config("/b.asp");
  InPlaceWriter writer(configPath);
  ASSERT_TRUE(writer.Write(b.substr(0, b.size() / 2)));
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");
  ASSERT_TRUE(writer.Write(b.substr(b.size() / 2)));
  writer.Close();
  EXPECT_EQ(Rewrite(filter), "/a.asp?x=1");

  filter.store.settleMilliseconds = 0;
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
}

// A replaced tree stays whole for the request still reading it and is freed when
// that request ends (AddressSanitizer reports a read after free or a leak).
TEST_F(UrlFilterTest, OldTreeIsFreedOnlyAfterItsLastReader) {
  WriteFile(configPath, Config("/a.asp"));
  SetStamp(configPath, 1000000000);
  ASSERT_TRUE(SetRegisteredPath(configPath));
  LookingFilter filter;
  ConfigSnapshot* reading = filter.BeginRead();
  ASSERT_NE(reading, nullptr);
  ASSERT_NE(reading->tree, nullptr);

  WriteFile(configPath, Config("/b.asp"));
  SetStamp(configPath, 1000000100);
  EXPECT_EQ(Rewrite(filter), "/b.asp?x=1");
  EXPECT_NE(InUse(filter), reading);
  EXPECT_EQ(reading->holds.load(), 1);

  LocalRequest request("host1", "80", "/catalog/x/1");
  RecordingLog log;
  EXPECT_EQ(RewriteRequest(request, reading->tree, log), SF_STATUS_REQ_HANDLED_NOTIFICATION);
  EXPECT_STREQ(request.CurrentUrl(), "/a.asp?x=1");
  filter.EndRead(reading);
}

// Requests on several threads while another thread saves the file over and over,
// by renaming a new file over it or by writing it in place: every answer comes
// from one whole configuration, and once the saves stop the last one is served.
TEST_F(UrlFilterTest, ConcurrentRequestsSeeOneWholeConfiguration) {
  struct Case {
    const char* name;
    bool inPlace;
  };
  for (const Case& c : {Case{"renamed", false}, Case{"in place", true}}) {
    SCOPED_TRACE(c.name);
    std::string logPath = folder / "filter.log";
    const std::string texts[] = {Config("/a.asp", logPath.c_str()), Config("/b.asp", logPath.c_str())};
    WriteFile(configPath, texts[0]);
    // Without a lease the settling time keeps such a file from ever loading.
    if (c.inPlace && !LeasesWork(configPath)) continue;
    ASSERT_TRUE(SetRegisteredPath(configPath));
    LookingFilter filter;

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
    constexpr int kSaves = 60;
    for (int round = 1; round <= kSaves; ++round) {
      const std::string& text = texts[round % 2];
      if (c.inPlace) {
        // Two writes with a pause between them leave a half-written file to find.
        InPlaceWriter writer(configPath);
        ASSERT_TRUE(writer.Write(text.substr(0, text.size() / 2)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(writer.Write(text.substr(text.size() / 2)));
      } else {
        ASSERT_TRUE(ReplaceFile(configPath, text));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    for (std::thread& reader : readers) reader.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(seenA.load(), 0);
    EXPECT_GT(seenB.load(), 0);
    // Past the time within which a write may repeat a stamp, the next request
    // serves the last save.
    std::this_thread::sleep_for(std::chrono::milliseconds(kFileStampTickMilliseconds + 5));
    EXPECT_EQ(Rewrite(filter), kSaves % 2 == 0 ? "/a.asp?x=1" : "/b.asp?x=1");
    EXPECT_FALSE(filter.store.loading.load());
    EXPECT_EQ(filter.store.current->holds.load(), 1);
  }
}

class UrlFilterLogTest : public UrlFilterTest {
 protected:
  // Loads a configuration with the given MAIN/Log (none when null) and rewrites once.
  std::string RewriteWithLog(const char* log) {
    WriteFile(configPath, Config("/a.asp", log));
    EXPECT_TRUE(SetRegisteredPath(configPath));
    LookingFilter filter;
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
  LookingFilter filter;

  const std::string oversized(5000, 'z');
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      std::string body(1500, static_cast<char>('a' + t));
      for (int i = 0; i < 50; ++i) {
        ConfigSnapshot* snapshot = filter.BeginRead();
        FilterLog(filter.logLock, snapshot->tree).WriteLog("%d:%s", t, body.c_str());
        filter.EndRead(snapshot);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  ConfigSnapshot* snapshot = filter.BeginRead();
  FilterLog(filter.logLock, snapshot->tree).WriteLog("%s", oversized.c_str());
  filter.EndRead(snapshot);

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
