/*
 * GetFilterVersion fills in the base registration, then swaps its order bits and notification
 * flags for the filter's own. Each preprocessing-headers notification takes a snapshot from the
 * store. It hands the snapshot's rule index to RewriteRequest only when a tree is loaded, and
 * names the log from that index. The snapshot is given back only after the rewrite returns.
 */
#include "filter/UrlFilter.h"

#include <cstdio>

#include "filter/FilterLog.h"
#include "filter/RewriteRequest.h"
#include "filter/ServerRequest.h"

namespace {

const char kFilterDescription[] = "Velkora Filter";

constexpr DWORD kOrderBits = SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_LOW;
constexpr DWORD kFilterFlags =
    SF_NOTIFY_ORDER_MEDIUM | SF_NOTIFY_PREPROC_HEADERS | SF_NOTIFY_NONSECURE_PORT | SF_NOTIFY_SECURE_PORT;

}  // namespace

UrlFilter::UrlFilter() noexcept = default;

UrlFilter::~UrlFilter() = default;

BOOL UrlFilter::GetFilterVersion(HTTP_FILTER_VERSION* version) {
  if (!FilterSupport::GetFilterVersion(version)) return FALSE;
  // The high and low order bits are cleared first, so the base's order cannot combine with medium.
  version->dwFlags = (version->dwFlags & ~kOrderBits) | kFilterFlags;
  // snprintf cuts the description to the field's size and always terminates it.
  std::snprintf(version->lpszFilterDesc, sizeof version->lpszFilterDesc, "%s", kFilterDescription);
  return TRUE;
}

DWORD UrlFilter::OnPreprocHeaders(FilterContext* context, HTTP_FILTER_PREPROC_HEADERS* headers) {
  // With null arguments, the request passes on without a snapshot being taken.
  if (context == nullptr || headers == nullptr) return SF_STATUS_REQ_NEXT_NOTIFICATION;
  ConfigSnapshot* snapshot = BeginRead();
  const RuleIndex* rules = snapshot != nullptr && snapshot->tree != nullptr ? &snapshot->rules : nullptr;
  FilterLog log(logLock, rules != nullptr ? rules->LogPath() : "");
  ServerRequest request(*context, *headers);
  DWORD status = RewriteRequest(request, rules, log);
  // The release comes after the rewrite, since the rules and the log path it read point into the
  // snapshot's tree.
  EndRead(snapshot);
  return status;
}

ConfigSnapshot* UrlFilter::BeginRead() noexcept { return store.Acquire(); }

void UrlFilter::EndRead(ConfigSnapshot* snapshot) noexcept { store.Release(snapshot); }
