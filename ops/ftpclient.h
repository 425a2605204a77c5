// A small FTP client on libcurl for one job: log on to a server and download
// one file into a local file. Each operation returns only when it is done and
// throws FtpError on failure; while it works, the client reports every
// protocol line, the transfer's start, progress and end, and calls `idle`
// often so that a window can go on handling its events.
//
// The downloaded bytes go into a temporary file beside the local file, which
// replaces the local file only once the whole transfer has succeeded (and
// `accept`, when set, has found the text acceptable): a failed download leaves
// the old file as it was.
//
// A server may send without end or trickle: a download stops once its file
// passes `maxBytes`, once the server's replies pass `maxReplyBytes`, and once
// logon and download together have taken `totalTimeoutSeconds`; each of these
// throws FtpLimitError. Progress is reported at most every 64 KiB or 100 ms,
// and always with the final count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vardolin {

// Failures of the client's own kind: no connection, login refused, file
// missing, transfer broken. `code` is the library's error number.
class FtpError : public std::runtime_error {
public:
    FtpError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The local file could not be written.
class FtpLocalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A limit of the download was reached; what() says which, in words that can
// follow "because".
class FtpLimitError : public FtpError {
public:
    using FtpError::FtpError;
};

// The whole file came, but `accept` refused its text; what() is its reason.
class FtpRejectedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FtpClient {
public:
    enum class Direction { Client, Server, Info };

    struct Events {
        std::function<void(Direction, const std::string& line)> protocolLine;
        std::function<void()> transferBegin;
        std::function<void(std::uint64_t bytesSoFar)> transferProgress;
        std::function<void()> transferEnd;
        std::function<void(int code, const std::string& description)> error;
        std::function<void(const std::string& entry)> dirEntry;
        std::function<void()> idle;
    };

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The library's description and its status text.
    static std::string description();
    static std::string status();

    Events events;

    // The request. `server` is a host name or address, optionally with
    // ":port" (an IPv6 address in brackets); nothing else is accepted, so the
    // text cannot smuggle a path or credentials into the request.
    std::string server;
    std::string user;
    std::string password;  // never shown: its protocol line is masked
    bool ascii = false;
    std::string remotePath;  // "/domain": from the server's root
    std::string remoteFile;
    std::filesystem::path localFile;

    int connectTimeoutSeconds = 30;
    int stallTimeoutSeconds = 60;             // a transfer that moves nothing this long fails
    int totalTimeoutSeconds = 120;            // logon and download together
    std::uint64_t maxBytes = 1024 * 1024;     // the downloaded file; 0: no limit
    std::uint64_t maxReplyBytes = 64 * 1024;  // the server's replies in one operation

    // Looks at the downloaded text before it replaces the local file: "" to
    // keep it, otherwise the reason it is refused (FtpRejectedError).
    std::function<std::string(const std::string& text)> accept;

    void logon();
    void download();
    void logoff();

    bool loggedOn() const { return loggedOn_; }

private:
    struct Impl;
    void perform(const std::string& url, bool nobody);
    std::unique_ptr<Impl> impl_;
    bool loggedOn_ = false;
};

}  // namespace vardolin
