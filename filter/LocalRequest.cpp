/*
 * Answers the rewrite's three request operations from a borrowed host, port and URL. Values are
 * copied out under the web server's buffer protocol, and the request keeps its own copy of the
 * last URL set, which CurrentUrl then prefers.
 */
#include "filter/LocalRequest.h"

#include <cstring>

#include "platform/TextCase.h"

namespace {
// The web server's buffer protocol: copy with the terminating zero when it fits,
// otherwise report the size needed and copy nothing.
BOOL CopyOut(const char* value, char* buffer, DWORD* size) {
  if (value == nullptr || size == nullptr) return FALSE;
  std::size_t needed = std::strlen(value) + 1;
  // A null buffer, or one that is too small, gets the needed size including the zero and nothing
  // is copied. For example, "80" needs 3 bytes, so a *size of 2 becomes 3 and the call returns
  // FALSE.
  if (buffer == nullptr || needed > *size) {
    *size = static_cast<DWORD>(needed);
    return FALSE;
  }
  std::memcpy(buffer, value, needed);
  *size = static_cast<DWORD>(needed);
  return TRUE;
}
}  // namespace

LocalRequest::LocalRequest(const char* serverName, const char* serverPort, const char* url) noexcept
    : serverName(serverName), serverPort(serverPort), url(url) {}

LocalRequest::~LocalRequest() { FreeBytes(newUrl); }

BOOL LocalRequest::GetServerVariable(const char* name, char* buffer, DWORD* size) {
  if (name == nullptr) return FALSE;
  if (CompareText(name, "SERVER_NAME") == 0) return CopyOut(serverName, buffer, size);
  if (CompareText(name, "SERVER_PORT") == 0) return CopyOut(serverPort, buffer, size);
  return FALSE;
}

BOOL LocalRequest::GetHeader(const char* name, char* buffer, DWORD* size) {
  if (name == nullptr || CompareTextNoCase(name, "url") != 0) return FALSE;
  return CopyOut(CurrentUrl(), buffer, size);
}

BOOL LocalRequest::SetHeader(const char* name, const char* value) {
  // The count goes up before any check, so a refused or failed call still counts as a call.
  ++setHeaderCalls;
  if (name == nullptr || value == nullptr || CompareTextNoCase(name, "url") != 0) return FALSE;
  char* copy = DuplicateText(value);
  if (copy == nullptr) return FALSE;
  // The old copy is freed only once the new one exists, so a failed copy keeps the last URL.
  FreeBytes(newUrl);
  newUrl = copy;
  return TRUE;
}

const char* LocalRequest::CurrentUrl() const noexcept { return newUrl != nullptr ? newUrl : url; }
