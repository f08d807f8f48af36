/*
 * Runs RegistryKey against a scratch store that SetUp fills with a path value and an empty value.
 * The store keeps each key as a folder path, with its segments joined by '/' under the root's
 * name, so tests can check writes with Get and IsFolder.
 */
#include "objects/RegistryKey.h"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ScratchRegistry.h"

namespace {

const char velkoraKey[] = "Software\\Quillan soft\\Velkora";
// The folder the store uses for velkoraKey: the root name, then the key's segments joined by '/'.
const char velkoraFolder[] = "HKEY_LOCAL_MACHINE/Software/Quillan soft/Velkora";

class RegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.Put(std::string(velkoraFolder) + "/Configuration File", "/etc/velkora.conf");
    store.Put(std::string(velkoraFolder) + "/Empty", "");
  }
  ScratchRegistry store;
};

TEST_F(RegistryKeyTest, ReadsGiveTheValueWithItsNulOrNothing) {
  struct Row {
    const char* path;
    const char* name;
    bool open;
    const char* text;  // null: no value
  } rows[] = {
      {velkoraKey, "Configuration File", true, "/etc/velkora.conf"},
      {velkoraKey, "Configuration file", true, "/etc/velkora.conf"},
      {"SOFTWARE\\quillan SOFT\\velkora", "CONFIGURATION FILE", true, "/etc/velkora.conf"},
      {"Software/Quillan soft/Velkora", "Configuration File", true, "/etc/velkora.conf"},
      {velkoraKey, "Empty", true, ""},
      {velkoraKey, "Missing", true, nullptr},
      {velkoraKey, "../Velkora/Configuration File", true, nullptr},
      {"Software\\Quillan soft\\Elsewhere", "Configuration File", false, nullptr},
      {"Software\\Quillan soft\\Velkora\\..\\Velkora", "Configuration File", false, nullptr},
  };
  // The rows show that key paths and value names match ignoring case and that '/' works as a key
  // separator. They also show that '..' is refused both in a value name and inside a key path,
  // where it leaves the key closed.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " : " + row.name);
    RegistryKey key(HKEY_LOCAL_MACHINE, row.path);
    EXPECT_EQ(key.IsOpen(), row.open ? 1 : 0);
    // Sizes count the NUL: the empty value gives 1, the 17-character path 18, and a missing value
    // 0.
    std::uint32_t size = row.text != nullptr ? static_cast<std::uint32_t>(strlen(row.text) + 1) : 0;
    EXPECT_EQ(key.ValueSize(row.name), size);
    char buffer[64] = "untouched";
    // 64 bytes holds every row's text, so ReadValue fails only where no value can be read.
    EXPECT_EQ(key.ReadValue(row.name, buffer, sizeof buffer), size);
    char* text = key.ReadString(row.name);
    if (row.text == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, row.text);
      EXPECT_STREQ(buffer, row.text);
    }
    FreeBytes(text);
    key.Close();
  }
}

TEST_F(RegistryKeyTest, OnlyAKeyOpenedWithCreateTakesWrites) {
  RegistryKey readOnly(HKEY_LOCAL_MACHINE, velkoraKey);
  RegistryKey readOnlyToo(0, HKEY_LOCAL_MACHINE, velkoraKey);
  // Opening with create 0 must not make a missing key; the IsFolder check below confirms that no
  // folder appeared.
  RegistryKey missing(0, HKEY_LOCAL_MACHINE, "Software\\Nobody");
  ASSERT_EQ(readOnly.IsOpen(), 1);
  ASSERT_EQ(readOnlyToo.IsOpen(), 1);
  EXPECT_EQ(readOnly.WriteString("Configuration File", "/tmp/a"), 0);
  EXPECT_EQ(readOnlyToo.WriteString("Configuration File", "/tmp/b"), 0);
  EXPECT_EQ(missing.WriteString("Configuration File", "/tmp/c"), 0);
  EXPECT_FALSE(store.IsFolder("HKEY_LOCAL_MACHINE/Software/Nobody"));

  RegistryKey writable(1, HKEY_LOCAL_MACHINE, velkoraKey);
  ASSERT_EQ(writable.IsOpen(), 1);
  // The name differs in case from the stored one, so the write replaces that value instead of
  // adding a second one, as the Get below shows.
  EXPECT_EQ(writable.WriteString("Configuration file", "/srv/velkora.conf"), 1);
  EXPECT_EQ(writable.WriteString("Log", nullptr), 1);
  EXPECT_EQ(writable.WriteString("a/b", "x"), 0);
  EXPECT_EQ(writable.WriteString("..", "x"), 0);
  writable.Close();
  EXPECT_EQ(writable.WriteString("Configuration file", "/after/close"), 0);

  EXPECT_EQ(store.Get(std::string(velkoraFolder) + "/Configuration File"), "/srv/velkora.conf");
  EXPECT_EQ(store.Get(std::string(velkoraFolder) + "/Log"), "");
  // The read-only key, opened before the writes, sees the new text through a lower-case name.
  char* text = readOnly.ReadString("configuration file");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "/srv/velkora.conf");
  FreeBytes(text);
}

TEST_F(RegistryKeyTest, CreateMakesTheWholePath) {
  RegistryKey created(1, HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Another\\Deeper");
  ASSERT_EQ(created.IsOpen(), 1);
  EXPECT_EQ(created.WriteString("abc", "abc"), 1);
  // Three letters plus the NUL give 4, and the upper-case name still finds the value.
  EXPECT_EQ(created.ValueSize("ABC"), 4u);
  EXPECT_EQ(store.Get("HKEY_LOCAL_MACHINE/Software/Quillan soft/Another/Deeper/abc"), "abc");
}

TEST_F(RegistryKeyTest, ReadValueNeedsRoomForTheNul) {
  RegistryKey key(HKEY_LOCAL_MACHINE, velkoraKey);
  char buffer[18];
  // The stored text has 17 characters, so 17 bytes leave no room for the NUL and the read gives 0.
  EXPECT_EQ(key.ReadValue("Configuration File", buffer, 17), 0u);
  EXPECT_EQ(key.ReadValue("Configuration File", buffer, 18), 18u);
  EXPECT_STREQ(buffer, "/etc/velkora.conf");
}

TEST_F(RegistryKeyTest, ReadStringGivesNullWhenItsBufferCannotBeHad) {
  RegistryKey key(HKEY_LOCAL_MACHINE, velkoraKey);
  // Makes the first allocation fail, so the buffer ReadString asks for cannot be had. The reset
  // comes before the check so that later allocations work.
  FailAllocationsAfter(0);
  char* text = key.ReadString("Configuration File");
  ResetAllocationFailure();
  EXPECT_EQ(text, nullptr);
}

TEST_F(RegistryKeyTest, ClosingTwiceClosesOnce) {
  RegistryKey key(HKEY_LOCAL_MACHINE, velkoraKey);
  ASSERT_EQ(key.IsOpen(), 1);
  key.Close();
  // The descriptor number the key had is handed out again; a second close must not take it.
  int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  key.Close();
  EXPECT_EQ(key.IsOpen(), 0);
  EXPECT_EQ(key.ReadString("Configuration File"), nullptr);
  // F_GETFD gives -1 on a descriptor that is not open, so success shows the second Close left
  // other alone.
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);
}

}  // namespace
