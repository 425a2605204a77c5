// A small FTP client on libcurl for one job: log on to a server and download
// one file into a local file. Each operation returns only when it is done and
// throws FtpError on failure; while it works, the client reports every
// protocol line, the transfer's start, progress and end, and calls `idle`
// often so that a window can go on handling its events.
//
// The downloaded bytes go into a temporary file beside the local file, which
// replaces the local file only once the whole transfer has succeeded: a failed
// download leaves the old file as it was.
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
    int stallTimeoutSeconds = 60;  // a transfer that moves nothing this long fails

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
