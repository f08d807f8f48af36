#pragma once
// Writing texts that come from the request, the environment or the
// configuration into an HTML page.

#include <cstdio>

// Writes text to out with "&", "<", ">" and the double quote replaced by their
// character references; every other byte unchanged. A null text writes nothing.
void WriteHtmlText(std::FILE* out, const char* text);
