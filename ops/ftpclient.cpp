#include "ops/ftpclient.h"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

#include "platform/files.h"

namespace vardolin {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool validServer(std::string_view s) {
    if (s.empty() || s.size() > 255) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// Control characters would end an FTP command early and start another one.
std::string withoutControls(std::string_view s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

}  // namespace

struct FtpClient::Impl {
    CURL* curl = nullptr;
    FtpClient* owner = nullptr;
    platform::AtomicFile* out = nullptr;
    bool begun = false;
    bool writeFailed = false;
    std::uint64_t bytes = 0;
    char errbuf[CURL_ERROR_SIZE] = {};

    void reportLines(Direction dir, std::string_view data) {
        auto& ev = owner->events;
        if (!ev.protocolLine) return;
        while (!data.empty()) {
            size_t nl = data.find('\n');
            std::string_view line = data.substr(0, nl);
            data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            if (line.empty()) continue;
            if (dir == Direction::Client && line.size() >= 5 &&
                (line.substr(0, 5) == "PASS " || line.substr(0, 5) == "pass "))
                ev.protocolLine(dir, "PASS ********");
            else
                ev.protocolLine(dir, std::string(line));
        }
    }

    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* me = static_cast<Impl*>(self);
        std::string_view text(data, size);
        switch (type) {
            case CURLINFO_TEXT: me->reportLines(Direction::Info, text); break;
            case CURLINFO_HEADER_IN: me->reportLines(Direction::Server, text); break;
            case CURLINFO_HEADER_OUT: me->reportLines(Direction::Client, text); break;
            default: break;
        }
        return 0;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        auto* me = static_cast<Impl*>(self);
        const size_t n = size * count;
        if (!me->out) return n;  // a listing or nothing: not kept
        auto& ev = me->owner->events;
        if (!me->begun) {
            me->begun = true;
            if (ev.transferBegin) ev.transferBegin();
        }
        me->out->write(std::string_view(data, n));
        if (!me->out->ok()) {
            me->writeFailed = true;
            return 0;  // aborts the transfer
        }
        me->bytes += n;
        if (ev.transferProgress) ev.transferProgress(me->bytes);
        return n;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* me = static_cast<Impl*>(self);
        if (me->owner->events.idle) me->owner->events.idle();
        return 0;
    }
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->owner = this;
}

FtpClient::~FtpClient() {
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

std::string FtpClient::description() {
    globalInit();
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    return std::string("libcurl/") + (v && v->version ? v->version : "?") + " ";
}

std::string FtpClient::status() { return "Running"; }

void FtpClient::perform(const std::string& url, bool nobody) {
    if (!impl_->curl) impl_->curl = curl_easy_init();
    CURL* c = impl_->curl;
    if (!c) {
        if (events.error) events.error(CURLE_FAILED_INIT, "the FTP library could not be started");
        throw FtpError(CURLE_FAILED_INIT, "the FTP library could not be started");
    }
    impl_->errbuf[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_NOBODY, nobody ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(stallTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errbuf);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, impl_.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, impl_.get());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, impl_.get());

    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) return;
    if (impl_->writeFailed) throw FtpLocalFileError("the downloaded file could not be written");
    std::string what = impl_->errbuf[0] ? impl_->errbuf : curl_easy_strerror(rc);
    if (events.error) events.error(int(rc), what);
    throw FtpError(int(rc), what);
}

void FtpClient::logon() {
    if (!validServer(server)) {
        const std::string what = "the FTP server \"" + server + "\" is not a host name or address";
        if (events.error) events.error(CURLE_URL_MALFORMAT, what);
        throw FtpError(CURLE_URL_MALFORMAT, what);
    }
    user = withoutControls(user);
    password = withoutControls(password);
    perform("ftp://" + server + "/", true);
    loggedOn_ = true;
}

void FtpClient::download() {
    if (!loggedOn_) throw FtpError(CURLE_LOGIN_DENIED, "not logged on");
    std::string url = "ftp://" + server + "/";
    auto escaped = [this](std::string_view s) {
        char* e = curl_easy_escape(impl_->curl, s.data(), int(s.size()));
        std::string out = e ? e : "";
        curl_free(e);
        return out;
    };
    std::string_view path = remotePath;
    if (!path.empty() && path.front() == '/') {
        url += "%2F";
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) url += escaped(part) + "/";
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    url += escaped(remoteFile);

    platform::AtomicFile out(localFile);
    if (!out.ok()) throw FtpLocalFileError(localFile.string() + " could not be created");
    impl_->out = &out;
    impl_->begun = false;
    impl_->writeFailed = false;
    impl_->bytes = 0;
    try {
        perform(url, false);
    } catch (...) {
        impl_->out = nullptr;
        throw;
    }
    impl_->out = nullptr;
    if (!impl_->begun && events.transferBegin) events.transferBegin();
    if (events.transferEnd) events.transferEnd();
    if (auto r = out.commit(); !r) throw FtpLocalFileError(r.error);
}

void FtpClient::logoff() {
    // Closing the connection sends QUIT.
    if (impl_->curl) {
        curl_easy_cleanup(impl_->curl);
        impl_->curl = nullptr;
    }
    loggedOn_ = false;
}

}  // namespace vardolin
