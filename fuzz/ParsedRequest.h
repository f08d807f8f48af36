#pragma once
// A CGI request parsed from texts in memory, as a program's start parses it.

#include <cstdio>
#include <string>

#include "cgi/CgiCollection.h"
#include "cgi/CgiParser.h"

namespace fuzz {

struct ParsedRequest {
  // The body is read through a stream over a copy; null texts are absent variables.
  ParsedRequest(std::string body, const char* contentLength, const char* query, const char* cookie) {
    std::FILE* stream = body.empty() ? nullptr : fmemopen(&body[0], body.size(), "rb");
    InitParseState(state, contentLength, stream, query, cookie);
    ParseRequest(state, form, queryValues, cookies);
    if (stream != nullptr) std::fclose(stream);
  }

  CgiParseState state;
  CgiCollection form;
  CgiCollection queryValues;
  CgiCollection cookies;
};

}  // namespace fuzz
