#pragma once
// A request made of a host, a port and a URL, for running the rewrite without a web
// server (the command line, tests). Variables other than SERVER_NAME and
// SERVER_PORT and headers other than "url" do not exist.

#include "filter/FilterRequest.h"
#include "objects/Allocation.h"

class LocalRequest : public FilterRequest {
 public:
  VELKORA_ALLOCATED_CLASS

  // The three texts are borrowed and must outlive the request; null means the item
  // does not exist.
  LocalRequest(const char* serverName, const char* serverPort, const char* url) noexcept;
  ~LocalRequest();
  LocalRequest(const LocalRequest&) = delete;
  LocalRequest& operator=(const LocalRequest&) = delete;

  BOOL GetServerVariable(const char* name, char* buffer, DWORD* size) override;
  BOOL GetHeader(const char* name, char* buffer, DWORD* size) override;
  // Keeps a copy of a new "url"; FALSE for other names or when no copy can be made.
  BOOL SetHeader(const char* name, const char* value) override;

  // The URL the request continues with: the last one set, else the original one.
  const char* CurrentUrl() const noexcept;
  // The URL set through SetHeader, or null when none was set. Owned by the request.
  const char* NewUrl() const noexcept { return newUrl; }
  int SetHeaderCalls() const noexcept { return setHeaderCalls; }

 private:
  const char* serverName;
  const char* serverPort;
  const char* url;
  char* newUrl = nullptr;
  int setHeaderCalls = 0;
};
