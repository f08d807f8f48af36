#pragma once
// Writing a page on the text channel, literal by literal. Texts from the
// request, the environment, the registry or the configuration go through
// PutHtml, the one place where they are escaped.

#include <cstdio>

#include "cgi/HtmlText.h"

inline void Put(const char* literal) { std::fputs(literal, stdout); }

inline void PutLine(const char* literal) {
  std::fputs(literal, stdout);
  std::fputc('\n', stdout);
}

inline void PutHtml(const char* text) { WriteHtmlText(stdout, text); }

inline void PutInt(int number) { std::printf("%d", number); }
