// The application skeleton with a program that supplies its own actions and
// resources: dispatch, image classification, the image answer and the links.

#include "cgi/CgiApplication.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cgi/CgiParser.h"
#include "cgi/CgiRequest.h"

namespace {

// Leading bytes chosen to hit, and just miss, each signature ClassifyImage checks, plus entries
// too short to hold one.
const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 2};
const unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 7};
const unsigned char kBitmap[] = {'B', 'M', 'x', 9};
const unsigned char kNotGif[] = {'G', 'I', 'X', 1};
const unsigned char kNotJpeg[] = {0xFF, 0xD8, 0x00};
const unsigned char kNotBitmap[] = {'B', 'X', 1};
const unsigned char kText[] = {'h', 'e', 'l', 'l', 'o'};
const unsigned char kShortBitmap[] = {'B', 'M'};
const unsigned char kShortGif[] = {'G', 'I'};

}  // namespace

// The resourceTable the library searches, supplied by this test program; the all-null entry ends
// it, entry 65535 is reached through the number -1, and LOGOA only by name.
const CgiResource resourceTable[] = {
    {1, nullptr, kGif, sizeof kGif},
    {2, nullptr, kJpeg, sizeof kJpeg},
    {3, nullptr, kBitmap, sizeof kBitmap},
    {4, nullptr, kNotGif, sizeof kNotGif},
    {5, nullptr, kNotJpeg, sizeof kNotJpeg},
    {6, nullptr, kNotBitmap, sizeof kNotBitmap},
    {7, nullptr, kText, sizeof kText},
    {8, nullptr, kShortBitmap, sizeof kShortBitmap},
    {9, nullptr, kShortGif, sizeof kShortGif},
    {10, nullptr, kText, 0},
    {65535, nullptr, kJpeg, sizeof kJpeg},
    {0, "LOGOA", kGif, sizeof kGif},
    {0, nullptr, nullptr, 0},
};

// General appears twice so the rule that the first entry wins can be checked.
const CgiAction actionTable[] = {{"DoConfig", 100}, {"General", 201}, {"General", 999}, {nullptr, 0}};
const CgiError errorTable[] = {{"first", 1}, {"second", 2}, {nullptr, 0}};

namespace {

// Records each action number HandleAction receives and writes nothing, so the captured output
// holds only what an image answer writes.
class RecordingApplication : public CgiApplication {
 public:
  void HandleAction(std::int32_t action, CgiCollection&, CgiCollection&, CgiCollection&) override {
    actions.push_back(action);
  }
  std::vector<std::int32_t> actions;
};

// What reaches file descriptor 1, the text channel flushed first.
class CapturedOutput {
 public:
  // Flushing first keeps text buffered before the capture out of the file; fd 1 then points at a
  // temporary file while the saved duplicate keeps the real one.
  CapturedOutput() {
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    file = std::tmpfile();
    dup2(fileno(file), STDOUT_FILENO);
  }
  ~CapturedOutput() { Restore(); }
  // Flushes the text channel before restoring fd 1 so that buffered text lands in the file, then
  // reads the file from its start.
  std::string Text() {
    std::fflush(stdout);
    Restore();
    std::string text;
    std::rewind(file);
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
  }

 private:
  // Setting saved to -1 makes a second call, from the destructor after Text, do nothing.
  void Restore() {
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
    saved = -1;
  }
  int saved = -1;
  std::FILE* file = nullptr;
};

// Runs the real parser with only a query text: the null content length reads as 0 and the null
// cookie has length 0, so form and cookies stay empty.
void ParseQuery(CgiCollection& query, const char* text) {
  CgiParseState state;
  InitParseState(state, nullptr, nullptr, text, nullptr);
  CgiCollection form;
  CgiCollection cookies;
  ParseRequest(state, form, query, cookies);
}

TEST(CgiResourceTest, ClassifiesByLeadingBytes) {
  struct Case {
    std::uint16_t number;
    const char* type;
    std::uint32_t length;
  };
  // Data matching no signature, or empty data, comes out as jpeg with length 0; BM alone is still
  // bmp with its 2 bytes, while GI alone is not gif.
  const Case cases[] = {
      {1, "gif", sizeof kGif},     {2, "jpeg", sizeof kJpeg},
      {3, "bmp", sizeof kBitmap},  {4, "jpeg", 0},
      {5, "jpeg", 0},              {6, "jpeg", 0},
      {7, "jpeg", 0},              {8, "bmp", sizeof kShortBitmap},
      {9, "jpeg", 0},              {10, "jpeg", 0},
  };
  for (const Case& c : cases) {
    const CgiResource* resource = FindResource(resourceTable, CgiResourceId{c.number, nullptr});
    ASSERT_NE(resource, nullptr) << c.number;
    CgiImageKind kind = ClassifyImage(*resource);
    EXPECT_STREQ(kind.type, c.type) << c.number;
    EXPECT_EQ(kind.length, c.length) << c.number;
  }
}

TEST(CgiResourceTest, FindsByNumberOrNameIgnoringCase) {
  EXPECT_EQ(FindResource(resourceTable, CgiResourceId{0, "logoa"}), &resourceTable[11]);
  EXPECT_EQ(FindResource(resourceTable, CgiResourceId{0, "LOGOB"}), nullptr);
  // No entry has number 11; the search must neither stop early at nor match the all-zero
  // terminator.
  EXPECT_EQ(FindResource(resourceTable, CgiResourceId{11, nullptr}), nullptr);
  // A named resource is not found by the number 0.
  EXPECT_EQ(FindResource(resourceTable, CgiResourceId{0, nullptr}), nullptr);
}

TEST(CgiApplicationTest, DispatchesActionsAndImages) {
  struct Case {
    const char* query;
    std::vector<std::int32_t> actions;
    std::string raw;  // what the image answer wrote
  };
  const std::string gif = "Content-Type: image/gif\nContent-Length: 8\n\n" + std::string(kGif, kGif + sizeof kGif);
  const std::string emptyGif = "Content-Type: image/gif\nContent-Length: 0\n\n";
  // Each query is parsed first, so encoded text is decoded once by the parser and, for the name
  // variable, once more by Dispatch.
  const Case cases[] = {
      {"", {-1}, ""},
      {"Action=DoConfig", {100}, ""},
      {"action=DoConfig", {100}, ""},  // the variable name ignores case
      {"Action=doconfig", {-1}, ""},   // the action name does not
      {"Action=General", {201}, ""},   // the first entry of a name wins
      {"Action=", {-1}, ""},
      {"Action=Nothing", {-1}, ""},
      {"_$Image$Int$_=1&Action=DoConfig", {}, gif},
      {"_$Image$Int$_=65537", {}, gif},  // only the low 16 bits count
      {"_$Image$Int$_=-1", {}, "Content-Type: image/jpeg\nContent-Length: 5\n\n" +
                                   std::string(kJpeg, kJpeg + sizeof kJpeg)},
      {"_$Image$Int$_=abc&Action=DoConfig", {}, ""},  // reads as 0: nothing at all
      {"_$Image$Int$_=&_$Image$Str$_=LOGO%2541", {}, gif},
      {"_$Image$Int$_=42", {}, emptyGif},
      {"_$Image$Str$_=missing", {}, emptyGif},
      {"_$Image$Int$_=7", {}, "Content-Type: image/jpeg\nContent-Length: 0\n\n"},
  };
  // A fresh application per case resets imageAnswered and currentApplication; the capture starts
  // after parsing so only Dispatch's output is seen.
  for (const Case& c : cases) {
    CgiCollection query;
    ParseQuery(query, c.query);
    CgiCollection form;
    CgiCollection cookies;
    RecordingApplication application;
    CapturedOutput output;
    application.Dispatch(form, query, cookies);
    EXPECT_EQ(output.Text(), c.raw) << c.query;
    EXPECT_EQ(application.actions, c.actions) << c.query;
    // Any image answer, even the empty image/gif, must set the flag; abc reads as 0 and leaves it
    // unset.
    EXPECT_EQ(application.AnsweredWithImage(), !c.raw.empty()) << c.query;
  }
}

TEST(CgiApplicationTest, ImageAnswerDropsThePageTextBeforeIt) {
  RecordingApplication application;
  CapturedOutput output;
  // This text stays in stdout's buffer until SendResourceImage purges it, so only the bmp answer
  // is expected, its Content-Length 4 being sizeof kBitmap.
  std::fputs("Content-Type: text/html\n\n<html>header", stdout);
  application.SendResourceImage(CgiResourceId{3, nullptr}, nullptr);
  EXPECT_EQ(output.Text(), "Content-Type: image/bmp\nContent-Length: 4\n\nBMx\t");
}

TEST(CgiApplicationTest, WritesLinksAndErrorPages) {
  // The ampersand in SCRIPT_NAME shows the HTML escaping to &amp;.
  setenv("SCRIPT_NAME", "/cgi-bin/a&b", 1);
  RecordingApplication application;
  CapturedOutput output;
  application.WriteActionLink("General");
  std::fputc('|', stdout);
  application.WriteActionLink("");
  std::fputc('|', stdout);
  // 400 characters show that the formatted extra text has no fixed size limit.
  std::string longName(400, 'x');
  application.WriteActionLinkWith("DoAddURL", "OldURL=%s", longName.c_str());
  std::fputc('|', stdout);
  application.WriteErrorPage(2);
  std::fputc('|', stdout);
  // Number 3 is absent from errorTable, so the fallback message is expected.
  application.WriteErrorPage(3);
  unsetenv("SCRIPT_NAME");
  EXPECT_EQ(output.Text(),
            "/cgi-bin/a&amp;b?Action=General|/cgi-bin/a&amp;b?Action=|/cgi-bin/a&amp;b?Action=DoAddURL&OldURL=" +
                longName +
                "|<html><body>An error #2 occured!<br>Error message: second</body></html>"
                "|<html><body>An error #3 occured!<br>Error message: Unknown error</body></html>");
}

}  // namespace
