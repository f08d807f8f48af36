// The index must choose the rule that a plain scan of COMPURLS in position order
// chooses, for any rule set and key.
#include "filter/RuleIndex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "config/ConfigSection.h"

namespace {

// The choice as a scan over the tree: longest accepted prefix ignoring case, lower
// position on a tie. Returns the chosen section's name, null when none.
const char* ScanChoice(ConfigSection& config, const std::string& key) {
  ConfigSection* main = config.SectionByName("MAIN");
  ConfigSection* rules = config.SectionByName("COMPURLS");
  const int defaultPolicy = main->ValueByName("MatchURLExactly")->AsInt() == 1 ? 1 : 2;
  const char* chosen = nullptr;
  std::size_t shortest = 0;
  for (std::int32_t position = 1; position <= rules->Count(); ++position) {
    ConfigSection* rule = rules->SectionAt(position);
    const char* name = rule->GetName();
    if (rule->IsAbsent() || name == nullptr) continue;
    std::string prefix = name;
    if (prefix.size() > key.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(prefix[i])) == std::toupper(static_cast<unsigned char>(key[i]));
    }
    if (!same) continue;
    std::size_t tail = key.size() - prefix.size();
    if (tail > 0 && key[prefix.size()] != '/') {
      int policy = rule->ValueByName("MatchURLExactly")->AsInt();
      if (policy != 1 && policy != 2) policy = defaultPolicy;
      if (policy == 1) continue;
    }
    if (chosen == nullptr || tail < shortest) {
      chosen = name;
      shortest = tail;
    }
  }
  return chosen;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : random(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // Pieces that make names prefixes of each other, in either case, with ports.
  std::string Path() {
    static const char* const kHosts[] = {"www.example.com", "WWW.Example.com", "shop.example.com|8080",
                                         "shop.example.com|8081", "", "h"};
    static const char* const kSegments[] = {"/a", "/A", "/ab", "/abc", "/b", "/", "/a-b", "/x.asp"};
    std::string text = kHosts[Below(6)];
    for (int n = Below(4); n > 0; --n) text += kSegments[Below(8)];
    return text;
  }
  std::string Key() {
    std::string key = Path();
    if (Below(2) == 0) key += "/" + std::to_string(Below(100));
    if (Below(3) == 0) key += "x";
    return key;
  }

  std::mt19937 random;
};

void AddRandomRules(Generator& generator, ConfigSection& config) {
  ConfigSection* main = config.GetOrCreateSection("MAIN");
  main->SetInt("MatchURLExactly", generator.Below(3));
  ConfigSection* rules = config.GetOrCreateSection("COMPURLS");
  for (int n = generator.Below(40); n > 0; --n) {
    // Names repeat ignoring case: GetOrCreateSection then gives the first one,
    // so repeats are made as renamed sections.
    ConfigSection* rule = rules->GetOrCreateSection(("rule" + std::to_string(n)).c_str());
    rule->SetName(generator.Path().c_str());
    int policy = generator.Below(4);
    if (policy != 3) rule->SetInt("MatchURLExactly", policy);
    rule->SetInt("Scheme", 1);
  }
  // Holes, as a removed rule leaves.
  for (std::int32_t position = 1; position <= rules->Count(); ++position) {
    if (generator.Below(6) == 0) rules->RemoveAt(position);
  }
}

}  // namespace

TEST(RuleIndexTest, ChoosesWhatAScanOfTheRulesChooses) {
  int chosen = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    Generator generator(seed);
    ConfigSection config("root");
    AddRandomRules(generator, config);
    RuleIndex index;
    ASSERT_TRUE(index.Build(&config));
    for (int k = 0; k < 50; ++k) {
      std::string key = generator.Key();
      const IndexedRule* rule = index.Choose(key.c_str(), key.size());
      const char* expected = ScanChoice(config, key);
      ASSERT_EQ(rule != nullptr ? rule->name : nullptr, expected) << "seed " << seed << " key '" << key << "'";
      if (rule != nullptr) {
        ++chosen;
        EXPECT_EQ(rule->nameLength, std::string(rule->name).size());
      }
    }
  }
  // The generated sets must exercise the choice, not only the misses.
  EXPECT_GT(chosen, 5000);
}

TEST(RuleIndexTest, ReadsTheSwitchesAndTheRuleTexts) {
  ConfigSection config("root");
  EXPECT_TRUE(RuleIndex().Build(nullptr));
  RuleIndex empty;
  ASSERT_TRUE(empty.Build(&config));
  EXPECT_FALSE(empty.HasMain());
  EXPECT_EQ(empty.Choose("x", 1), nullptr);

  ConfigSection* main = config.GetOrCreateSection("MAIN");
  main->SetInt("Disable", 1);
  main->SetText("Log", "/tmp/filter.log");
  ConfigSection* rule = config.GetOrCreateSection("COMPURLS")->GetOrCreateSection("h/files");
  rule->SetInt("Scheme", 3);
  rule->SetText("SubURLVar", "path");
  RuleIndex index;
  ASSERT_TRUE(index.Build(&config));
  EXPECT_TRUE(index.HasMain());
  EXPECT_TRUE(index.HasRules());
  EXPECT_TRUE(index.Disabled());
  EXPECT_STREQ(index.LogPath(), "/tmp/filter.log");
  const IndexedRule* chosen = index.Choose("H/FILES/a", 9);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->scheme, 3);
  EXPECT_STREQ(chosen->variable, "path");
  EXPECT_STREQ(chosen->script, "");  // absent: empty
}
