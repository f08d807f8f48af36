// The CGI request parsing: a body whose CONTENT_LENGTH may disagree with it, a
// query string and a cookie header, each split into entries and decoded.
//
// Input: line 1 CONTENT_LENGTH, line 2 QUERY_STRING, line 3 HTTP_COOKIE (a
// missing line is an absent variable), the rest the body, NUL bytes included.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cgi/CgiCollection.h"
#include "cgi/CgiParser.h"
#include "cgi/CgiRequest.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ParsedRequest.h"
#include "objects/Allocation.h"

namespace {

// The values stored in a collection, over all its variables.
std::int32_t StoredValues(const CgiCollection& collection) {
  std::int32_t values = 0;
  for (std::int32_t i = 1; i <= collection.Count(); ++i) values += VariableAt(collection, i).Count();
  return values;
}

// The entries of text that carry a name: every piece between separators that
// (read as a C string) does not start with "=" and is not empty.
std::int32_t NamedEntries(const std::string& text, char separator) {
  std::int32_t entries = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const char first = text[start];
    if (end > start && first != '\0' && first != '=') ++entries;
    start = end + 1;
  }
  return entries;
}

void CheckReadDecimal(const char* text) {
  if (text == nullptr) return;
  long long expected = std::strtoll(text, nullptr, 10);
  if (expected > INT_MAX) expected = INT_MAX;
  if (expected < INT_MIN) expected = INT_MIN;
  FUZZ_CHECK(ReadDecimal(text) == expected, "ReadDecimal('%s') gave %d, not %lld", text,
             static_cast<int>(ReadDecimal(text)), expected);
}

// Every byte written as %XX, and "+" for a space half of the time, decodes back
// to the text; in place and into another buffer alike.
void CheckDecodeUrl(const std::string& plain, const char* raw) {
  static const char kHex[] = "0123456789abcdef";
  std::string encoded;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(plain[i]);
    if (c == ' ' && i % 2 == 0) {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += (i % 3 == 0) ? static_cast<char>(std::toupper(kHex[c & 15])) : kHex[c & 15];
    }
  }
  std::string target(encoded.size() + 1, '\xAA');
  std::int32_t stored = DecodeUrl(&target[0], encoded.c_str());
  FUZZ_CHECK(stored == static_cast<std::int32_t>(plain.size()) && target.compare(0, plain.size(), plain) == 0 &&
                 target[plain.size()] == '\0',
             "DecodeUrl does not undo the encoding of '%s'", plain.c_str());

  // Raw text: never longer, and the same in place as into a copy.
  const std::size_t length = std::strlen(raw);
  char* separate = static_cast<char*>(std::malloc(length + 1));
  char* inPlace = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(inPlace, raw, length + 1);
  std::int32_t separateLength = DecodeUrl(separate, raw);
  std::int32_t inPlaceLength = DecodeUrl(inPlace, inPlace);
  FUZZ_CHECK(separateLength >= 0 && static_cast<std::size_t>(separateLength) <= length, "DecodeUrl grew the text");
  FUZZ_CHECK(separateLength == inPlaceLength && std::memcmp(separate, inPlace, separateLength + 1) == 0,
             "DecodeUrl in place differs from DecodeUrl into a copy for '%s'", raw);
  std::free(separate);
  std::free(inPlace);
}

void CheckTrim(const char* raw) {
  char* text = DuplicateText(raw);
  if (text == nullptr) return;
  TrimLeadingSpace(text);
  std::size_t skipped = std::strspn(raw, " \t\r\n");
  FUZZ_CHECK(std::strcmp(text, raw + skipped) == 0, "TrimLeadingSpace('%s') gave '%s'", raw, text);
  FreeBytes(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Fields fields = fuzz::SplitLines(data, size, 3);
  std::size_t bodyStart = 0;
  for (int lines = 0; lines < 3 && bodyStart < size; ++bodyStart) {
    if (data[bodyStart] == '\n') ++lines;
  }
  std::string body(reinterpret_cast<const char*>(data) + bodyStart, size - bodyStart);

  const char* contentLength = fields.CString(0);
  const char* query = fields.CString(1);
  const char* cookie = fields.CString(2);
  CheckReadDecimal(contentLength);

  const fuzz::ParsedRequest parsed(body, contentLength, query, cookie);
  const CgiCollection& form = parsed.form;
  const CgiCollection& queryValues = parsed.queryValues;
  const CgiCollection& cookies = parsed.cookies;

  // The body is read no further than CONTENT_LENGTH and no further than it goes.
  std::size_t announced = parsed.state.contentLength > 0 ? static_cast<std::size_t>(parsed.state.contentLength) : 0;
  std::string consumed = body.substr(0, std::min(announced, body.size()));
  FUZZ_CHECK(StoredValues(form) == NamedEntries(consumed, '&'), "form: %d values from %d named entries",
             static_cast<int>(StoredValues(form)), static_cast<int>(NamedEntries(consumed, '&')));
  if (query != nullptr) {
    FUZZ_CHECK(StoredValues(queryValues) == NamedEntries(query, '&'), "query: %d values from %d named entries",
               static_cast<int>(StoredValues(queryValues)), static_cast<int>(NamedEntries(query, '&')));
  }
  if (cookie != nullptr) {
    FUZZ_CHECK(StoredValues(cookies) == NamedEntries(cookie, ';'), "cookies: %d values from %d named entries",
               static_cast<int>(StoredValues(cookies)), static_cast<int>(NamedEntries(cookie, ';')));
  }

  CheckDecodeUrl(body.c_str(), query != nullptr ? query : "");
  if (cookie != nullptr) CheckTrim(cookie);
  return 0;
}
