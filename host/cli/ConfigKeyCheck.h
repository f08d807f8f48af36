#pragma once
// The configuration held against what the filter reads from it (section MAIN
// and the rules of section COMPURLS, as filter/RewriteRequest reads them):
// names it does not know, values of a type it does not read, rules that can
// never match or never rewrite, a log file that cannot be written.

#include "host/cli/ConfigFindings.h"

class ConfigSection;

// root is the tree loaded from the file and origins where its parts came
// from; the findings are appended in no particular order.
void CheckFilterKeys(const ConfigSection& root, const ConfigOrigins& origins, ConfigFindings& findings);
