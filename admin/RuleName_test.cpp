/*
 * Checks both directions of the rule-name conversion against tables of cases: trailing "/" and "?"
 * removed, port 80 or an empty port left out, other ports kept as written even "0" and "abc", and
 * a leading "/" keeping the whole text as host. The split test also composes its fields back and
 * expects the original name.
 */
#include "admin/RuleName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null text compares as the empty string.
std::string TextOf(const StringObject& text) { return text.Text() != nullptr ? text.Text() : ""; }

TEST(RuleNameTest, ComposesNameFromUrlAndPort) {
  struct Case {
    const char* url;
    const char* port;
    const char* name;
  };
  const Case cases[] = {
      {"myhost/shop/", "80", "myhost/shop"}, {"myhost/shop/", "81", "myhost|81/shop"},
      {"myhost/shop/", "", "myhost/shop"},   {"myhost", "0", "myhost|0"},
      {"myhost", "abc", "myhost|abc"},       {"/shop", "", "/shop"},
      {"/shop", "81", "/shop|81"},           {"myhost/shop/?", "80", "myhost/shop"},
      {"myhost/", "80", "myhost"},           {"myhost/a/b//?/", "8080", "myhost|8080/a/b"},
      {"myhost/??", "80", "myhost"},
  };
  for (const Case& c : cases) {
    StringObject name;
    ASSERT_EQ(ComposeRuleName(name, c.url, c.port), 1) << c.url;
    EXPECT_EQ(TextOf(name), c.name) << c.url << " port " << c.port;
  }
}

TEST(RuleNameTest, SplitsNameIntoFormFields) {
  struct Case {
    const char* name;
    const char* url;
    const char* port;
  };
  // "h|81/a|b/c": only the "|" before the first "/" marks the port; later ones stay in the path.
  const Case cases[] = {
      {"myhost|81/shop", "myhost/shop", "81"}, {"myhost/shop", "myhost/shop", "80"},
      {"myhost", "myhost", "80"},              {"myhost|0", "myhost", "0"},
      {"/shop|81", "/shop", "81"},             {"h|81/a|b/c", "h/a|b/c", "81"},
      {"", "", "80"},
  };
  for (const Case& c : cases) {
    StringObject url;
    StringObject port;
    ASSERT_EQ(SplitRuleName(c.name, url, port), 1) << c.name;
    EXPECT_EQ(TextOf(url), c.url) << c.name;
    EXPECT_EQ(TextOf(port), c.port) << c.name;
    // The form's fields compose back to the name.
    StringObject again;
    ComposeRuleName(again, TextOf(url).c_str(), TextOf(port).c_str());
    EXPECT_EQ(TextOf(again), c.name) << c.name;
  }
}

}  // namespace
