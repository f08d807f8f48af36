// The dumper page with the request parsed as the program entry parses it and
// an environment of the input's choosing: every text from the request or the
// environment is escaped, so the page holds exactly the markup its rows bring.
//
// Input: line 1 CONTENT_LENGTH, line 2 QUERY_STRING, line 3 HTTP_COOKIE, then
// environment entries one a line up to an empty line, then the body.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cgi/CgiCollection.h"
#include "cgi/CgiMain.h"
#include "cgi/CgiParser.h"
#include "cgi/CgiRequest.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ParsedRequest.h"

namespace {

// The characters that make markup, counted in a page.
struct Markup {
  long open = 0;
  long close = 0;
  long quote = 0;
  bool operator==(const Markup& other) const {
    return open == other.open && close == other.close && quote == other.quote;
  }
};

Markup Count(const std::string& page) {
  Markup markup;
  for (char c : page) {
    markup.open += c == '<';
    markup.close += c == '>';
    markup.quote += c == '"';
  }
  return markup;
}

long Values(const CgiCollection& collection) {
  long values = 0;
  for (std::int32_t i = 1; i <= collection.Count(); ++i) values += VariableAt(collection, i).Count();
  return values;
}

// Runs the page with stdout in a scratch file and gives the page.
std::string Page(std::vector<std::string> environment, const char* contentLength, const std::string& body,
                 const char* query, const char* cookie, long* values) {
  static std::FILE* out = [] {
    std::FILE* file = std::freopen(fuzz::Scratch::Get().File("page.html").c_str(), "w+", stdout);
    FUZZ_CHECK(file != nullptr, "cannot send stdout to a scratch file");
    return file;
  }();
  std::fflush(out);
  FUZZ_CHECK(ftruncate(fileno(out), 0) == 0, "cannot empty the page file");
  std::rewind(out);

  fuzz::ParsedRequest parsed(body, contentLength, query, cookie);
  CgiCollection& form = parsed.form;
  CgiCollection& queryValues = parsed.queryValues;
  CgiCollection& cookies = parsed.cookies;
  *values = Values(form) + Values(queryValues) + Values(cookies);

  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  char program[] = "dumper";
  char* argv[] = {program, nullptr};
  FUZZ_CHECK(Run(1, argv, envp.data(), form, queryValues, cookies) == 0, "Run failed");

  std::fflush(out);
  std::string page;
  std::rewind(out);
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, out)) > 0;) page.append(chunk, got);
  return page;
}

struct Calibration {
  Markup empty;
  Markup perEntry;
  Markup perValue;
};

Markup Difference(const Markup& a, const Markup& b) { return {a.open - b.open, a.close - b.close, a.quote - b.quote}; }

const Calibration& Calibrated() {
  static const Calibration calibration = [] {
    long values = 0;
    Calibration c;
    c.empty = Count(Page({}, nullptr, "", nullptr, nullptr, &values));
    c.perEntry = Difference(Count(Page({"A=B"}, nullptr, "", nullptr, nullptr, &values)), c.empty);
    c.perValue = Difference(Count(Page({}, nullptr, "", "a=b", nullptr, &values)), c.empty);
    FUZZ_CHECK(values == 1, "calibration");
    return c;
  }();
  return calibration;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Calibration& calibration = Calibrated();
  fuzz::Fields fields = fuzz::SplitLines(data, size, 4);
  std::vector<std::string> environment;
  std::string all(reinterpret_cast<const char*>(data), size);
  std::size_t bodyStart = 0;
  for (int lines = 0; lines < 3 && bodyStart < size; ++bodyStart) {
    if (data[bodyStart] == '\n') ++lines;
  }
  // Entries up to an empty line; entries are C strings, so a NUL ends one.
  std::size_t at = bodyStart;
  while (at < size) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) end = size;
    if (end == at) {
      ++at;
      break;
    }
    std::string entry = all.substr(at, end - at);
    entry.resize(std::strlen(entry.c_str()));
    environment.push_back(entry);
    at = end + 1;
  }
  const std::string body = at < size ? all.substr(at) : std::string();

  long values = 0;
  const std::string page =
      Page(environment, fields.CString(0), body, fields.CString(1), fields.CString(2), &values);
  const long entries = static_cast<long>(environment.size());
  Markup expected = calibration.empty;
  expected.open += entries * calibration.perEntry.open + values * calibration.perValue.open;
  expected.close += entries * calibration.perEntry.close + values * calibration.perValue.close;
  expected.quote += entries * calibration.perEntry.quote + values * calibration.perValue.quote;
  const Markup got = Count(page);
  if (!(got == expected)) {
    fuzz::Fail("the page has %ld '<', %ld '>', %ld '\"' where its rows bring %ld, %ld, %ld", got.open, got.close,
               got.quote, expected.open, expected.close, expected.quote);
  }
  return 0;
}
