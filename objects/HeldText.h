#pragma once
// Internal to objects/: buffer handling shared by StringObject and StringValue,
// which both own a NUL-terminated text from AllocateBytes.

#include <cstring>

#include "objects/Allocation.h"

namespace held_text {

inline int TextLength(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

// The CopyTo contract of both string classes, for a text of the given length.
inline char* CopyTo(const char* text, int length, char* buffer, int size) {
  if (buffer == nullptr) return nullptr;
  if (size != 0 && size < length + 1) return nullptr;
  if (length > 0)
    std::memcpy(buffer, text, static_cast<std::size_t>(length) + 1);
  else
    buffer[0] = '\0';
  return buffer;
}

inline int FindChar(const char* text, int length, char c) {
  for (int i = 0; i < length; ++i)
    if (text[i] == c) return i;
  return -1;
}

// The Find contract of both string classes; same(a, b) compares two characters.
template <typename Same>
int Find(const char* text, int length, const char* pattern, int start, Same same) {
  if (pattern == nullptr) return -1;
  int patternLength = TextLength(pattern);
  if (start > length - patternLength) return -1;
  if (length == 0) return -1;
  if (start < 0) start = 0;
  for (int i = start; i <= length - patternLength; ++i) {
    int k = 0;
    while (k < patternLength && same(text[i + k], pattern[k])) ++k;
    if (k == patternLength) return i;
  }
  return -1;
}

// Replaces held by a copy of source and returns the copy (null for a null
// source or a failed allocation). Copies before freeing: source may be held.
inline char* Replace(char*& held, const char* source) {
  char* copy = DuplicateText(source);
  FreeBytes(held);
  held = copy;
  return copy;
}

}  // namespace held_text
