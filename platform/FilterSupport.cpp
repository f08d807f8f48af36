/*
 * Registers a filter and passes notifications to it. The first FilterSupport built claims the
 * process-wide registeredFilter slot by compare-exchange from null; its destructor empties the
 * slot only if it still holds it, and RegisteredFilter hands it to the library's exports.
 * HttpFilterProc wraps the server's context in a FilterContext for one call and switches on the
 * notification type to a virtual handler. Unknown types and every default handler answer
 * SF_STATUS_REQ_NEXT_NOTIFICATION.
 */
#include "platform/FilterSupport.h"

#include <atomic>

namespace {
// Constant-initialised, so a filter built during static construction of any
// library finds it ready.
std::atomic<FilterSupport*> registeredFilter{nullptr};
}  // namespace

BOOL FilterContext::GetServerVariable(const char* name, void* buffer, DWORD* size) noexcept {
  if (context == nullptr || context->GetServerVariable == nullptr) return FALSE;
  // The interface is plain C and takes a writable name; it is never written.
  return context->GetServerVariable(context, const_cast<char*>(name), buffer, size);
}

FilterSupport::FilterSupport() noexcept {
  FilterSupport* none = nullptr;
  // Fails, leaving the slot as it was, when a filter is already registered; a later object is then
  // never registered.
  registeredFilter.compare_exchange_strong(none, this);
}

FilterSupport::~FilterSupport() {
  FilterSupport* self = this;
  // Clears the slot only if this object holds it, so destroying an unregistered filter cannot
  // unregister another.
  registeredFilter.compare_exchange_strong(self, nullptr);
}

FilterSupport* FilterSupport::RegisteredFilter() noexcept { return registeredFilter.load(); }

DWORD FilterSupport::HttpFilterProc(HTTP_FILTER_CONTEXT* context, DWORD notificationType, void* notification) {
  FilterContext wrapper(context);
  switch (notificationType) {
    case SF_NOTIFY_READ_RAW_DATA:
      return OnReadRawData(&wrapper, notification);
    case SF_NOTIFY_PREPROC_HEADERS:
      // Only this notification's data has a type in the interface header; the others pass on
      // untyped.
      return OnPreprocHeaders(&wrapper, static_cast<HTTP_FILTER_PREPROC_HEADERS*>(notification));
    case SF_NOTIFY_AUTHENTICATION:
      return OnAuthentication(&wrapper, notification);
    case SF_NOTIFY_URL_MAP:
      return OnUrlMap(&wrapper, notification);
    case SF_NOTIFY_SEND_RAW_DATA:
      return OnSendRawData(&wrapper, notification);
    case SF_NOTIFY_LOG:
      return OnLog(&wrapper, notification);
    case SF_NOTIFY_END_OF_NET_SESSION:
      return OnEndOfNetSession(&wrapper);
    case SF_NOTIFY_END_OF_REQUEST:
      return OnEndOfRequest(&wrapper);
    default:
      return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
}

BOOL FilterSupport::GetFilterVersion(HTTP_FILTER_VERSION* version) {
  if (version == nullptr) return FALSE;
  version->dwFilterVersion = HTTP_FILTER_REVISION;
  // An empty description; the array holds SF_MAX_FILTER_DESC_LEN + 1 bytes.
  version->lpszFilterDesc[0] = '\0';
  // Only the order bit, SF_NOTIFY_ORDER_LOW; no notification or port bits are set here.
  version->dwFlags = SF_NOTIFY_ORDER_DEFAULT;
  return TRUE;
}

DWORD FilterSupport::OnReadRawData(FilterContext*, void*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnPreprocHeaders(FilterContext*, HTTP_FILTER_PREPROC_HEADERS*) {
  return SF_STATUS_REQ_NEXT_NOTIFICATION;
}
DWORD FilterSupport::OnAuthentication(FilterContext*, void*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnUrlMap(FilterContext*, void*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnSendRawData(FilterContext*, void*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnLog(FilterContext*, void*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnEndOfNetSession(FilterContext*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
DWORD FilterSupport::OnEndOfRequest(FilterContext*) { return SF_STATUS_REQ_NEXT_NOTIFICATION; }
