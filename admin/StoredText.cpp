#include "admin/StoredText.h"

#include <cstring>

#include "config/ConfigTextStream.h"

bool IsSingleLine(const char* text) { return text == nullptr || std::strpbrk(text, "\r\n") == nullptr; }

bool FitsConfigLine(const char* text) {
  return text == nullptr || std::strlen(text) < static_cast<std::size_t>(ConfigTextStream::kFieldSize);
}
