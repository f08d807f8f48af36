#pragma once
// The filter object: it routes every SF_NOTIFY_PREPROC_HEADERS notification to
// RewriteRequest with the configuration of its RuleStore (see filter/RuleStore.h
// for where it comes from and when it is loaded again) and the filter log named by
// that configuration.
//
// Reader gate: a request reads a configuration only between BeginRead and
// EndRead. BeginRead never waits for a load; a configuration that a load replaces
// stays alive until the last request that began with it has ended.

#include "filter/RuleStore.h"
#include "objects/Allocation.h"
#include "objects/Lock.h"
#include "platform/FilterSupport.h"

class UrlFilter : public FilterSupport {
 public:
  VELKORA_ALLOCATED_CLASS

  // Registers the filter (FilterSupport); the store performs the first load.
  UrlFilter() noexcept;
  ~UrlFilter() override;

  // The registration answer: pre-processing headers only, both ports, medium order,
  // description "Velkora Filter".
  BOOL GetFilterVersion(HTTP_FILTER_VERSION* version) override;
  // Runs the rewrite inside the reader gate; returns its status word.
  DWORD OnPreprocHeaders(FilterContext* context, HTTP_FILTER_PREPROC_HEADERS* headers) override;

  // The configuration for one request (RuleStore::Acquire): its tree is null when
  // none is loaded, and the snapshot itself null before any load has ended. Every
  // call wants one EndRead with what it returned.
  ConfigSnapshot* BeginRead() noexcept;
  void EndRead(ConfigSnapshot* snapshot) noexcept;

  RuleStore store;
  // Lets only one thread at a time write a log line.
  Lock logLock;
};
