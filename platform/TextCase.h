#pragma once
// Stand-ins for the platform's text functions in the system's 8-bit code page.

// Case-sensitive three-way comparison (as lstrcmp): <0, 0, >0.
int CompareText(const char* a, const char* b) noexcept;
// Three-way comparison ignoring the case of letters (as lstrcmpi): <0, 0, >0.
int CompareTextNoCase(const char* a, const char* b) noexcept;
// Upper case of one character; characters other than ASCII letters stay as they are.
// Inline, as every look-up by name calls it for each character.
inline char UpperChar(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
