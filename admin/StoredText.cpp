/*
 * Decides whether a text would read back unchanged from the line-based configuration file, and
 * picks the message the user sees when it would not; a null text passes both checks.
 */
#include "admin/StoredText.h"

#include <cstring>

#include "config/ConfigTextStream.h"

bool IsSingleLine(const char* text) { return text == nullptr || std::strpbrk(text, "\r\n") == nullptr; }

bool FitsConfigLine(const char* text) {
  return text == nullptr || std::strlen(text) < static_cast<std::size_t>(ConfigTextStream::kFieldSize);
}

const char* StoredTextFault(const char* text) {
  if (!IsSingleLine(text)) return "Values can not contain line breaks!";
  if (!FitsConfigLine(text)) return "Value is too long to be stored!";
  return nullptr;
}
