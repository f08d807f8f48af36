/*
 * Streams a text to a file, escaping the four HTML-special characters.
 */
#include "cgi/HtmlText.h"

#include <cstring>

void WriteHtmlText(std::FILE* out, const char* text) {
  if (text == nullptr) return;
  while (*text != '\0') {
    std::size_t plain = std::strcspn(text, "&<>\"");
    std::fwrite(text, 1, plain, out);
    text += plain;
    switch (*text) {
      case '&': std::fputs("&amp;", out); break;
      case '<': std::fputs("&lt;", out); break;
      case '>': std::fputs("&gt;", out); break;
      case '"': std::fputs("&quot;", out); break;
      // Only the terminating zero reaches here, since strcspn stops at a listed character or at
      // the end.
      default: return;
    }
    ++text;
  }
}
