// Runs the NS lookup batch file ("nsbatch.bat") in the background, the way the
// command interpreter would: each line "type FILE | nslookup" feeds the lines
// of FILE to an nslookup session. Nothing else in the batch file is run.
//
// The session understands the commands the "NS LookUp" page writes:
//   server NAME            the name server to ask ("lserver" likewise)
//   set port=N             the port the name server is asked on (from then on)
//   ls [-t TYPE] DOMAIN [> FILE]
//                          lists the domain's records of TYPE into FILE
//   exit                   ends the session
// Other lines would only print to the hidden console, and are skipped.
//
// The listing of "ls" comes from a zone transfer: the nslookup of BIND 9 has no
// "ls" command any more, so the transfer is made by BIND's `dig` (started with
// an argument list, never through a shell), and its records are filtered by
// type and written in a listing layout of our own:
//   "[" + server + "]"
//   one line per record: blank, owner (padded to 30), type (padded to 6), data
// The last SOA record that ends every transfer is left out. When the transfer
// fails or holds no record of the type, FILE is written empty, as a redirection
// of an empty listing leaves it. FILE must be a plain name: it is written into
// the batch file's folder, atomically.
//
// A transfer that goes on without end is bounded: once `dig` has written more
// than `maxTransferBytes`, or has run longer than `transferTotalSeconds`, it is
// killed and the listing holds the records read so far and a last line that
// says why it ends there. stop() kills every transfer still running (the page
// calls it when it gives up waiting) and nothing more is written.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vardolin {

// One "ls" command of a session.
struct NsListCommand {
    std::vector<std::string> types;  // "ANY" for every record; A and NS for a plain "ls"
    std::string domain;
    std::string outputFile;  // "" when the listing is not redirected
    bool append = false;     // ">>" rather than ">"
};

// Parses an "ls" line; nullopt when it is not one or names no domain.
std::optional<NsListCommand> ParseListCommand(std::string_view line);

// Filters the answer lines of a zone transfer (owner, TTL, class, type, data,
// separated by blanks or tabs; comment lines start with ";") into the listing
// lines (without the "[server]" head). `types` empty or holding "ANY" lists
// every record.
std::vector<std::string> ListingOfTransfer(std::string_view digOutput, const std::vector<std::string>& types);

class NsBatchRunner {
public:
    NsBatchRunner();
    ~NsBatchRunner();  // ends the transfers still running, then waits for their threads
    NsBatchRunner(const NsBatchRunner&) = delete;
    NsBatchRunner& operator=(const NsBatchRunner&) = delete;

    // The transfer program and the name servers' port (tests use a server of
    // their own on a high port of 127.0.0.1).
    std::string digProgram = "/usr/bin/dig";
    int port = 53;
    int transferTimeoutSeconds = 10;                 // dig's wait for each reply
    int transferTotalSeconds = 120;                  // a whole transfer
    std::size_t maxTransferBytes = 8 * 1024 * 1024;  // dig's output for one transfer

    // Starts the batch file `batchFile` with `folder` as its current directory,
    // without waiting for it. False when the batch file cannot be read.
    bool start(const std::filesystem::path& batchFile, const std::filesystem::path& folder);

    // Ends every batch still running: its transfer program is killed and it
    // writes nothing more. Returns at once; the jobs end on their own threads.
    void stop();

    // True while a started batch is still running.
    bool running() const;
    // The process ids of the transfer programs running now (tests).
    std::vector<int> transferPids() const;
    // Waits until every started batch has ended (tests).
    void waitIdle();

private:
    struct Job;
    void reap();

    mutable std::mutex m_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace vardolin
