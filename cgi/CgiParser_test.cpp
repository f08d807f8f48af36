/*
 * Tests the CGI parsing steps one at a time, using exact-size heap copies, temporary body files
 * and real collections. ExactCopy lets the address sanitizer catch any read past a terminator.
 * Take copies each returned text and frees it. Describe flattens a collection into one comparable
 * string, and AllEntries drains a reader. The last test makes allocations fail after a growing
 * count and checks that each outcome holds only whole variables, until one run parses the full
 * request.
 */
#include "cgi/CgiParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cgi/CgiRequest.h"
#include "objects/Allocation.h"

namespace {

// A heap copy of exactly the text's size, so reading past its end is caught by
// the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// A null text becomes "<null>" so that a missing result differs from an empty one; the buffer is
// released with FreeBytes, as the parser's ownership rule requires.
std::string Take(char* text) {
  std::string result = text != nullptr ? text : "<null>";
  FreeBytes(text);
  return result;
}

// "name=v1,v2;name=v1" for every variable of a collection, in position order.
std::string Describe(const CgiCollection& collection) {
  std::string result;
  // Collections and variables count from 1, so the loops run from 1 to Count inclusive.
  for (std::int32_t i = 1; i <= collection.Count(); ++i) {
    CgiVariable& variable = VariableAt(collection, i);
    if (!result.empty()) result += ";";
    result += variable.GetName() != nullptr ? variable.GetName() : "";
    result += "=";
    for (std::int32_t j = 1; j <= variable.Count(); ++j) {
      if (j > 1) result += ",";
      result += ValueText(ValueOf(variable, j));
    }
  }
  return result;
}

struct TempBody {
  // The data is rewound after writing so the reader starts at the first byte; the temporary file
  // goes away when fclose closes it.
  explicit TempBody(const std::string& text) : file(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
  }
  ~TempBody() { std::fclose(file); }
  std::FILE* file;
};

TEST(DecodeUrl, DecodesAndNeverReadsPastTheEnd) {
  struct Case {
    std::string source;
    std::string decoded;
  } cases[] = {
      {"a%2Bb+c%3D", "a+b c="},
      {"%41%6a%4A", "AjJ"},
      {"1%0D%0A2", "1\r\n2"},
      {"", ""},
      // A "%" near the end consumes only what is there.
      {"100%", "100%"},
      {"x%4", "x\x04"},
      // One hexadecimal digit is a whole number; the character after it is consumed.
      {"%4g1", std::string("\x04") + "1"},
      // No hexadecimal digit: the "%" stands for itself, the two characters after it go.
      {"%zz1", "%1"},
      {"%+41", "%1"},
      {"%%41", "%1"},
  };
  for (const Case& c : cases) {
    auto source = ExactCopy(c.source);
    // The target is prefilled with '#' so that a missing terminating zero shows up at
    // target[length].
    std::vector<char> target(c.source.size() + 1, '#');
    std::int32_t length = DecodeUrl(target.data(), source.get());
    EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), c.decoded) << c.source;
    EXPECT_EQ(target[static_cast<std::size_t>(length)], '\0') << c.source;

    // A second decode runs in place, since the target may be the source itself; both runs must
    // give the same text.
    length = DecodeUrl(source.get(), source.get());
    EXPECT_EQ(std::string(source.get(), static_cast<std::size_t>(length)), c.decoded) << "in place: " << c.source;
  }
}

TEST(SplitEntry, NameAndValue) {
  struct Case {
    std::string entry;
    bool yields;
    std::string name;
    std::string value;
  } cases[] = {
      {"a=1", true, "a", "1"},
      {"a=b=c", true, "a", "b=c"},
      {"flag", true, "flag", ""},
      {"flag=", true, "flag", ""},
      {"=5", false, "", ""},
      {"", false, "", ""},
      {"n%41me=v+w%26", true, "nAme", "v w&"},
      {"x=1%0D%0A2", true, "x", "1\r\n2"},
      {"x=1\t2", true, "x", "1"},
      {"x=1\r\n2", true, "x", "1"},
      {"x=\t2", true, "x", ""},
      {"a\tb=c", true, "a\tb", "c"},
      {"p=100%", true, "p", "100%"},
  };
  for (const Case& c : cases) {
    auto entry = ExactCopy(c.entry);
    // Both outputs start as a non-null sentinel so that a failing split is seen to set both to
    // null.
    char* name = reinterpret_cast<char*>(1);
    char* value = reinterpret_cast<char*>(1);
    int yields = SplitEntry(entry.get(), &name, &value);
    EXPECT_EQ(yields != 0, c.yields) << c.entry;
    if (!c.yields) {
      EXPECT_EQ(name, nullptr);
      EXPECT_EQ(value, nullptr);
      continue;
    }
    EXPECT_EQ(Take(name), c.name) << c.entry;
    EXPECT_EQ(Take(value), c.value) << c.entry;
  }
}

TEST(TrimLeadingSpace, RemovesSpaceTabAndLineEnds) {
  struct Case {
    std::string text;
    std::string trimmed;
  } cases[] = {{" \t\r\nab c ", "ab c "}, {"   ", ""}, {"ab", "ab"}, {"", ""}};
  for (const Case& c : cases) {
    auto text = ExactCopy(c.text);
    TrimLeadingSpace(text.get());
    EXPECT_EQ(std::string(text.get()), c.trimmed) << c.text;
  }
}

TEST(ReadDecimal, ReadsAsPercentD) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"12abc", 12}, {" \t-7", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {nullptr, 0},
               {"- 3", 0},    {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX},
               {"-99999999999", INT32_MIN}};
  // The last three cases check that values past 32 bits clamp to INT32_MAX or INT32_MIN instead of
  // wrapping.
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << (c.text ? c.text : "null");
}

std::vector<std::string> AllEntries(CgiParseState& state, char* (*next)(CgiParseState&)) {
  std::vector<std::string> entries;
  while (char* entry = next(state)) {
    entries.push_back(Take(entry));
    // The cap turns a reader that never returns null into a failed comparison instead of an
    // endless loop.
    if (entries.size() > 100) break;  // a reader that never ends
  }
  return entries;
}

TEST(EntryReaders, SplitEachSourceAtItsSeparator) {
  CgiParseState state;
  // With "&&" the query yields an empty entry, and the trailing "&" adds none. Cookie entries keep
  // their leading space, and the trailing "; " leaves " ". A null body with no length gives no
  // form entry.
  InitParseState(state, nullptr, nullptr, "a=1&&b=2&", "a=1; b=2; ");
  EXPECT_EQ(AllEntries(state, NextQueryEntry), (std::vector<std::string>{"a=1", "", "b=2"}));
  EXPECT_EQ(AllEntries(state, NextCookieEntry), (std::vector<std::string>{"a=1", " b=2", " "}));
  EXPECT_EQ(NextFormEntry(state), nullptr);
}

TEST(EntryReaders, BodyEndsAtContentLengthOrAtTheEndOfInput) {
  struct Case {
    const char* contentLength;
    std::vector<std::string> entries;
  } cases[] = {
      {"7", {"x=1", "y=2"}},
      {"5", {"x=1", "y"}},
      {"4", {"x=1"}},
      {"20", {"x=1", "y=2"}},  // shorter body: no endless empty entries
      {"99999999999", {"x=1", "y=2"}},
      {"0", {}},
      {"-3", {}},
      {"abc", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    // The body "x=1&y=2" is 7 bytes: a length of 5 cuts the second entry to "y", and 4 ends right
    // after the "&". Larger lengths stop at the end of the file.
    TempBody body("x=1&y=2");
    CgiParseState state;
    InitParseState(state, c.contentLength, body.file, nullptr, nullptr);
    EXPECT_EQ(AllEntries(state, NextFormEntry), c.entries) << (c.contentLength ? c.contentLength : "absent");
  }
}

TEST(EntryReaders, LongEntriesGrowTheirBuffer) {
  // Lengths on both sides of 256 and well beyond check that an entry longer than the reader's
  // first buffer comes back whole.
  for (std::size_t length : {255u, 256u, 257u, 512u, 1000u}) {
    std::string text(length, 'v');
    TempBody body(text + "&z");
    CgiParseState state;
    // The content length covers the long entry plus the two bytes of "&z".
    std::string contentLength = std::to_string(length + 2);
    InitParseState(state, contentLength.c_str(), body.file, text.c_str(), nullptr);
    EXPECT_EQ(AllEntries(state, NextFormEntry), (std::vector<std::string>{text, "z"})) << length;
    EXPECT_EQ(AllEntries(state, NextQueryEntry), (std::vector<std::string>{text})) << length;
  }
}

TEST(ParseRequest, FillsTheThreeCollections) {
  // The body is exactly 13 bytes. "X=2" joins "x" because names ignore case, the empty entry and
  // "=9" are dropped, and "y" gets an empty value.
  TempBody body("x=1&X=2&&=9&y");
  CgiParseState state;
  // "Name" and "name" merge under the first spelling. The cookie name "%20b" decodes to " b" and
  // loses its leading space, while "x y" keeps its inner space.
  InitParseState(state, "13", body.file, "a=1&b=2&a=3&Name=x&name=y", "a=1; %20b=2;c=x y; ");
  CgiCollection form, query, cookies;
  ParseRequest(state, form, query, cookies);
  EXPECT_EQ(Describe(form), "x=1,2;y=");
  EXPECT_EQ(Describe(query), "a=1,3;b=2;Name=x,y");
  // The trailing "; " leaves a variable with the empty name and an empty value.
  EXPECT_EQ(Describe(cookies), "a=1;b=2;c=x y;=");
}

TEST(ParseRequest, RunningOutOfMemoryKeepsWhatWasParsed) {
  std::string full;
  for (long successes = 0;; ++successes) {
    TempBody body("x=1&y=" + std::string(600, 'w'));
    CgiParseState state;
    InitParseState(state, "606", body.file, "a=1&b=2&a=3", "c=1; d=2");
    CgiCollection form, query, cookies;
    // Each round lets one more allocation succeed before all later ones fail, so every failure
    // point is reached in turn.
    FailAllocationsAfter(successes);
    ParseRequest(state, form, query, cookies);
    ResetAllocationFailure();
    std::string described = Describe(form) + "|" + Describe(query) + "|" + Describe(cookies);
    // Whatever stage the failure hit, every stored variable must already hold a value, never an
    // empty half-built one.
    for (CgiCollection* collection : {&form, &query, &cookies}) {
      for (std::int32_t i = 1; i <= collection->Count(); ++i) {
        EXPECT_GE(VariableAt(*collection, i).Count(), 1) << described;
      }
    }
    // The loop ends at the first round with enough allocations for the full parse; the bound stops
    // a parse that never completes.
    if (described == "x=1;y=" + std::string(600, 'w') + "|a=1,3;b=2|c=1;d=2") break;
    ASSERT_LT(successes, 1000) << "never parsed completely: " << described;
  }
}

}  // namespace
