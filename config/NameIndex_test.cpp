// The reader looks names up in a table once a section is large; what it builds must
// be what the section's own look-ups build from the same lines.
#include "config/NameIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"

using config_test::Describe;
using config_test::ScratchDirectory;
using config_test::WriteFile;

namespace {

// Names that clash ignoring case, and a pool small enough to repeat often.
std::string PickName(std::mt19937& random) {
  static const char* const kNames[] = {"Alpha", "ALPHA", "alpha", "Beta", "beta", "Gamma", "x", "X", "", "Rule/1"};
  std::uniform_int_distribution<int> pick(0, 39);
  int n = pick(random);
  if (n < 10) return kNames[n];
  return "www.example.com/item" + std::to_string(n) + (n % 3 == 0 ? "/Sub" : "/sub");
}

// One section of many items, as file text and as the same steps through the
// section's own operations. A value line whose name a section holds is dropped by
// both; a section whose name a value holds is left out, as its end line would end
// the section around it.
void AddRandomItems(std::mt19937& random, int items, std::string* text, ConfigSection* expected) {
  std::uniform_int_distribution<int> kind(0, 2);
  for (int i = 0; i < items; ++i) {
    std::string name = PickName(random);
    // "{ :" opens no section in the file.
    if (kind(random) == 0 && !name.empty()) {
      ConfigSection* section = expected->GetOrCreateSection(name.c_str());
      if (section == nullptr) continue;
      *text += "{ " + name + ":\n(int)N=" + std::to_string(i) + "\n} " + name + ";\n";
      section->AddIntElement("N", i, nullptr);
    } else {
      *text += "(string)" + name + "=v" + std::to_string(i) + "\n";
      expected->AddTextElement(name.c_str(), ("v" + std::to_string(i)).c_str(), nullptr);
    }
  }
}

}  // namespace

TEST(NameIndexTest, LargeSectionsLoadAsTheirOwnLookUpsBuildThem) {
  ScratchDirectory directory;
  const std::string path = directory.File("large.cfg");
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::string text = "{ BIG:\n";
    ConfigSection expected("root");
    ConfigSection* big = expected.GetOrCreateSection("BIG");
    AddRandomItems(random, 300, &text, big);
    text += "} BIG;\n";
    WriteFile(path, text);
    ConfigFile config(path.c_str(), 0);
    ASSERT_EQ(config.Load(), 1);
    ASSERT_EQ(Describe(config), Describe(expected)) << "seed " << seed;
  }
}

TEST(NameIndexTest, LoadingIntoALargeSectionWithHolesKeepsFirstNamesAndFillsHoles) {
  ScratchDirectory directory;
  const std::string path = directory.File("again.cfg");
  std::mt19937 random(7);
  std::string text;
  ConfigSection expected("root");
  AddRandomItems(random, 100, &text, &expected);
  WriteFile(path, text);

  ConfigFile config(path.c_str(), 0);
  ASSERT_EQ(config.Load(), 1);
  // Holes before the second load; the table is built from what is there.
  for (std::int32_t position = 3; position <= config.Count(); position += 5) {
    config.RemoveAt(position);
    expected.RemoveAt(position);
  }
  ASSERT_EQ(config.Load(), 1);
  std::mt19937 replay(7);
  std::string ignored;
  AddRandomItems(replay, 100, &ignored, &expected);
  EXPECT_EQ(Describe(config), Describe(expected));
}
