/*
 * Looks up libcurl's functions and one OpenSSL function by name at run time and hands them out as
 * a table of function pointers. Curl() runs load() on the first call and keeps its outcome, good
 * or bad, for the rest of the run. The table's loaded flag is set only after every name was found
 * and libcurl initialised, otherwise problem holds the reason.
 */
#include "request/exchange/CurlLibrary.h"

#include <QLibrary>

#include <atomic>

namespace tovan {

namespace {

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function, QString &problem) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function && problem.isEmpty())
        problem = library.errorString();
    return function != nullptr;
}

CurlLibrary load() {
    CurlLibrary c;
    // The libraries stay loaded for the rest of the run.
    static QLibrary curl(QStringLiteral("curl"), 4);
    // Not loaded explicitly: QLibrary loads it at the first resolve(). The major version follows
    // the OpenSSL headers of the build, so 3 asks for libssl.so.3 on Linux.
    static QLibrary ssl(QStringLiteral("ssl"), OPENSSL_VERSION_MAJOR);
    if (!curl.load()) {
        c.problem = curl.errorString();
        return c;
    }
    QString &p = c.problem;
    // A single & makes every lookup run, where && would stop at the first miss; p keeps the text
    // of the first failure only.
    const bool all = resolve(curl, "curl_global_init", c.global_init, p) &
                     resolve(curl, "curl_easy_init", c.easy_init, p) &
                     resolve(curl, "curl_easy_cleanup", c.easy_cleanup, p) &
                     resolve(curl, "curl_easy_setopt", c.easy_setopt, p) &
                     resolve(curl, "curl_easy_getinfo", c.easy_getinfo, p) &
                     resolve(curl, "curl_easy_strerror", c.easy_strerror, p) &
                     resolve(curl, "curl_multi_init", c.multi_init, p) &
                     resolve(curl, "curl_multi_cleanup", c.multi_cleanup, p) &
                     resolve(curl, "curl_multi_setopt", c.multi_setopt, p) &
                     resolve(curl, "curl_multi_add_handle", c.multi_add_handle, p) &
                     resolve(curl, "curl_multi_remove_handle", c.multi_remove_handle, p) &
                     resolve(curl, "curl_multi_socket_action", c.multi_socket_action, p) &
                     resolve(curl, "curl_multi_info_read", c.multi_info_read, p) &
                     resolve(curl, "curl_easy_send", c.easy_send, p) &
                     resolve(curl, "curl_easy_recv", c.easy_recv, p) &
                     resolve(curl, "curl_url", c.url, p) &
                     resolve(curl, "curl_url_cleanup", c.url_cleanup, p) &
                     resolve(curl, "curl_url_set", c.url_set, p) &
                     resolve(curl, "curl_url_get", c.url_get, p) &
                     resolve(curl, "curl_url_strerror", c.url_strerror, p) &
                     resolve(curl, "curl_free", c.free, p) &
                     resolve(ssl, "SSL_CTX_get_cert_store", c.ssl_ctx_get_cert_store, p);
    if (!all)
        return c;
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        c.problem = QStringLiteral("libcurl could not be initialised.");
        return c;
    }
    c.loaded = true;
    return c;
}

}  // namespace

namespace {
std::atomic<bool> curlLoaded{false};
}

// Initialising a local static is thread-safe: threads that call during the load wait for it and
// then share the one table.
const CurlLibrary &Curl() {
    static const CurlLibrary library = [] {
        CurlLibrary loaded = load();
        curlLoaded.store(true);
        return loaded;
    }();
    return library;
}

// Also true after a failed load, so it doesn't tell whether the pointers can be called.
bool CurlLoaded() {
    return curlLoaded.load();
}

}  // namespace tovan
