#pragma once
// Stand-in for the platform's conversion of 8-bit text to UTF-16. The 8-bit
// code page is Windows-1252: ASCII and 0xA0-0xFF map to the same code points,
// 0x80-0x9F to the characters that code page puts there (the five unassigned
// bytes map to U+0081, U+008D, U+008F, U+0090, U+009D, as the platform does).

#include <cstddef>

// The UTF-16 unit for one byte of 8-bit text.
char16_t WideChar(char c) noexcept;
// Converts count bytes of text and writes a NUL after them: out needs room for
// count + 1 units. text may hold NULs; they are converted like any byte.
void ConvertToWide(const char* text, std::size_t count, char16_t* out) noexcept;
