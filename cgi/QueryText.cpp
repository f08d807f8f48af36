/*
 * Percent-encodes a text in two passes: one to measure the length, one to write.
 */
#include "cgi/QueryText.h"

#include <cstring>

#include "objects/Allocation.h"

namespace {

bool IsKept(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("-._~/|", c) != nullptr;
}

}  // namespace

char* EncodeQueryValue(const char* text) {
  if (text == nullptr) return nullptr;
  std::size_t length = 0;
  // Kept bytes take 1 byte and others take 3, so "a b" needs 5 bytes plus the terminator.
  for (const char* c = text; *c != '\0'; ++c) length += IsKept(static_cast<unsigned char>(*c)) ? 1 : 3;
  char* encoded = static_cast<char*>(AllocateBytes(length + 1));
  if (encoded == nullptr) return nullptr;
  static const char kDigits[] = "0123456789ABCDEF";
  char* out = encoded;
  for (const char* c = text; *c != '\0'; ++c) {
    unsigned char byte = static_cast<unsigned char>(*c);
    if (IsKept(byte)) {
      *out++ = *c;
    } else {
      *out++ = '%';
      *out++ = kDigits[byte >> 4];
      *out++ = kDigits[byte & 0x0F];
    }
  }
  *out = '\0';
  return encoded;
}
