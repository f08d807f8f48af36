#pragma once
// The steps that turn a CGI request (CONTENT_LENGTH and the body, QUERY_STRING,
// HTTP_COOKIE) into the three request collections. Used by the program entry;
// exposed so that tests can drive each step on their own input.
//
// Ownership: every text these functions hand out is a new buffer from
// AllocateBytes that the caller frees with FreeBytes.

#include <cstdint>
#include <cstdio>

class CgiCollection;

// Where the entry readers are in the three sources. All counts start at 0.
struct CgiParseState {
  std::int32_t contentLength = 0;
  std::int32_t bodyConsumed = 0;
  std::FILE* body = nullptr;  // not owned
  const char* query = nullptr;  // not owned; must outlive the parse
  std::int32_t queryLength = 0;
  std::int32_t queryPosition = 0;
  const char* cookie = nullptr;  // not owned; must outlive the parse
  std::int32_t cookieLength = 0;
  std::int32_t cookiePosition = 0;
};

// Reads text as the format "%d" does: leading white space, an optional sign and
// decimal digits up to the first other character. 0 for null or no number;
// values beyond 32 bits are clamped.
std::int32_t ReadDecimal(const char* text);

// Fills state from the raw request: contentLength is the text read with
// ReadDecimal (0 when absent), the lengths those of query and cookie (0 when
// absent). The texts are kept by reference.
void InitParseState(CgiParseState& state, const char* contentLength, std::FILE* body,
                    const char* query, const char* cookie);

// Decodes the URL-encoded source into target, which needs strlen(source) + 1
// bytes (it may be source itself). Returns the number of bytes stored before
// the terminating zero.
std::int32_t DecodeUrl(char* target, const char* source);

// Splits a raw entry "name=value" and decodes both parts. Returns 1 with the
// two new texts in name and value, or 0 (both null) when the entry starts with
// "=", is empty, or memory runs out.
int SplitEntry(const char* entry, char** name, char** value);

// Removes leading spaces, tabs, CRs and LFs in place.
void TrimLeadingSpace(char* text);

// The next raw entry of the body, query string or cookie header as a new text,
// or null when the source is exhausted. When memory runs out the source is
// marked exhausted and null comes back, so the request parses as far as it could.
char* NextFormEntry(CgiParseState& state);
char* NextQueryEntry(CgiParseState& state);
char* NextCookieEntry(CgiParseState& state);

// Splits one raw entry and files its value under its name in collection
// (trimName: cookie names lose their leading white space). Returns 1 when the
// value was stored, 0 when the entry was dropped.
int StoreEntry(CgiCollection& collection, const char* entry, bool trimName);

// Reads all three sources into the collections, in the order body, query, cookies.
void ParseRequest(CgiParseState& state, CgiCollection& form, CgiCollection& query,
                  CgiCollection& cookies);
