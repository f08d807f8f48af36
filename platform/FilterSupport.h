#pragma once
// The web server's filter support: a filter library derives one class from
// FilterSupport and builds one static object of it. That object registers itself,
// the library's two exports reach it through RegisteredFilter, and HttpFilterProc
// routes each notification to the handler of its type.

#include "platform/HttpFilter.h"

// One notification's view of the web server's HTTP_FILTER_CONTEXT. Lives for one
// call of HttpFilterProc; the context belongs to the web server.
class FilterContext {
 public:
  explicit FilterContext(HTTP_FILTER_CONTEXT* context) noexcept : context(context) {}

  // FALSE when the server offers no such callback.
  BOOL GetServerVariable(const char* name, void* buffer, DWORD* size) noexcept;

  HTTP_FILTER_CONTEXT* context;
};

class FilterSupport {
 public:
  // The first filter built becomes the registered one; destroying it unregisters it.
  FilterSupport() noexcept;
  virtual ~FilterSupport();
  FilterSupport(const FilterSupport&) = delete;
  FilterSupport& operator=(const FilterSupport&) = delete;

  // Handler order is fixed: hosts of this interface reach them by place.
  virtual DWORD HttpFilterProc(HTTP_FILTER_CONTEXT* context, DWORD notificationType, void* notification);
  // Version HTTP_FILTER_REVISION, an empty description, default order flags.
  virtual BOOL GetFilterVersion(HTTP_FILTER_VERSION* version);
  // The notification data of the types below are not part of this interface's
  // header; they reach the handlers untyped. Each default lets the request go on.
  virtual DWORD OnReadRawData(FilterContext* context, void* rawData);
  virtual DWORD OnPreprocHeaders(FilterContext* context, HTTP_FILTER_PREPROC_HEADERS* headers);
  virtual DWORD OnAuthentication(FilterContext* context, void* authentication);
  virtual DWORD OnUrlMap(FilterContext* context, void* urlMap);
  virtual DWORD OnSendRawData(FilterContext* context, void* rawData);
  virtual DWORD OnLog(FilterContext* context, void* log);
  virtual DWORD OnEndOfNetSession(FilterContext* context);
  virtual DWORD OnEndOfRequest(FilterContext* context);

  // The registered filter, or null when none is alive.
  static FilterSupport* RegisteredFilter() noexcept;
};
