/*
 * Cloning copy-constructs without throwing and hands both to CompleteCopy.
 */
#include "cgi/CgiCollection.h"

#include <new>

#include "cgi/CopyCheck.h"

NamedObject* CgiCollection::Clone() const {
  return CompleteCopy(*this, new (std::nothrow) CgiCollection(*this));
}
