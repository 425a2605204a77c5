// libcurl's process-wide set-up, made once whichever transfer comes first (FTP
// of the root cache, SMTP of the registration mail). Header-only: the
// libraries that speak through libcurl link it themselves.
#pragma once

#include <curl/curl.h>
#include <mutex>

namespace vardolin::platform {

inline void ensureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace vardolin::platform
