#pragma once
// Why the configuration reader (config/ConfigTextStream) skips a line, told
// from the line's text in the reader's own terms, so that an administrator
// sees what the filter's loader quietly drops.

#include <string>

// line is the text the reader parsed (with its line break) and gave a token
// of nothing or "other line" for; openSection is the innermost section open
// on the reader, or null. Empty when the line is skipped on purpose (empty,
// blank or a comment).
std::string IgnoredLineReason(const char* line, const char* openSection);

// What a section begin line that the reader accepted says beyond its name.
struct BeginLineRemarks {
  bool noColon = false;       // the name ran to the line end
  bool trailingBlank = false;  // the name ends with a blank, which belongs to it
  std::string cutText;         // text after the ":" that is neither empty nor a class
};

BeginLineRemarks InspectBeginLine(const char* line);
