#pragma once
// The login information a CGI program shows, read under the names the system
// uses. Where the server does not set one of them, this platform's
// equivalent stands in: AUTH_USER and LOGON_USER fall back to REMOTE_USER
// (the authenticated user of a CGI request), COMPUTERNAME to the host name.

// The value, or the empty text. Valid until the next call; one thread only.
const char* LoginVariable(const char* name) noexcept;
