// The library's two exports and its one filter object. Only these two symbols leave
// the library (Velkora.map), so it can share a web server process with other modules.

#include "filter/UrlFilter.h"

namespace {
// Built when the library is loaded: registers itself and loads the configuration.
UrlFilter filter;
}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL GetFilterVersion(HTTP_FILTER_VERSION* version) {
  FilterSupport* registered = FilterSupport::RegisteredFilter();
  if (registered == nullptr) return FALSE;
  return registered->GetFilterVersion(version);
}

extern "C" __attribute__((visibility("default"))) DWORD HttpFilterProc(HTTP_FILTER_CONTEXT* context,
                                                                       DWORD notificationType,
                                                                       void* notification) {
  FilterSupport* registered = FilterSupport::RegisteredFilter();
  if (registered == nullptr) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  return registered->HttpFilterProc(context, notificationType, notification);
}
