#pragma once
// Embedded resources of a CGI program. Executables here carry no resource
// section, so each program that links the application skeleton supplies a
// table of its own at link time (resourceTable); the administration tool's
// table is empty.

#include <cstdint>

struct CgiResource {
  std::uint16_t number;        // 1 to 65535, or 0 for a resource known by name only
  const char* name;            // matched ignoring case; null for a numbered one
  const unsigned char* bytes;  // null ends the table
  std::uint32_t size;
};

// Supplied by the program: entries in order, ended by one whose bytes are null.
extern const CgiResource resourceTable[];

// What SendResourceImage asks for: a number when name is null, else a name.
struct CgiResourceId {
  std::uint16_t number;
  const char* name;
};

// The first entry of table with that number or name; null when there is none.
const CgiResource* FindResource(const CgiResource* table, CgiResourceId id);

// How an image answer describes a resource: its image type and the number of
// bytes to send (0 when its first bytes match no known image).
struct CgiImageKind {
  const char* type;
  std::uint32_t length;
};

// Classifies by the first three bytes; bytes beyond a short resource read as 0.
CgiImageKind ClassifyImage(const CgiResource& resource);
