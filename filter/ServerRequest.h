#pragma once
// The request of one SF_NOTIFY_PREPROC_HEADERS notification: server variables
// through the web server's context, the headers through the notification data.
// Both belong to the web server and outlive the request object.

#include "filter/FilterRequest.h"
#include "platform/FilterSupport.h"

class ServerRequest : public FilterRequest {
 public:
  ServerRequest(FilterContext& context, HTTP_FILTER_PREPROC_HEADERS& headers) noexcept
      : context(context), headers(headers) {}

  BOOL GetServerVariable(const char* name, char* buffer, DWORD* size) override;
  BOOL GetHeader(const char* name, char* buffer, DWORD* size) override;
  BOOL SetHeader(const char* name, const char* value) override;

 private:
  FilterContext& context;
  HTTP_FILTER_PREPROC_HEADERS& headers;
};
