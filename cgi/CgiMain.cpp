#include "cgi/CgiMain.h"

#include <cstdio>
#include <cstdlib>

#include "cgi/CgiParser.h"
#include "cgi/CgiRequest.h"

namespace {
// Read by the entry readers while main parses; nothing else touches it.
CgiParseState parseState;
}  // namespace

int main(int argc, char** argv, char** envp) {
  InitParseState(parseState, std::getenv("CONTENT_LENGTH"), stdin, std::getenv("QUERY_STRING"),
                 std::getenv("HTTP_COOKIE"));
  ParseRequest(parseState, formValues, queryValues, cookieValues);
  return Run(argc, argv, envp, formValues, queryValues, cookieValues);
}
