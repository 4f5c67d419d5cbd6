#pragma once
#include <curl/curl.h>

#include <memory>

// libcurl's global set-up and owning handles, shared by the HTTP and SMTP clients.
inline void EnsureCurlInitialised()
{
    // curl_global_init is not thread-safe; a function-local static runs it once.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

struct CurlEasyDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;
