#pragma once
// A rule's name is the constant start of the addresses it applies to:
// host, then "|" and the port unless it is 80, then "/" and the path, e.g.
// myhost, myhost|81, myhost/keyword, myhost|81/keyword.

#include "objects/StringObject.h"

// name becomes the rule name of the rule form's URL and PORT texts: the path
// loses its trailing "/" and "?", an empty port or "80" is left out. 1, or 0
// when memory ran out.
int ComposeRuleName(StringObject& name, const char* url, const char* port);

// The rule form's fields for a rule name: the URL without the port, and the
// port ("80" when the name has none). 1, or 0 when memory ran out.
int SplitRuleName(const char* name, StringObject& url, StringObject& port);
