#include "platform/TextCase.h"

namespace {
// A null text compares as the empty text, so callers need no null checks of their own.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

int CompareText(const char* a, const char* b) noexcept {
  const unsigned char* left = reinterpret_cast<const unsigned char*>(OrEmpty(a));
  const unsigned char* right = reinterpret_cast<const unsigned char*>(OrEmpty(b));
  while (*left != 0 && *left == *right) {
    ++left;
    ++right;
  }
  return static_cast<int>(*left) - static_cast<int>(*right);
}

int CompareTextNoCase(const char* a, const char* b) noexcept {
  const char* left = OrEmpty(a);
  const char* right = OrEmpty(b);
  while (*left != 0 && UpperChar(*left) == UpperChar(*right)) {
    ++left;
    ++right;
  }
  return static_cast<int>(static_cast<unsigned char>(UpperChar(*left))) -
         static_cast<int>(static_cast<unsigned char>(UpperChar(*right)));
}
