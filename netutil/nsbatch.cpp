/*
 * Carries out a batch on a thread of its own for each start(). start() reads the batch and its
 * command files and copies the settings into a Job; Job::run() then walks the sessions, has
 * transfer() run dig and collect its output through a pipe, filters that by record type and hands
 * the lines to writeListing(). `m_` guards the list of jobs and each job's `m` guards its `pid`;
 * where both are held, `m_` is taken first. A finished job stays in the list until reap(), called
 * by start() and waitIdle(), joins its thread.
 */
#include "netutil/nsbatch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"

extern char** environ;

namespace vardolin {

namespace fs = std::filesystem;

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !isSpace(s[j])) ++j;
        // Trailing blanks end the outer loop with j equal to i, and no empty word is added for
        // them.
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string padRight(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// The file a "type FILE | nslookup" line feeds to nslookup, or "".
std::string typedFile(std::string_view line) {
    // "type command.txt | nslookup" gives "command.txt". A line without a bar, such as "@echo on",
    // or a file name holding a blank gives "".
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) return {};
    auto left = words(line.substr(0, bar));
    auto right = words(line.substr(bar + 1));
    if (left.size() != 2 || !equalsIgnoreCase(left[0], "type")) return {};
    if (right.empty() || !equalsIgnoreCase(right[0], "nslookup")) return {};
    return left[1];
}

// A plain file name: no folder part, not "." or "..".
bool plainName(std::string_view name) {
    // The backslash is refused as well, although POSIX allows it inside a name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

std::optional<NsListCommand> ParseListCommand(std::string_view line) {
    NsListCommand cmd;
    std::string_view head = line;
    // The redirection is cut off before the words are split, so "ls example.org>out.txt" works
    // without blanks and the file name is never taken for the domain.
    if (const size_t gt = line.find('>'); gt != std::string_view::npos) {
        head = line.substr(0, gt);
        std::string_view target = line.substr(gt + 1);
        if (!target.empty() && target.front() == '>') {
            cmd.append = true;
            target.remove_prefix(1);
        }
        auto t = words(target);
        if (!t.empty()) cmd.outputFile = t.front();
    }
    auto w = words(head);
    if (w.empty() || !equalsIgnoreCase(w[0], "ls")) return std::nullopt;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& a = w[i];
        if (a.size() >= 2 && a[0] == '-') {
            const std::string opt = toLowerAscii(a);
            if (opt == "-t") {
                // The type word is consumed here, otherwise it would be taken for the domain
                // below. A "-t" at the very end changes nothing.
                if (i + 1 < w.size()) cmd.types = {toUpperAscii(w[++i])};
            } else if (opt.starts_with("-t")) {
                // The joined form: "-tmx" gives "MX".
                cmd.types = {toUpperAscii(a.substr(2))};
            } else if (opt == "-d") {
                cmd.types = {"ANY"};
            } else if (opt == "-a") {
                cmd.types = {"CNAME"};
            } else if (opt == "-h") {
                cmd.types = {"HINFO"};
            } else if (opt == "-s") {
                cmd.types = {"WKS"};
            }
            // Unknown options are skipped, and a later type option replaces an earlier one.
            continue;
        }
        if (cmd.domain.empty()) cmd.domain = a;
    }
    if (cmd.domain.empty()) return std::nullopt;
    if (cmd.types.empty()) cmd.types = {"A", "NS"};
    return cmd;
}

std::vector<std::string> ListingOfTransfer(std::string_view digOutput, const std::vector<std::string>& types) {
    struct Record {
        std::string owner, type, data;
    };
    std::vector<Record> records;
    for (const auto& raw : platform::splitLines(digOutput)) {
        auto w = words(raw);
        if (w.size() < 4 || w[0].starts_with(";")) continue;
        // "example.org. 3600 IN MX 10 mail.example.org." becomes owner "example.org.", type "MX"
        // and data "10 mail.example.org."; the TTL and class are dropped.
        Record r{w[0], toUpperAscii(w[3]), {}};
        for (size_t i = 4; i < w.size(); ++i) {
            if (!r.data.empty()) r.data += ' ';
            r.data += w[i];
        }
        records.push_back(std::move(r));
    }
    // A transfer ends with the zone's SOA record once more.
    if (records.size() >= 2 && records.front().type == "SOA" && records.back().type == "SOA") records.pop_back();

    bool all = types.empty();
    for (const auto& t : types)
        if (equalsIgnoreCase(t, "ANY")) all = true;

    std::vector<std::string> out;
    for (const auto& r : records) {
        bool wanted = all;
        for (const auto& t : types)
            if (equalsIgnoreCase(t, r.type)) wanted = true;
        if (!wanted) continue;
        // padRight() never shortens, so a longer owner pushes the columns to the right but stays
        // whole.
        out.push_back(" " + padRight(r.owner, 30) + " " + padRight(r.type, 6) + " " + r.data);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The runner

struct NsBatchRunner::Job {
    std::thread thread;
    // Set as the thread's last act, so a join after seeing it hardly waits.
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    std::mutex m;
    // Non-zero only between the spawn and the collected exit status, and changed only under `m`,
    // so a signal cannot reach an unrelated process that was given the same id later.
    pid_t pid = 0;  // the transfer program while it runs

    // What the job runs: the command lines of each session, in order.
    std::vector<std::vector<std::string>> sessions;
    fs::path folder;
    std::string dig;
    int port = 53;
    int timeout = 10;
    int totalSeconds = 120;
    size_t maxBytes = 8 * 1024 * 1024;

    void run();
    void kill();
    // dig's output; `cut` says why it was stopped early ("" when it ended).
    std::string transfer(const std::string& server, int serverPort, const std::string& domain, std::string& cut);
    void writeListing(const NsListCommand& cmd, const std::string& server, const std::vector<std::string>& lines);
};

// Locks `m`, so the caller must not hold it. The test for a positive pid matters: kill() with 0
// would signal our own process group.
void NsBatchRunner::Job::kill() {
    std::lock_guard lock(m);
    if (pid > 0) ::kill(pid, SIGKILL);
}

std::string NsBatchRunner::Job::transfer(const std::string& server, int serverPort, const std::string& domain,
                                         std::string& cut) {
    cut.clear();
    // "-r" keeps a user's .digrc from changing the output that is parsed later.
    std::vector<std::string> args{dig, "-r"};
    if (!server.empty()) args.push_back("@" + server);
    // "-q" marks the domain as a name, so one that begins with "-" or "@" is not read as an option
    // or a server.
    args.insert(args.end(), {"-p", std::to_string(serverPort), "-q", domain, "-t", "AXFR", "+noall", "+answer",
                             "+tries=1", "+time=" + std::to_string(timeout)});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both ends out of programs started by other threads; a stray copy of the
    // write end would hold back the end of file. The copy made on descriptor 1 stays open in dig.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    int rc;
    {
        // Testing `stop`, spawning and recording the pid form one step under the lock. Whoever
        // sets `stop` and then takes the lock either finds the pid to kill or has prevented the
        // spawn.
        std::lock_guard lock(m);
        rc = stop ? ECANCELED : posix_spawn(&child, dig.c_str(), &actions, nullptr, argv.data(), environ);
        if (rc == 0) pid = child;
    }
    // Our own write end must be closed too, or the read loop would never see the end of dig's
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }

    std::string out;
    char buf[8192];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(totalSeconds, 0));
    for (;;) {
        if (stop) {
            kill();
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            cut = "it took longer than " + std::to_string(totalSeconds) + (totalSeconds == 1 ? " second" : " seconds");
            kill();
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms, so `stop` and the deadline are noticed even while dig is
        // silent.
        const int r = ::poll(&p, 1, 100);
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        // Reads at most one byte past the limit, which tells "exactly full" from "too long". With
        // maxBytes 10000 and 8192 bytes held, 1809 are asked for; reaching 10001 cuts the
        // transfer, while 10000 followed by the end of file is complete.
        const ssize_t n = ::read(fds[0], buf, std::min(sizeof buf, maxBytes + 1 - std::min(out.size(), maxBytes)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, size_t(n));
        if (out.size() > maxBytes) {
            cut = "it went on beyond " + std::to_string(maxBytes) + " bytes";
            kill();
            break;
        }
    }
    // The last line of a transfer cut short may be a piece of a record.
    if (!cut.empty()) {
        // Keeps everything up to the last line break, or nothing when there is none.
        const size_t nl = out.find_last_of('\n');
        out.erase(nl == std::string::npos ? 0 : nl + 1);
    }
    ::close(fds[0]);
    // Polls without blocking and frees the lock between tries, so kill() can still reach a child
    // that has closed its output but not exited. Collecting the status and clearing `pid` happen
    // under the same lock.
    for (;;) {
        {
            std::lock_guard lock(m);
            int st = 0;
            const pid_t w = ::waitpid(child, &st, WNOHANG);
            if (w == child || (w < 0 && errno != EINTR)) {
                pid = 0;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stop ? std::string() : out;
}

void NsBatchRunner::Job::writeListing(const NsListCommand& cmd, const std::string& server,
                                      const std::vector<std::string>& lines) {
    if (!plainName(cmd.outputFile)) return;
    // An empty listing also loses its "[server]" head, so the file has no bytes at all.
    std::string text = lines.empty() ? std::string() : "[" + server + "]\r\n" + platform::joinLinesCrLf(lines);
    const fs::path file = platform::findInFolder(folder, cmd.outputFile).value_or(folder / cmd.outputFile);
    if (cmd.append)
        if (auto old = platform::readFile(file)) text = *old + text;
    (void)platform::writeFileAtomic(file, text);
}

void NsBatchRunner::Job::run() {
    for (const auto& session : sessions) {
        // Server and port start afresh in each session; nothing carries over from the one before.
        std::string server;
        int serverPort = port;
        for (const auto& line : session) {
            if (stop) return;
            auto w = words(line);
            if (w.empty()) continue;
            const std::string verb = toLowerAscii(w[0]);
            // Ends this session only; the next one still runs.
            if (verb == "exit") break;
            if (verb == "server" || verb == "lserver") {
                if (w.size() >= 2) server = w[1];
                continue;
            }
            if (verb == "set") {
                if (w.size() >= 2) {
                    const std::string option = toLowerAscii(w[1]);
                    if (option.starts_with("port=")) {
                        const std::string n = option.substr(5);
                        // The limit of five digits keeps std::stoi from overflowing; "99999"
                        // passes it and then fails the range test. A refused value leaves the port
                        // as it was.
                        if (!n.empty() && n.size() <= 5 && n.find_first_not_of("0123456789") == std::string::npos &&
                            std::stoi(n) >= 1 && std::stoi(n) <= 65535)
                            serverPort = std::stoi(n);
                    }
                }
                continue;
            }
            if (auto cmd = ParseListCommand(line)) {
                std::string cut;
                const std::string output = transfer(server, serverPort, cmd->domain, cut);
                // A stopped transfer returns an empty text, which must not be written out as an
                // empty listing.
                if (stop) return;
                auto listing = ListingOfTransfer(output, cmd->types);
                // Added after the filter, so the notice appears even when no record of the type
                // was read.
                if (!cut.empty())
                    listing.push_back("*** The listing was cut off here: the transfer of " + cmd->domain +
                                      " was stopped because " + cut + ".");
                if (!cmd->outputFile.empty()) writeListing(*cmd, server, listing);
            }
        }
    }
}

NsBatchRunner::NsBatchRunner() = default;

NsBatchRunner::~NsBatchRunner() {
    // The list is swapped out so that the joins below run without holding `m_`.
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(m_);
        jobs.swap(jobs_);
    }
    for (auto& j : jobs) {
        {
            std::lock_guard lock(j->m);
            j->stop = true;
            // Signals directly because Job::kill() would lock `j->m` a second time.
            if (j->pid > 0) ::kill(j->pid, SIGKILL);
        }
        if (j->thread.joinable()) j->thread.join();
    }
}

void NsBatchRunner::reap() {
    std::lock_guard lock(m_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((*it)->done) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

bool NsBatchRunner::start(const fs::path& batchFile, const fs::path& folder) {
    reap();
    auto batch = platform::readFile(batchFile);
    if (!batch) return false;

    auto job = std::make_shared<Job>();
    job->folder = folder;
    job->dig = digProgram;
    job->port = port;
    job->timeout = transferTimeoutSeconds;
    job->totalSeconds = transferTotalSeconds;
    job->maxBytes = maxTransferBytes;
    for (const auto& line : platform::splitLines(*batch)) {
        const std::string name = typedFile(line);
        if (name.empty()) continue;
        fs::path file = name;
        if (file.is_relative()) file = platform::findInFolder(folder, name).value_or(folder / name);
        // The texts are read before the thread starts, so later changes to the command file do not
        // affect this batch. One that cannot be read is skipped, and start() still returns true.
        if (auto text = platform::readFile(file)) job->sessions.push_back(platform::splitLines(*text));
    }

    // The thread gets a plain pointer and shares no ownership. The job outlives it because both
    // reap() and the destructor join before letting the job go.
    Job* j = job.get();
    job->thread = std::thread([j] {
        j->run();
        j->done = true;
    });
    std::lock_guard lock(m_);
    jobs_.push_back(std::move(job));
    return true;
}

void NsBatchRunner::stop() {
    std::lock_guard lock(m_);
    for (auto& j : jobs_) {
        // The flag goes up before the kill, so a transfer that is just starting is caught by one
        // or the other.
        j->stop = true;
        j->kill();
    }
}

std::vector<int> NsBatchRunner::transferPids() const {
    std::vector<int> out;
    std::lock_guard lock(m_);
    for (const auto& j : jobs_) {
        std::lock_guard jl(j->m);
        if (j->pid > 0) out.push_back(int(j->pid));
    }
    return out;
}

bool NsBatchRunner::running() const {
    std::lock_guard lock(m_);
    for (const auto& j : jobs_)
        if (!j->done) return true;
    return false;
}

// Polls instead of joining, since a join under `m_` would block stop() and the other calls
// meanwhile.
void NsBatchRunner::waitIdle() {
    while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reap();
}

}  // namespace vardolin
