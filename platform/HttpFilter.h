#ifndef VELKORA_PLATFORM_HTTPFILTER_H
#define VELKORA_PLATFORM_HTTPFILTER_H
/* The web-server filter interface: the structures, callbacks and constants that a
 * web server and a filter library exchange. Plain C so that a host written in C
 * (the Apache module) and the filter share one definition. Field order is the
 * interface: a host reaches every field and callback by its place. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t DWORD;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define HTTP_FILTER_REVISION 0x00040000u
#define SF_MAX_FILTER_DESC_LEN 256

/* Registration: which notifications a filter wants, on which ports, in which order. */
#define SF_NOTIFY_SECURE_PORT 0x00000001u
#define SF_NOTIFY_NONSECURE_PORT 0x00000002u
#define SF_NOTIFY_READ_RAW_DATA 0x00008000u
#define SF_NOTIFY_PREPROC_HEADERS 0x00004000u
#define SF_NOTIFY_AUTHENTICATION 0x00002000u
#define SF_NOTIFY_URL_MAP 0x00001000u
#define SF_NOTIFY_ACCESS_DENIED 0x00000800u
#define SF_NOTIFY_SEND_RESPONSE 0x00000040u
#define SF_NOTIFY_SEND_RAW_DATA 0x00000400u
#define SF_NOTIFY_LOG 0x00000200u
#define SF_NOTIFY_END_OF_REQUEST 0x00000080u
#define SF_NOTIFY_END_OF_NET_SESSION 0x00000100u
#define SF_NOTIFY_AUTH_COMPLETE 0x04000000u
#define SF_NOTIFY_ORDER_HIGH 0x00080000u
#define SF_NOTIFY_ORDER_MEDIUM 0x00040000u
#define SF_NOTIFY_ORDER_LOW 0x00020000u
#define SF_NOTIFY_ORDER_DEFAULT SF_NOTIFY_ORDER_LOW
#define SF_NOTIFY_ORDER_MASK (SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_MEDIUM | SF_NOTIFY_ORDER_LOW)

/* What a filter answers for one notification. */
#define SF_STATUS_REQ_FINISHED 0x08000000u
#define SF_STATUS_REQ_FINISHED_KEEP_CONN 0x08000001u
#define SF_STATUS_REQ_NEXT_NOTIFICATION 0x08000002u
#define SF_STATUS_REQ_HANDLED_NOTIFICATION 0x08000003u
#define SF_STATUS_REQ_ERROR 0x08000004u
#define SF_STATUS_REQ_READ_NEXT 0x08000005u

typedef struct _HTTP_FILTER_VERSION {
  DWORD dwServerFilterVersion;
  DWORD dwFilterVersion;
  char lpszFilterDesc[SF_MAX_FILTER_DESC_LEN + 1];
  DWORD dwFlags;
} HTTP_FILTER_VERSION;

typedef struct _HTTP_FILTER_CONTEXT HTTP_FILTER_CONTEXT;

/* Buffer protocol of the Get... callbacks: on entry *size is the buffer's size in
 * bytes; on success the value and its terminating zero are copied and *size is
 * the number of bytes copied; when the buffer is too small they answer FALSE and
 * set *size to the size needed. */
struct _HTTP_FILTER_CONTEXT {
  DWORD cb;
  DWORD Revision;
  void* ServerContext;
  DWORD ulReserved;
  BOOL fIsSecurePort;
  void* pFilterContext;
  BOOL (*GetServerVariable)(HTTP_FILTER_CONTEXT* pfc, char* name, void* buffer, DWORD* size);
  BOOL (*AddResponseHeaders)(HTTP_FILTER_CONTEXT* pfc, char* headers, DWORD reserved);
  BOOL (*WriteClient)(HTTP_FILTER_CONTEXT* pfc, void* buffer, DWORD* bytes, DWORD reserved);
  void* (*AllocMem)(HTTP_FILTER_CONTEXT* pfc, DWORD size, DWORD reserved);
  BOOL (*ServerSupportFunction)(HTTP_FILTER_CONTEXT* pfc, DWORD request, void* data, uintptr_t ul1,
                                uintptr_t ul2);
};

/* Data of SF_NOTIFY_PREPROC_HEADERS. Header names end with a colon ("Host:");
 * the pseudo-headers "url", "method" and "version" name the request line's parts. */
typedef struct _HTTP_FILTER_PREPROC_HEADERS {
  BOOL (*GetHeader)(HTTP_FILTER_CONTEXT* pfc, char* name, void* buffer, DWORD* size);
  BOOL (*SetHeader)(HTTP_FILTER_CONTEXT* pfc, char* name, char* value);
  BOOL (*AddHeader)(HTTP_FILTER_CONTEXT* pfc, char* name, char* value);
  DWORD HttpStatus;
  DWORD dwReserved;
} HTTP_FILTER_PREPROC_HEADERS;

/* The two exports of a filter library. */
typedef BOOL (*GetFilterVersionProc)(HTTP_FILTER_VERSION* version);
typedef DWORD (*HttpFilterProcProc)(HTTP_FILTER_CONTEXT* pfc, DWORD notificationType, void* notification);

#ifdef __cplusplus
}
#endif

#endif
