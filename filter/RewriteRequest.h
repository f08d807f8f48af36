#pragma once
// The filter's decision for one request: when host, port and URL fall under a rule
// of section COMPURLS, the URL is replaced by the rule's Script with a query made
// from the rest of the path. The configuration keys read here:
//   MAIN/Disable (int, 1 = change nothing), MAIN/MatchURLExactly (int, 1 = exactly),
//   MAIN/Log (string, read by the filter log only),
//   COMPURLS/<host[|port]/prefix>/Scheme (1 pairs, 3 one variable), MatchURLExactly
//   (0 default, 1 exactly, 2 partially), SubURLVar (string), Script (string).

#include "filter/FilterRequest.h"
#include "filter/RewriteLog.h"

class ConfigSection;
class RuleIndex;

// rules is what the rewrite reads of the loaded configuration (filter/RuleIndex.h),
// or null when none is loaded. Every diagnostic line goes to log.
// Returns SF_STATUS_REQ_HANDLED_NOTIFICATION after SetHeader("url", new URL), and
// SF_STATUS_REQ_NEXT_NOTIFICATION whenever the URL is left as it was.
DWORD RewriteRequest(FilterRequest& request, const RuleIndex* rules, RewriteLog& log);
// The same for a configuration tree, indexed for this one call; config is only
// read and must stay alive for the call.
DWORD RewriteRequest(FilterRequest& request, ConfigSection* config, RewriteLog& log);
