#pragma once
// The program entry of every CGI program of the system lives in this library
// (velkora_cgi_main): it parses the request into formValues, queryValues and
// cookieValues before any code of the program runs, then calls the program's
// Run. The process exits with what Run returns.

#include <cstdint>

class CgiCollection;

// Defined exactly once by each CGI program. The collections are the globals of
// cgi/CgiRequest.h, filled and no longer changed; they live until the process ends.
std::int32_t Run(int argc, char** argv, char** envp, CgiCollection& form, CgiCollection& query,
                 CgiCollection& cookies);
