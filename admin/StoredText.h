#pragma once
// What the configuration file can hold so that it reads back as written: the
// format is line based and ignores a line whose name or data is too long.

// A text that breaks no line: no CR and no LF.
bool IsSingleLine(const char* text);
// A text short enough to be read back as a value's data or a section's name.
bool FitsConfigLine(const char* text);
// The status message for a text that would not read back as written, or null.
const char* StoredTextFault(const char* text);
