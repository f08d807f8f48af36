/* A filter library for the Apache module's end-to-end tests. It reports what
 * the host offers in response headers, rewrites /old/... to /new/..., and
 * answers odd statuses for chosen URLs.
 *
 * Environment read at load:
 *   VELKORA_TEST_FILTER_FLAGS  registration flags in hexadecimal (default: all
 *                              ports, pre-processing headers only)
 *   VELKORA_TEST_FILTER_CALLS  file receiving one line per call: the URL */

#include "platform/HttpFilter.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* The line is "name: value\r\n" in a 3000-byte buffer; snprintf truncates anything longer. */
static void add_header(HTTP_FILTER_CONTEXT* pfc, const char* name, const char* value)
{
  char line[3000];
  snprintf(line, sizeof(line), "%s: %s\r\n", name, value);
  pfc->AddResponseHeaders(pfc, line, 0);
}

/* Each name becomes an X-Var-NAME response header. A lookup that fails, whether the name is
   unknown or the value with its zero does not fit 1024 bytes, reports "(none)". */
static void report_variable(HTTP_FILTER_CONTEXT* pfc, const char* name)
{
  char value[1024];
  char header[128];
  DWORD size = sizeof(value);
  if (!pfc->GetServerVariable(pfc, (char*)name, value, &size)) {
    strcpy(value, "(none)");
  }
  snprintf(header, sizeof(header), "X-Var-%s", name);
  add_header(pfc, header, value);
}

/* One write per line keeps lines of concurrent calls apart. */
static void record_call(const char* url)
{
  const char* path = getenv("VELKORA_TEST_FILTER_CALLS");
  char line[2100];
  int fd, length;
  if (path == NULL) {
    return;
  }
  length = snprintf(line, sizeof(line), "%s\n", url);
  if (length < 0 || length >= (int)sizeof(line)) {
    return;
  }
  fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (fd < 0) {
    return;
  }
  if (write(fd, line, (size_t)length) != length) {
    /* nothing to do: the test sees the missing line */
  }
  close(fd);
}

/* The buffer protocol: too small gives FALSE and the size needed, an exact fit
 * succeeds, an unknown name fails. */
static void report_buffers(HTTP_FILTER_CONTEXT* pfc, HTTP_FILTER_PREPROC_HEADERS* headers)
{
  char small[4];
  char exact[512];
  char text[256];
  /* The first call uses a 4-byte buffer; if the value does not fit, size receives the needed
     length. The second call offers exactly that length. If SERVER_NAME needs 10 bytes, the header
     shows small=0 needed=10 exact=1 copied=10. */
  DWORD size = sizeof(small);
  BOOL ok = pfc->GetServerVariable(pfc, "SERVER_NAME", small, &size);
  DWORD exactSize = size;
  /* A needed size over 512 skips the call, and exactOk stays FALSE. */
  BOOL exactOk = exactSize <= sizeof(exact) && pfc->GetServerVariable(pfc, "SERVER_NAME", exact, &exactSize);
  DWORD unknownSize = sizeof(exact);
  BOOL unknownOk = pfc->GetServerVariable(pfc, "NO_SUCH_VARIABLE", exact, &unknownSize);
  DWORD urlSize = 2;
  /* The URL is asked for with a 2-byte limit, so any URL longer than one character fails, and
     urlNeeded shows its full size. */
  BOOL urlOk = headers->GetHeader(pfc, "url", small, &urlSize);
  snprintf(text, sizeof(text), "small=%d needed=%u exact=%d copied=%u unknown=%d url=%d urlNeeded=%u", ok,
           (unsigned)size, exactOk, (unsigned)exactSize, unknownOk, urlOk, (unsigned)urlSize);
  add_header(pfc, "X-Buffers", text);
}

static DWORD on_preproc_headers(HTTP_FILTER_CONTEXT* pfc, HTTP_FILTER_PREPROC_HEADERS* headers)
{
  static const char* const names[] = {"SERVER_NAME", "SERVER_PORT",  "REMOTE_ADDR", "REQUEST_METHOD",
                                      "QUERY_STRING", "URL",        "HTTPS",       "HTTP_HOST",
                                      "HTTP_X_PROBE"};
  char url[2048];
  char host[256];
  DWORD size = sizeof(url);
  size_t i;

  /* A URL that with its zero exceeds 2048 bytes is not read. It is recorded as "(url too long)",
     and the request passes unchanged. */
  if (!headers->GetHeader(pfc, "url", url, &size)) {
    record_call("(url too long)");
    add_header(pfc, "X-Url", "(too long)");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  record_call(url);
  add_header(pfc, "X-Url", url);
  for (i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
    report_variable(pfc, names[i]);
  }
  size = sizeof(host);
  /* The name is passed with its trailing colon, "Host:". */
  add_header(pfc, "X-Host-Header", headers->GetHeader(pfc, "Host:", host, &size) ? host : "(none)");
  report_buffers(pfc, headers);

  /* The URL is matched by prefix: "/old/a?b=1" becomes "/new/a?b=1". The SetHeader result and the
     URL read back afterwards are both reported. */
  if (strncmp(url, "/old/", 5) == 0) {
    char newUrl[2048];
    snprintf(newUrl, sizeof(newUrl), "/new/%s", url + 5);
    add_header(pfc, "X-Set-Url", headers->SetHeader(pfc, "url", newUrl) ? "1" : "0");
    size = sizeof(newUrl);
    add_header(pfc, "X-Url-After", headers->GetHeader(pfc, "url", newUrl, &size) ? newUrl : "(none)");
    return SF_STATUS_REQ_HANDLED_NOTIFICATION;
  }
  if (strncmp(url, "/relative", 9) == 0) {
    /* The URL set here lacks a leading slash, and X-Set-Url shows whether the host accepted it. */
    add_header(pfc, "X-Set-Url", headers->SetHeader(pfc, "url", "relative/path") ? "1" : "0");
    return SF_STATUS_REQ_HANDLED_NOTIFICATION;
  }
  if (strncmp(url, "/inject", 7) == 0) {
    /* One header is set and X-Probe is set to an empty value; neither result is reported. */
    headers->SetHeader(pfc, "X-Injected:", "from-filter");
    headers->SetHeader(pfc, "X-Probe:", "");
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  /* Each status branch is a prefix match on the URL. This one returns a value that none of the
     other branches uses. */
  if (strncmp(url, "/status/odd", 11) == 0) {
    return 0x12345u;
  }
  if (strncmp(url, "/status/finished", 16) == 0) {
    return SF_STATUS_REQ_FINISHED;
  }
  if (strncmp(url, "/status/error", 13) == 0) {
    return SF_STATUS_REQ_ERROR;
  }
  return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

EXPORT BOOL GetFilterVersion(HTTP_FILTER_VERSION* version)
{
  /* Set flags are parsed as hexadecimal; text without hex digits yields 0. The description is
     truncated to fit its field. */
  const char* flags = getenv("VELKORA_TEST_FILTER_FLAGS");
  version->dwFilterVersion = HTTP_FILTER_REVISION;
  snprintf(version->lpszFilterDesc, sizeof(version->lpszFilterDesc), "Test Filter");
  version->dwFlags = flags ? (DWORD)strtoul(flags, NULL, 16)
                           : SF_NOTIFY_ORDER_MEDIUM | SF_NOTIFY_PREPROC_HEADERS | SF_NOTIFY_NONSECURE_PORT |
                                 SF_NOTIFY_SECURE_PORT;
  return TRUE;
}

EXPORT DWORD HttpFilterProc(HTTP_FILTER_CONTEXT* pfc, DWORD notificationType, void* notification)
{
  /* Only pre-processing-header notifications are handled; any other type passes on unchanged. */
  if (notificationType != SF_NOTIFY_PREPROC_HEADERS) {
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
  }
  return on_preproc_headers(pfc, (HTTP_FILTER_PREPROC_HEADERS*)notification);
}
