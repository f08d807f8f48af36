/*
 * Finds embedded resources in a table that ends at a null bytes pointer, and classifies a
 * resource's image type from its leading bytes.
 */
#include "cgi/CgiResource.h"

#include "platform/TextCase.h"

const CgiResource* FindResource(const CgiResource* table, CgiResourceId id) {
  if (table == nullptr) return nullptr;
  for (const CgiResource* entry = table; entry->bytes != nullptr; ++entry) {
    // A numbered request matches only unnamed entries with the same number, while a named one
    // compares names ignoring case; the first match in table order wins.
    if (id.name == nullptr ? entry->name == nullptr && entry->number == id.number
                           : entry->name != nullptr && CompareTextNoCase(entry->name, id.name) == 0)
      return entry;
  }
  return nullptr;
}

CgiImageKind ClassifyImage(const CgiResource& resource) {
  unsigned char b[3] = {0, 0, 0};
  // Copying at most size bytes keeps a short resource from being read past its end; missing bytes
  // stay 0.
  for (std::uint32_t i = 0; i < 3 && i < resource.size; ++i) b[i] = resource.bytes[i];
  const CgiImageKind unknown = {"jpeg", 0};
  switch (b[0]) {
    case 0xFF: return b[1] == 0xD8 && b[2] == 0xFF ? CgiImageKind{"jpeg", resource.size} : unknown;
    case 'G': return b[1] == 'I' && b[2] == 'F' ? CgiImageKind{"gif", resource.size} : unknown;
    // A bitmap is known by its first two bytes alone.
    case 'B': return b[1] == 'M' ? CgiImageKind{"bmp", resource.size} : unknown;
    default: return unknown;
  }
}
