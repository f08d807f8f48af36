/* Apache httpd 2.4 module that hosts a filter library written against the
 * web-server filter interface (platform/HttpFilter.h).
 *
 *   LoadModule velkora_module /path/mod_velkora.so
 *   VelkoraFilter /path/libVelkora.so
 *
 * Each server process loads the library with dlopen and asks for its
 * registration once; the filter then sees every request read from a client in
 * post_read_request, before Apache maps the URL, so that a URL it sets goes
 * through Apache's own mapping (Alias, files, normalisation) like a sent one.
 * The filter runs on many worker threads at once: nothing here is shared
 * between requests except the read-only loaded-library records. */

#include "httpd.h"
#include "http_config.h"
#include "http_core.h"
#include "http_log.h"
#include "http_protocol.h"
#include "http_request.h"
#include "http_ssl.h"
#include "mod_unixd.h"

#include "apr_strings.h"
#include "apr_uri.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/HttpFilter.h"

module AP_MODULE_DECLARE_DATA velkora_module;

APLOG_USE_MODULE(velkora);

/* A filter library as loaded in this process; lives as long as the process. */
typedef struct {
    const char *path;
    void *handle;
    HttpFilterProcProc filterProc;
    DWORD flags;
} loaded_filter;

/* ---- Configuration struct ------------------------------------------------ */

typedef struct {
    const char *filterPath;       /* NULL: no filter for this server */
    loaded_filter *filter;        /* set in each server process by child_init */
} velkora_server_conf;

/* ---- Create / merge ------------------------------------------------------ */

static void *create_server_conf(apr_pool_t *p, server_rec *s)
{
    (void)s;
    return apr_pcalloc(p, sizeof(velkora_server_conf));
}

static void *merge_server_conf(apr_pool_t *p, void *basev, void *addv)
{
    velkora_server_conf *base = basev;
    velkora_server_conf *add = addv;
    velkora_server_conf *conf = apr_pcalloc(p, sizeof(*conf));
    conf->filterPath = add->filterPath ? add->filterPath : base->filterPath;
    return conf;
}

/* ---- Directive table ----------------------------------------------------- */

static const char *set_filter_path(cmd_parms *cmd, void *dconf, const char *arg)
{
    velkora_server_conf *conf = ap_get_module_config(cmd->server->module_config, &velkora_module);
    (void)dconf;
    if (*arg == '\0') {
        return "VelkoraFilter needs the path of a filter library";
    }
    conf->filterPath = ap_server_root_relative(cmd->pool, arg);
    if (conf->filterPath == NULL) {
        return apr_pstrcat(cmd->pool, "VelkoraFilter: invalid path ", arg, NULL);
    }
    return NULL;
}

static const command_rec velkora_cmds[] = {
    AP_INIT_TAKE1("VelkoraFilter", set_filter_path, NULL, RSRC_CONF,
                  "path of the filter library to run on every request"),
    {NULL}
};

/* ---- Handlers: the filter's view of a request ---------------------------- */

/* The interface's buffer protocol: FALSE with the needed size when the value
 * and its terminating zero do not fit. */
static BOOL copy_out(const char *value, void *buffer, DWORD *size)
{
    size_t needed;
    if (size == NULL) {
        return FALSE;
    }
    needed = strlen(value) + 1;
    if (needed > 0xFFFFFFFFu) {
        return FALSE;
    }
    if (buffer == NULL || *size < needed) {
        *size = (DWORD)needed;
        return FALSE;
    }
    memcpy(buffer, value, needed);
    *size = (DWORD)needed;
    return TRUE;
}

static request_rec *request_of(HTTP_FILTER_CONTEXT *pfc)
{
    return pfc ? (request_rec *)pfc->ServerContext : NULL;
}

/* HTTP_USER_AGENT names the header USER-AGENT; header tables ignore case. */
static const char *header_of_variable(request_rec *r, const char *name)
{
    char *header = apr_pstrdup(r->pool, name + 5);
    char *c;
    for (c = header; *c; ++c) {
        if (*c == '_') {
            *c = '-';
        }
    }
    return apr_table_get(r->headers_in, header);
}

static const char *server_variable(request_rec *r, const char *name)
{
    conn_rec *c = r->connection;
    if (strcmp(name, "SERVER_NAME") == 0) {
        return r->hostname ? r->hostname : ap_get_server_name(r);
    }
    if (strcmp(name, "SERVER_PORT") == 0) {
        return apr_itoa(r->pool, c->local_addr->port);
    }
    if (strcmp(name, "SERVER_ADDR") == 0) {
        return c->local_ip;
    }
    if (strcmp(name, "SERVER_PROTOCOL") == 0) {
        return r->protocol;
    }
    if (strcmp(name, "SERVER_SOFTWARE") == 0) {
        return ap_get_server_banner();
    }
    if (strcmp(name, "REMOTE_ADDR") == 0 || strcmp(name, "REMOTE_HOST") == 0) {
        return r->useragent_ip;
    }
    if (strcmp(name, "REMOTE_PORT") == 0) {
        return apr_itoa(r->pool, c->client_addr->port);
    }
    if (strcmp(name, "REQUEST_METHOD") == 0) {
        return r->method;
    }
    if (strcmp(name, "QUERY_STRING") == 0) {
        return r->args ? r->args : "";
    }
    if (strcmp(name, "URL") == 0) {
        return r->uri;
    }
    if (strcmp(name, "HTTPS") == 0) {
        return ap_ssl_conn_is_ssl(c) ? "on" : "off";
    }
    if (strncmp(name, "HTTP_", 5) == 0 && name[5] != '\0') {
        return header_of_variable(r, name);
    }
    return NULL;
}

static BOOL get_server_variable(HTTP_FILTER_CONTEXT *pfc, char *name, void *buffer, DWORD *size)
{
    request_rec *r = request_of(pfc);
    const char *value;
    if (r == NULL || name == NULL) {
        return FALSE;
    }
    value = server_variable(r, name);
    return value ? copy_out(value, buffer, size) : FALSE;
}

/* The URL as the client sent it; an absolute-form request line gives its path
 * and query only, which is what a filter matches on. */
static const char *current_url(request_rec *r)
{
    if (r->unparsed_uri && r->unparsed_uri[0] == '/') {
        return r->unparsed_uri;
    }
    return apr_uri_unparse(r->pool, &r->parsed_uri,
                           APR_URI_UNP_OMITSITEPART | APR_URI_UNP_OMITUSERINFO);
}

/* "Host:" names the header Host; the colon is optional here. */
static const char *header_name(request_rec *r, const char *name)
{
    size_t length = strlen(name);
    if (length > 0 && name[length - 1] == ':') {
        return apr_pstrmemdup(r->pool, name, length - 1);
    }
    return name;
}

static BOOL get_header(HTTP_FILTER_CONTEXT *pfc, char *name, void *buffer, DWORD *size)
{
    request_rec *r = request_of(pfc);
    const char *value;
    if (r == NULL || name == NULL) {
        return FALSE;
    }
    if (strcmp(name, "url") == 0) {
        value = current_url(r);
    }
    else if (strcmp(name, "method") == 0) {
        value = r->method;
    }
    else if (strcmp(name, "version") == 0) {
        value = r->protocol;
    }
    else {
        value = apr_table_get(r->headers_in, header_name(r, name));
    }
    return value ? copy_out(value, buffer, size) : FALSE;
}

/* ap_parse_uri starts the parsed URI afresh, and with it the host and port
 * that Apache took from the Host header; without them SERVER_PORT and the
 * server's own redirects would name the default port. The new URL is a path,
 * so the site it was sent to stays. */
static void keep_site_and_parse(request_rec *r, const char *url)
{
    apr_uri_t site = r->parsed_uri;
    const char *hostname = r->hostname;
    ap_parse_uri(r, url);
    r->parsed_uri.scheme = site.scheme;
    r->parsed_uri.hostinfo = site.hostinfo;
    r->parsed_uri.user = site.user;
    r->parsed_uri.password = site.password;
    r->parsed_uri.hostname = site.hostname;
    r->parsed_uri.port_str = site.port_str;
    r->parsed_uri.port = site.port;
    r->hostname = hostname;
}

/* Apache continues with the new URL as if the client had sent it: path and
 * query are parsed again and its later mapping sees only the new path. */
static BOOL set_url(request_rec *r, const char *url)
{
    apr_uri_t parsed;
    if (url[0] != '/' || apr_uri_parse(r->pool, url, &parsed) != APR_SUCCESS) {
        ap_log_rerror(APLOG_MARK, APLOG_WARNING, 0, r,
                      "filter set an unusable URL \"%s\"; the request keeps \"%s\"", url,
                      current_url(r));
        return FALSE;
    }
    keep_site_and_parse(r, url);
    ap_log_rerror(APLOG_MARK, APLOG_DEBUG, 0, r, "filter set URL \"%s\"", url);
    return TRUE;
}

static BOOL set_header(HTTP_FILTER_CONTEXT *pfc, char *name, char *value)
{
    request_rec *r = request_of(pfc);
    if (r == NULL || name == NULL || value == NULL) {
        return FALSE;
    }
    if (strcmp(name, "url") == 0) {
        return set_url(r, value);
    }
    if (strcmp(name, "method") == 0 || strcmp(name, "version") == 0) {
        return FALSE;
    }
    /* An empty value removes the header, as filters expect. */
    if (*value == '\0') {
        apr_table_unset(r->headers_in, header_name(r, name));
    }
    else {
        apr_table_set(r->headers_in, header_name(r, name), value);
    }
    return TRUE;
}

static BOOL add_header(HTTP_FILTER_CONTEXT *pfc, char *name, char *value)
{
    request_rec *r = request_of(pfc);
    if (r == NULL || name == NULL || value == NULL || strcmp(name, "url") == 0) {
        return FALSE;
    }
    apr_table_add(r->headers_in, header_name(r, name), value);
    return TRUE;
}

/* "Name: value\r\n" lines go on the response, error responses included. */
static BOOL add_response_headers(HTTP_FILTER_CONTEXT *pfc, char *headers, DWORD reserved)
{
    request_rec *r = request_of(pfc);
    char *copy, *line, *state;
    (void)reserved;
    if (r == NULL || headers == NULL) {
        return FALSE;
    }
    copy = apr_pstrdup(r->pool, headers);
    for (line = apr_strtok(copy, "\r\n", &state); line; line = apr_strtok(NULL, "\r\n", &state)) {
        char *colon = strchr(line, ':');
        if (colon == NULL || colon == line) {
            continue;
        }
        *colon = '\0';
        ++colon;
        while (*colon == ' ' || *colon == '\t') {
            ++colon;
        }
        apr_table_add(r->err_headers_out, line, colon);
    }
    return TRUE;
}

/* Writing to the client before Apache has mapped the request is not offered. */
static BOOL write_client(HTTP_FILTER_CONTEXT *pfc, void *buffer, DWORD *bytes, DWORD reserved)
{
    (void)pfc;
    (void)buffer;
    (void)bytes;
    (void)reserved;
    return FALSE;
}

/* Freed with the request. */
static void *alloc_mem(HTTP_FILTER_CONTEXT *pfc, DWORD size, DWORD reserved)
{
    request_rec *r = request_of(pfc);
    (void)reserved;
    return r ? apr_palloc(r->pool, size) : NULL;
}

static BOOL server_support_function(HTTP_FILTER_CONTEXT *pfc, DWORD request, void *data,
                                    uintptr_t ul1, uintptr_t ul2)
{
    (void)pfc;
    (void)request;
    (void)data;
    (void)ul1;
    (void)ul2;
    return FALSE;
}

/* Runs the filter for requests read from a client only: subrequests and
 * internal redirects already carry the URL the filter chose. */
static int velkora_post_read_request(request_rec *r)
{
    velkora_server_conf *conf = ap_get_module_config(r->server->module_config, &velkora_module);
    loaded_filter *filter = conf->filter;
    HTTP_FILTER_CONTEXT context;
    HTTP_FILTER_PREPROC_HEADERS headers;
    DWORD status;
    int secure;

    if (filter == NULL || r->main != NULL || r->prev != NULL) {
        return DECLINED;
    }
    if (!(filter->flags & SF_NOTIFY_PREPROC_HEADERS)) {
        return DECLINED;
    }
    secure = ap_ssl_conn_is_ssl(r->connection);
    if (!(filter->flags & (secure ? SF_NOTIFY_SECURE_PORT : SF_NOTIFY_NONSECURE_PORT))) {
        return DECLINED;
    }

    memset(&context, 0, sizeof(context));
    context.cb = sizeof(context);
    context.Revision = HTTP_FILTER_REVISION;
    context.ServerContext = r;
    context.fIsSecurePort = secure ? TRUE : FALSE;
    context.GetServerVariable = get_server_variable;
    context.AddResponseHeaders = add_response_headers;
    context.WriteClient = write_client;
    context.AllocMem = alloc_mem;
    context.ServerSupportFunction = server_support_function;

    memset(&headers, 0, sizeof(headers));
    headers.GetHeader = get_header;
    headers.SetHeader = set_header;
    headers.AddHeader = add_header;

    status = filter->filterProc(&context, SF_NOTIFY_PREPROC_HEADERS, &headers);
    switch (status) {
    case SF_STATUS_REQ_NEXT_NOTIFICATION:
    case SF_STATUS_REQ_HANDLED_NOTIFICATION:
        return DECLINED;
    case SF_STATUS_REQ_ERROR:
        ap_log_rerror(APLOG_MARK, APLOG_ERR, 0, r, "filter %s reported an error", filter->path);
        return HTTP_INTERNAL_SERVER_ERROR;
    default:
        /* Ending the request or reading more data needs WriteClient and raw
         * reads, which this host does not offer: go on as if passed. */
        ap_log_rerror(APLOG_MARK, APLOG_WARNING, 0, r,
                      "filter %s returned unsupported status 0x%08x; request continues",
                      filter->path, (unsigned)status);
        return DECLINED;
    }
}

/* ---- Loading the library ------------------------------------------------- */

/* NULL on success, else the reason; *out receives the record. */
static const char *load_filter(apr_pool_t *p, const char *path, loaded_filter **out)
{
    loaded_filter *filter;
    GetFilterVersionProc getVersion;
    HTTP_FILTER_VERSION version;
    void *handle;

    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == NULL) {
        const char *reason = dlerror();
        return apr_pstrdup(p, reason ? reason : "dlopen failed");
    }
    getVersion = (GetFilterVersionProc)dlsym(handle, "GetFilterVersion");
    if (getVersion == NULL) {
        dlclose(handle);
        return "it does not export GetFilterVersion";
    }
    filter = apr_pcalloc(p, sizeof(*filter));
    filter->path = path;
    filter->handle = handle;
    filter->filterProc = (HttpFilterProcProc)dlsym(handle, "HttpFilterProc");
    if (filter->filterProc == NULL) {
        dlclose(handle);
        return "it does not export HttpFilterProc";
    }
    memset(&version, 0, sizeof(version));
    version.dwServerFilterVersion = HTTP_FILTER_REVISION;
    if (!getVersion(&version)) {
        /* The library stays loaded: its static objects may be in use. */
        return "its GetFilterVersion answered FALSE";
    }
    version.lpszFilterDesc[SF_MAX_FILTER_DESC_LEN] = '\0';
    filter->flags = version.dwFlags;
    *out = filter;
    return NULL;
}

/* Tries the library in a short-lived process with the children's identity, so
 * that the parent never runs the filter's code, nor as root, and a library that
 * will not load stops the start with its path and the reason. */
static const char *check_filter(apr_pool_t *p, const char *path)
{
    int fds[2];
    pid_t pid;
    char reason[1024];
    ssize_t got = 0, n;
    int status = 0;

    if (pipe(fds) != 0) {
        return apr_psprintf(p, "pipe failed: %s", strerror(errno));
    }
    pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return apr_psprintf(p, "fork failed: %s", strerror(errno));
    }
    if (pid == 0) {
        const char *error = NULL;
        loaded_filter *filter = NULL;
        close(fds[0]);
        if (ap_unixd_setup_child() != 0) {
            error = "could not switch to the server's user";
        }
        else {
            error = load_filter(p, path, &filter);
        }
        if (error) {
            size_t length = strlen(error);
            if (write(fds[1], error, length) != (ssize_t)length) {
                _exit(2);
            }
            _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    while (got < (ssize_t)sizeof(reason) - 1) {
        n = read(fds[0], reason + got, sizeof(reason) - 1 - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    reason[got] = '\0';
    close(fds[0]);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return NULL;
    }
    if (got > 0) {
        return apr_pstrdup(p, reason);
    }
    if (WIFSIGNALED(status)) {
        return apr_psprintf(p, "loading it killed the process with signal %d", WTERMSIG(status));
    }
    return "loading it failed";
}

static int velkora_post_config(apr_pool_t *pconf, apr_pool_t *plog, apr_pool_t *ptemp, server_rec *s)
{
    server_rec *server;
    (void)plog;
    (void)pconf;
    /* The preflight pass only reads the configuration. */
    if (ap_state_query(AP_SQ_MAIN_STATE) == AP_SQ_MS_CREATE_PRE_CONFIG) {
        return OK;
    }
    for (server = s; server; server = server->next) {
        velkora_server_conf *conf = ap_get_module_config(server->module_config, &velkora_module);
        server_rec *earlier;
        int seen = 0;
        const char *error;
        if (conf->filterPath == NULL) {
            continue;
        }
        for (earlier = s; earlier != server; earlier = earlier->next) {
            velkora_server_conf *other = ap_get_module_config(earlier->module_config, &velkora_module);
            if (other->filterPath && strcmp(other->filterPath, conf->filterPath) == 0) {
                seen = 1;
                break;
            }
        }
        if (seen) {
            continue;
        }
        error = check_filter(ptemp, conf->filterPath);
        if (error) {
            ap_log_error(APLOG_MARK, APLOG_CRIT, 0, s, "VelkoraFilter: cannot load filter library %s: %s",
                         conf->filterPath, error);
            return HTTP_INTERNAL_SERVER_ERROR;
        }
    }
    return OK;
}

/* Loads each named library once per server process; servers naming the same
 * path share it, so GetFilterVersion runs once per library. */
static void velkora_child_init(apr_pool_t *pchild, server_rec *s)
{
    server_rec *server;
    for (server = s; server; server = server->next) {
        velkora_server_conf *conf = ap_get_module_config(server->module_config, &velkora_module);
        server_rec *earlier;
        const char *error;
        if (conf->filterPath == NULL) {
            continue;
        }
        for (earlier = s; earlier != server; earlier = earlier->next) {
            velkora_server_conf *other = ap_get_module_config(earlier->module_config, &velkora_module);
            if (other->filter && strcmp(other->filter->path, conf->filterPath) == 0) {
                conf->filter = other->filter;
                break;
            }
        }
        if (conf->filter) {
            continue;
        }
        error = load_filter(pchild, conf->filterPath, &conf->filter);
        if (error) {
            /* It loaded at startup; a server that filters nothing would hide it. */
            ap_log_error(APLOG_MARK, APLOG_CRIT, 0, s, "VelkoraFilter: cannot load filter library %s: %s",
                         conf->filterPath, error);
            exit(APEXIT_CHILDFATAL);
        }
        ap_log_error(APLOG_MARK, APLOG_DEBUG, 0, s, "loaded filter %s, flags 0x%x", conf->filterPath,
                     (unsigned)conf->filter->flags);
    }
}

/* ---- Hook registration --------------------------------------------------- */

static void velkora_register_hooks(apr_pool_t *p)
{
    (void)p;
    ap_hook_post_config(velkora_post_config, NULL, NULL, APR_HOOK_MIDDLE);
    ap_hook_child_init(velkora_child_init, NULL, NULL, APR_HOOK_MIDDLE);
    /* First, so that other modules looking at the request see the new URL. */
    ap_hook_post_read_request(velkora_post_read_request, NULL, NULL, APR_HOOK_REALLY_FIRST);
}

module AP_MODULE_DECLARE_DATA velkora_module = {
    STANDARD20_MODULE_STUFF,
    NULL,
    NULL,
    create_server_conf,
    merge_server_conf,
    velkora_cmds,
    velkora_register_hooks,
    AP_MODULE_FLAG_NONE
};
