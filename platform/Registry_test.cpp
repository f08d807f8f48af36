/*
 * Tests the registry against a private store made by ScratchRegistry, one per test. The tests
 * cover the layout on disk, case-insensitive matching, the choice among several matching entries,
 * keeping keys and values apart, and refusing names that would leave their folder. They also check
 * that only create makes the store, that reads need room for the whole value and its NUL, and that
 * replacement is atomic under a concurrent reader. ScratchRegistry sets VELKORA_REGISTRY, which
 * the registry reads at every open, so keys are opened only after it exists.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/ScratchRegistry.h"

namespace {

const char velkoraKey[] = "Software\\Quillan soft\\Velkora";
// The same key as a path of folders below the store's folder.
const char velkoraFolder[] = "HKEY_LOCAL_MACHINE/Software/Quillan soft/Velkora";

std::string Read(RegistryHandle key, const char* name) {
  char buffer[256];
  std::size_t stored = RegistryReadValue(key, name, buffer, sizeof buffer);
  return stored == 0 ? std::string("<none>") : std::string(buffer, stored - 1);
}

TEST(RegistryStore, ValuesAreFilesOfTheirBytesInAFolderPerKey) {
  ScratchRegistry store;
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  ASSERT_NE(key, registryNoKey);
  ASSERT_TRUE(RegistryWriteValue(key, "Configuration file", "/etc/velkora.conf", 17));
  RegistryCloseKey(key);
  // The file holds exactly the written bytes, with no NUL or line end.
  EXPECT_EQ(store.Get(std::string(velkoraFolder) + "/Configuration file"), "/etc/velkora.conf");

  // And what an administrator puts there by hand is what is read.
  store.Put(std::string(velkoraFolder) + "/Configuration file", "/srv/other.conf");
  key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, false);
  EXPECT_EQ(Read(key, "Configuration File"), "/srv/other.conf");
  // "/srv/other.conf" is 15 bytes, plus the NUL gives 16.
  EXPECT_EQ(RegistryValueSize(key, "Configuration File"), 16u);
  RegistryCloseKey(key);
}

TEST(RegistryStore, ExistingEntriesAreFoundWhateverTheirCaseAndNewOnesKeepTheirs) {
  ScratchRegistry store;
  store.Put("hkey_local_machine/SOFTWARE/quillan SOFT/Velkora/CONFIGURATION FILE", "old");
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  ASSERT_NE(key, registryNoKey);
  ASSERT_TRUE(RegistryWriteValue(key, "Configuration file", "new", 3));
  ASSERT_TRUE(RegistryWriteValue(key, "Log Level", "2", 1));
  RegistryCloseKey(key);
  RegistryCloseKey(RegistryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Velkora\\New Key", true));

  // The write landed in the existing upper-case file rather than creating one named as given.
  EXPECT_EQ(store.Get("hkey_local_machine/SOFTWARE/quillan SOFT/Velkora/CONFIGURATION FILE"), "new");
  // The lower-case root folder matched, so no second root folder was made.
  EXPECT_FALSE(store.IsFolder("HKEY_LOCAL_MACHINE"));
  EXPECT_FALSE(store.IsFile("hkey_local_machine/SOFTWARE/quillan SOFT/Velkora/Configuration file"));
  EXPECT_TRUE(store.IsFile("hkey_local_machine/SOFTWARE/quillan SOFT/Velkora/Log Level"));
  // New entries take the case the caller gave.
  EXPECT_TRUE(store.IsFolder("hkey_local_machine/SOFTWARE/quillan SOFT/Velkora/New Key"));
}

TEST(RegistryStore, ReaderAndWriterSettleOnOneOfSeveralMatchingEntries) {
  ScratchRegistry store;
  store.Put(std::string(velkoraFolder) + "/configuration file", "lower");
  store.Put(std::string(velkoraFolder) + "/Configuration File", "mixed");
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  ASSERT_TRUE(RegistryWriteValue(key, "configuration FILE", "written", 7));
  // 'C' (0x43) sorts below 'c' (0x63), so both the write and the reads settle on "Configuration
  // File"; any casing of the name reaches it.
  EXPECT_EQ(Read(key, "Configuration File"), "written");
  EXPECT_EQ(Read(key, "configuration file"), "written");
  RegistryCloseKey(key);
}

TEST(RegistryStore, KeysAndValuesAreApart) {
  ScratchRegistry store;
  store.Put(std::string(velkoraFolder) + "/Settings/x", "in a subkey");
  store.Put(std::string(velkoraFolder) + "/Plain", "a value");
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, false);
  // Settings is a folder, and value lookups match only regular files.
  EXPECT_EQ(RegistryValueSize(key, "Settings"), 0u);
  EXPECT_EQ(Read(key, "Settings"), "<none>");
  RegistryCloseKey(key);
  // Plain is a file, and key lookups match only folders.
  EXPECT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Velkora\\Plain", false),
            registryNoKey);
}

TEST(RegistryStore, NamesThatWouldLeaveTheirFolderAreRefused) {
  ScratchRegistry store;
  store.Put("HKEY_LOCAL_MACHINE/Software/secret", "outside");
  store.Put(std::string(velkoraFolder) + "/kept", "");
  struct {
    const char* path;
  } refusedKeys[] = {
      {"Software\\Quillan soft\\.."},
      {"Software\\..\\..\\HKEY_USERS"},
      {"Software\\.\\Quillan soft"},
      {"Software/Quillan soft/../../../escape"},
  };
  for (const auto& row : refusedKeys) {
    for (bool create : {false, true}) {
      SCOPED_TRACE(row.path);
      // Any "." or ".." component fails, with or without create.
      EXPECT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, row.path, create), registryNoKey);
    }
  }
  EXPECT_FALSE(store.IsFolder("HKEY_USERS"));
  EXPECT_FALSE(store.IsFolder("escape"));

  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  ASSERT_NE(key, registryNoKey);
  // Each name holds "/", is a dot name, is empty, or is null.
  const char* refusedValues[] = {"../secret", "../../Software/secret", "a/b", ".", "..", "", nullptr};
  for (const char* name : refusedValues) {
    SCOPED_TRACE(name != nullptr ? name : "(null)");
    EXPECT_FALSE(IsRegistryValueName(name));
    EXPECT_FALSE(RegistryWriteValue(key, name, "x", 1));
    EXPECT_EQ(RegistryValueSize(key, name), 0u);
    EXPECT_EQ(Read(key, name), "<none>");
  }
  RegistryCloseKey(key);
  // The file above the key is untouched.
  EXPECT_EQ(store.Get("HKEY_LOCAL_MACHINE/Software/secret"), "outside");
  EXPECT_FALSE(store.IsFile(std::string(velkoraFolder) + "/a"));
}

TEST(RegistryStore, CreatingMakesAMissingStoreAndReadingDoesNot) {
  ScratchRegistry scratch;
  std::string nested = scratch.folder + "/not/yet";
  setenv("VELKORA_REGISTRY", nested.c_str(), 1);
  // Without create, the missing store is not made.
  EXPECT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, false), registryNoKey);
  EXPECT_FALSE(scratch.IsFolder("not"));
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  EXPECT_NE(key, registryNoKey);
  RegistryCloseKey(key);
  // With create, every folder down to the key is made, the nested store included.
  EXPECT_TRUE(scratch.IsFolder(std::string("not/yet/") + velkoraFolder));
}

TEST(RegistryStore, ReadingNeedsRoomForTheWholeValueAndItsNul) {
  ScratchRegistry store;
  store.Put(std::string(velkoraFolder) + "/v", "abc");
  RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, false);
  char buffer[8];
  // Size 3 leaves room for two bytes and the NUL, so "abc" does not fit.
  EXPECT_EQ(RegistryReadValue(key, "v", buffer, 3), 0u);
  EXPECT_EQ(RegistryReadValue(key, "v", buffer, 4), 4u);
  EXPECT_STREQ(buffer, "abc");
  RegistryCloseKey(key);
}

TEST(RegistryStore, AReaderNeverSeesAPartlyWrittenValue) {
  ScratchRegistry store;
  const std::string shortText = "/etc/velkora.conf";
  // A long text of 3013 bytes next to a short one makes a partly replaced file show as neither;
  // both fit the reader's 4096-byte buffer.
  const std::string longText = std::string(3000, 'x') + "/velkora.conf";
  RegistryHandle writerKey = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, true);
  ASSERT_TRUE(RegistryWriteValue(writerKey, "Configuration File", shortText.data(), shortText.size()));

  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, velkoraKey, false);
    static char buffer[4096];
    while (!done.load()) {
      std::size_t stored = RegistryReadValue(key, "configuration file", buffer, sizeof buffer);
      std::string seen(buffer, stored == 0 ? 0 : stored - 1);
      // A read of 0, or of any text other than the two written, counts as bad.
      if (stored == 0 || (seen != shortText && seen != longText)) ++bad;
    }
    RegistryCloseKey(key);
  });
  for (int i = 0; i < 300; ++i) {
    // Writes alternate between the long and the short text.
    const std::string& text = i % 2 == 0 ? longText : shortText;
    EXPECT_TRUE(RegistryWriteValue(writerKey, "Configuration File", text.data(), text.size()));
  }
  done = true;
  reader.join();
  RegistryCloseKey(writerKey);
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
