#include "filter/ServerRequest.h"

// The interface is plain C and takes writable names and values; the server does
// not write them.

BOOL ServerRequest::GetServerVariable(const char* name, char* buffer, DWORD* size) {
  return context.GetServerVariable(name, buffer, size);
}

BOOL ServerRequest::GetHeader(const char* name, char* buffer, DWORD* size) {
  if (headers.GetHeader == nullptr) return FALSE;
  return headers.GetHeader(context.context, const_cast<char*>(name), buffer, size);
}

BOOL ServerRequest::SetHeader(const char* name, const char* value) {
  if (headers.SetHeader == nullptr) return FALSE;
  return headers.SetHeader(context.context, const_cast<char*>(name), const_cast<char*>(value));
}
