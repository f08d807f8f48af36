/*
 * Clones a variable through CompleteCopy, so a partial copy becomes null.
 */
#include "cgi/CgiVariable.h"

#include <new>

#include "cgi/CopyCheck.h"

NamedObject* CgiVariable::Clone() const {
  return CompleteCopy(*this, new (std::nothrow) CgiVariable(*this));
}
