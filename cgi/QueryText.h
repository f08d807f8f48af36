#pragma once
// Putting a text into a query string so that the request parser hands it back
// unchanged.

// A new text (the caller frees it with FreeBytes) in which every byte other
// than ASCII letters, digits and "-._~/|" is written as "%" and two upper-case
// hexadecimal digits. Null for a null text or when memory runs out.
char* EncodeQueryValue(const char* text);
