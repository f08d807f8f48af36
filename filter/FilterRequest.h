#pragma once
// The three request operations that the rewrite reaches, so that it runs inside a
// web server (ServerRequest) as well as without one (LocalRequest).

#include "platform/HttpFilter.h"

class FilterRequest {
 public:
  // Buffer protocol of both reads: on entry *size is the buffer's size in bytes.
  // Nonzero with the zero-terminated value in buffer when the item exists and fits;
  // zero otherwise.
  virtual BOOL GetServerVariable(const char* name, char* buffer, DWORD* size) = 0;
  virtual BOOL GetHeader(const char* name, char* buffer, DWORD* size) = 0;
  // With the name "url" the request continues with value as its URL.
  virtual BOOL SetHeader(const char* name, const char* value) = 0;

 protected:
  ~FilterRequest() = default;
};
