/*
 * Fetches one file over FTP through a single libcurl handle. logon() checks the server's name,
 * starts the clock and opens the connection; download() builds the URL, streams the bytes into a
 * temporary file and commits it last. Both go through perform(), whose callbacks report protocol
 * lines and progress and watch the limits. A callback can only tell libcurl to stop, so it notes
 * the cause in Impl, and perform() turns that into the exception. The calls belong in the order
 * logon, download, logoff.
 */
#include "ops/ftpclient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/curlglobal.h"
#include "platform/files.h"

namespace vardolin {

namespace {

// Looks at characters and length only and leaves the form to libcurl. "host:2121" passes, while
// "host/dir" and "user@host" fail on '/' and '@'.
bool validServer(std::string_view s) {
    if (s.empty() || s.size() > 255) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

std::string tookTooLong(int seconds) {
    return "it took longer than " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Control characters would end an FTP command early and start another one.
std::string withoutControls(std::string_view s) {
    std::string out;
    // The cast matters for bytes from 0x80 up: as a signed char they would be negative, fall below
    // 0x20 and be dropped from the name or password.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

}  // namespace

struct FtpClient::Impl {
    using Clock = std::chrono::steady_clock;

    CURL* curl = nullptr;
    FtpClient* owner = nullptr;
    // Points to a local of download() and is set only while that transfer runs; during a logon it
    // is null and onWrite discards what comes.
    platform::AtomicFile* out = nullptr;
    bool begun = false;
    bool writeFailed = false;
    std::uint64_t bytes = 0;
    char errbuf[CURL_ERROR_SIZE] = {};

    // Limits: the end of the time allowed, the reply bytes of this operation,
    // and why the operation was stopped ("" while it goes on).
    Clock::time_point deadline = Clock::time_point::max();
    std::uint64_t replyBytes = 0;
    std::string limit;
    // The text kept for `accept`, and the last progress reported.
    std::string kept;
    bool keep = false;
    std::uint64_t reportedBytes = 0;
    Clock::time_point reportedAt{};

    void reportProgress(bool final) {
        auto& ev = owner->events;
        if (!ev.transferProgress || bytes == reportedBytes) return;
        const auto now = Clock::now();
        // The first bytes are reported at once, later ones wait. After a report at 10000 bytes,
        // 50000 bytes 40 ms later are held back (40000 more is under 65536), but 80000 bytes are
        // reported (70000 more is not).
        if (!final && reportedBytes != 0 && bytes - reportedBytes < 64 * 1024 &&
            now - reportedAt < std::chrono::milliseconds(100))
            return;
        reportedBytes = bytes;
        reportedAt = now;
        ev.transferProgress(bytes);
    }

    void reportLines(Direction dir, std::string_view data) {
        if (dir == Direction::Server) {
            replyBytes += data.size();
            if (owner->maxReplyBytes && replyBytes > owner->maxReplyBytes) {
                if (limit.empty())
                    limit = "the server's replies went beyond " + std::to_string(owner->maxReplyBytes) + " bytes";
                return;  // the operation is stopped at the next progress call
            }
        }
        // Once a limit has been noted, lines of every direction are dropped, as the operation is
        // ending.
        if (!limit.empty()) return;
        auto& ev = owner->events;
        if (!ev.protocolLine) return;
        // One chunk may hold several lines, or one without its newline; blank ones are skipped.
        while (!data.empty()) {
            size_t nl = data.find('\n');
            std::string_view line = data.substr(0, nl);
            data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            if (line.empty()) continue;
            if (dir == Direction::Client && line.size() >= 5 &&
                (line.substr(0, 5) == "PASS " || line.substr(0, 5) == "pass "))
                ev.protocolLine(dir, "PASS ********");
            else ev.protocolLine(dir, std::string(line));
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
        const std::uint64_t most = me->owner->maxBytes;
        // Tested before the write, so nothing of the chunk that goes over is written. With 1048576
        // allowed and 1040000 written, 16384 more would make 1056384 and stops the transfer;
        // exactly 1048576 still passes.
        if (most && me->bytes + n > most) {
            me->limit = "the file grew beyond " + std::to_string(most) + " bytes";
            return 0;  // aborts the transfer
        }
        me->out->write(std::string_view(data, n));
        if (!me->out->ok()) {
            me->writeFailed = true;
            return 0;
        }
        // Follows the checked write, so a chunk that failed to reach the file is not kept.
        if (me->keep) me->kept.append(data, n);
        me->bytes += n;
        me->reportProgress(false);
        return n;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* me = static_cast<Impl*>(self);
        // A reason already noted is not overwritten, so the first limit reached is the one
        // reported.
        if (me->limit.empty() && Clock::now() >= me->deadline) me->limit = tookTooLong(me->owner->totalTimeoutSeconds);
        if (!me->limit.empty()) return 1;  // aborts the operation
        if (me->owner->events.idle) me->owner->events.idle();
        return 0;
    }
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {
    platform::ensureCurlGlobalInit();
    // The callbacks get only the Impl and reach the events and limits through this pointer, so the
    // client must stay at its address.
    impl_->owner = this;
}

FtpClient::~FtpClient() {
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

// Static, so it may run before any client exists and therefore starts the library itself. The
// trailing space parts it from status(), which the caller appends.
std::string FtpClient::description() {
    platform::ensureCurlGlobalInit();
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    return std::string("libcurl/") + (v && v->version ? v->version : "?") + " ";
}

std::string FtpClient::status() { return "Running"; }

void FtpClient::perform(const std::string& url, bool nobody) {
    // The handle outlives the call: libcurl keeps the logged-on connection in it, so that
    // download() can use it again.
    if (!impl_->curl) impl_->curl = curl_easy_init();
    CURL* c = impl_->curl;
    if (!c) {
        if (events.error) events.error(CURLE_FAILED_INIT, "the FTP library could not be started");
        throw FtpError(CURLE_FAILED_INIT, "the FTP library could not be started");
    }
    impl_->errbuf[0] = 0;
    // Counted afresh for each operation; the deadline is not, since logon and download share it.
    impl_->replyBytes = 0;
    impl_->limit.clear();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // An empty proxy string also switches off proxies named in environment variables.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_NOBODY, nobody ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallTimeoutSeconds));
    // Under 1 byte a second throughout the stall time means that nothing moved.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(stallTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errbuf);
    // Without verbose mode libcurl does not call the debug function, and no protocol line would be
    // reported.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, impl_.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, impl_.get());
    // Progress calls are off by default; without them onProgress, which stops an operation at a
    // limit and calls idle, would not run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, impl_.get());
    // The library's own watch on the time left, should a callback not come.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(impl_->deadline - Impl::Clock::now()).count();
    // The extra second lets onProgress notice the deadline first: with 20 of 120 seconds used,
    // this sets about 101000 ms. The floor of 1 keeps a deadline already passed from giving 0,
    // which libcurl takes as no time limit.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(std::max<long long>(left, 1) + 1000));

    CURLcode rc = curl_easy_perform(c);
    // A limit can be noted after the last progress call, so success from libcurl alone is not
    // enough.
    if (rc == CURLE_OK && impl_->limit.empty()) return;
    // Makes libcurl's own timeout count as the total limit when the deadline has passed.
    if (impl_->limit.empty() && Impl::Clock::now() >= impl_->deadline) impl_->limit = tookTooLong(totalTimeoutSeconds);
    if (!impl_->limit.empty()) {
        if (events.error) events.error(int(CURLE_ABORTED_BY_CALLBACK), "stopped because " + impl_->limit);
        throw FtpLimitError(int(CURLE_ABORTED_BY_CALLBACK), impl_->limit);
    }
    // onWrite returned 0 here, so libcurl's code would only say that a write failed. The limits
    // are tested first because the size limit stops a transfer the same way.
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
    // Set once here; download() runs on what is left of it. A negative setting counts as 0.
    impl_->deadline = Impl::Clock::now() + std::chrono::seconds(std::max(totalTimeoutSeconds, 0));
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
    // libcurl changes directory part by part from the login directory; an encoded slash in front
    // makes it start at the root. "/a//b c" becomes "%2Fa/b%20c/", with the empty part left out.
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
    // Set back to null on both ways out below, since `out` ends with this call and onWrite must
    // not be left with a dangling pointer.
    impl_->out = &out;
    impl_->begun = false;
    impl_->writeFailed = false;
    impl_->bytes = 0;
    impl_->reportedBytes = 0;
    impl_->keep = bool(accept);
    impl_->kept.clear();
    try {
        perform(url, false);
    } catch (...) {
        impl_->out = nullptr;
        impl_->kept.clear();
        throw;
    }
    impl_->out = nullptr;
    // An empty file may never reach the first-chunk code in onWrite, so its start is reported
    // here, before the end.
    if (!impl_->begun && events.transferBegin) events.transferBegin();
    impl_->reportProgress(true);
    if (events.transferEnd) events.transferEnd();
    if (accept) {
        const std::string why = accept(impl_->kept);
        impl_->kept.clear();
        if (!why.empty()) throw FtpRejectedError(why);  // `out` is dropped unused
    }
    if (auto r = out.commit(); !r) throw FtpLocalFileError(r.error);
}

// Can also follow a failed logon. Afterwards download() throws until logon() has succeeded again,
// which then gets a new handle.
void FtpClient::logoff() {
    // Closing the connection sends QUIT.
    if (impl_->curl) {
        curl_easy_cleanup(impl_->curl);
        impl_->curl = nullptr;
    }
    loggedOn_ = false;
}

}  // namespace vardolin
