/*
 * Looks the name up in the environment first; only when it is unset do the two user names fall
 * back to REMOTE_USER and COMPUTERNAME to the host name.
 */
#include "platform/LoginEnvironment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

const char* LoginVariable(const char* name) noexcept {
  if (name == nullptr) return "";
  const char* value = std::getenv(name);
  if (value != nullptr) return value;
  if (std::strcmp(name, "AUTH_USER") == 0 || std::strcmp(name, "LOGON_USER") == 0) {
    value = std::getenv("REMOTE_USER");
    return value != nullptr ? value : "";
  }
  if (std::strcmp(name, "COMPUTERNAME") == 0) {
    static char host[256];
    // gethostname may leave a cut-off name unterminated, so the last byte is forced to NUL.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    host[sizeof host - 1] = '\0';
    return host;
  }
  return "";
}
