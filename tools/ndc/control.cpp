/*
 * Carries out one command on a BIND server: start, stop, restart, reload, dump or statistics.
 * parseCommand() and fromEnvironment() turn a word and the environment into a Command and
 * Settings; run() hands both to a Control, whose methods work through named, rndc, named-checkconf
 * and systemctl. Reload goes through rndc wherever the server is, while starting it or fetching
 * its files requires the control address to be one of this computer's. Success of a program does
 * not yet mean the work is done, so the methods poll for the result. Failures are thrown as Failed
 * with a code and a text.
 */
#include "tools/ndc/control.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"

namespace ndc {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long named gets to answer after a start, to go after a stop, and to
// write a dump.
constexpr auto kStartWait = 20s;
// Applies to a local server; stop() does not wait for one elsewhere.
constexpr auto kStopWait = 30s;
// Shared by the dump and the statistics.
constexpr auto kDumpWait = 30s;

std::string upper(std::string s) {
    // The cast matters: toupper() is undefined for negative values, which a plain char above 127
    // can have.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    // b and e enclose what is kept, e excluded. A text of blanks alone ends with b equal to e and
    // gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Lines come out trimmed, so callers can compare a whole line, as dumpdb() does with "; Dump
// complete", without regard to line ends or blanks.
std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : vardolin::platform::splitLines(text))
        if (auto t = trim(l); !t.empty()) out.push_back(t);
    return out;
}

std::string firstLine(const std::string& text) {
    auto lines = nonEmptyLines(text);
    return lines.empty() ? std::string() : lines.front();
}

std::string lastLine(const std::string& text) {
    auto lines = nonEmptyLines(text);
    return lines.empty() ? std::string() : lines.back();
}

// Asks first and looks at the clock afterwards, so done() runs at least once even with a limit of
// 0. The limit is tested between calls and does not cut one short: a slow done() can make the wait
// longer than the limit. The steady clock keeps a change of the system time out of it.
bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(100ms);
    }
}

// ------------------------------------------------------------ programs

// A BIND program: on PATH, then in the system folders a user's PATH often lacks.
fs::path program(const std::string& name) {
    if (auto p = vardolin::platform::findProgram(name)) return *p;
    // Tried in this order, and the first hit wins.
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin", "/usr/bin"})
        if (auto p = vardolin::platform::findProgram(std::string(dir) + "/" + name)) return *p;
    // systemctl does not belong to BIND, so the hint about the package is left out for it.
    const bool bind = name != "systemctl";
    throw Failed{kProgram, name + " was not found" + (bind ? " (BIND 9 is not installed: the bind9 package)" : "")};
}

// A code of 0 is success. -1 stands for a program that has not finished, so a check for "not 0"
// covers that case too.
struct Output {
    int code = -1;
    std::string text;
};

// Throws when the program could not be started, but returns normally when it ran and failed;
// judging the exit code is left to the caller.
Output runProgram(const fs::path& prog, const std::vector<std::string>& args) {
    Output out;
    auto r = vardolin::platform::runCaptured(prog, args, out.text);
    if (!r.started) throw Failed{kProgram, prog.filename().string() + " could not be started: " + r.error};
    out.code = r.finished ? r.exitCode : -1;
    return out;
}

// ------------------------------------------------------------ the configuration

// Tokens of a named.conf: words, quoted strings (without their quotes) and
// the punctuation "{", "}" and ";". Comments are skipped.
struct Token {
    std::string text;
    // Tells a brace or semicolon inside quotes from the punctuation: "{" in quotes is a value and
    // must not open a block.
    bool quoted = false;
};

// Does not report errors: an unclosed comment or string simply runs to the end of the text. It
// serves both the output of named-checkconf and the key file.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else if (c == '"') {
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                // Drops the backslash and takes the next character as it is, so an escaped quote
                // does not end the string: a\"b gives a"b.
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
                text += s[i];
            }
            // Steps over the closing quote. If there was none, i ends up one past the size, which
            // the outer loop's test allows for.
            ++i;
            out.push_back({text, true});
        } else if (c == '{' || c == '}' || c == ';') {
            out.push_back({std::string(1, c), false});
            ++i;
        } else {
            std::string text;
            // A word ends at a blank, a brace, a semicolon or a quote. Slashes and "#" inside it
            // are kept, so /run/named stays one word. The first character is none of the
            // delimiters, so the loop takes at least that one and the outer loop moves on.
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '{' && s[i] != '}' &&
                   s[i] != ';' && s[i] != '"')
                text += s[i++];
            out.push_back({text, false});
        }
    }
    return out;
}

// An absolute p stands by itself; a relative one is put under dir. The cleaning works on the text
// alone and needs no existing file: "../x" under /var/cache/bind gives /var/cache/x.
fs::path under(const fs::path& dir, const std::string& p) {
    fs::path path(p);
    return (path.is_absolute() ? path : dir / path).lexically_normal();
}

// The configuration as named-checkconf reads it; Failed (kConfig) with its
// own words when it refuses it.
ConfFacts readConf(const fs::path& conf) {
    // With -p, named-checkconf prints the checked configuration in one canonical form with
    // included files merged in, so parseConf() has no includes to follow.
    Output out = runProgram(program("named-checkconf"), {"-p", conf.string()});
    if (out.code != 0) {
        std::string why = firstLine(out.text);
        throw Failed{kConfig, "named-checkconf refuses " + conf.string() + ": " +
                                  (why.empty() ? "exit code " + std::to_string(out.code) : why)};
    }
    std::error_code ec;
    // The working folder is the base for a relative "directory". With the error code passed, a
    // failure gives an empty path and not an exception.
    return parseConf(out.text, fs::current_path(ec));
}

// ------------------------------------------------------------ the machine

bool sameAddress(const sockaddr* a, const sockaddr* b) {
    // Compares the family and the address and leaves the port out, since interface addresses have
    // none that matters here.
    if (a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

bool loopback(const sockaddr* a) {
    if (a->sa_family == AF_INET) return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
    if (a->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
    return false;
}

// True when the control address is one of this computer's own: the server is
// this computer's named, which ndc.exe can start and whose files it can read.
bool isThisComputer(const std::string& address) {
    // Both address families are looked up. Naming one socket type keeps the resolver from listing
    // the same address again for other types.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that cannot be resolved counts as another computer.
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0) return false;
    ifaddrs* own = nullptr;
    // Without the list of interfaces, loopback addresses are still recognised below.
    if (::getifaddrs(&own) != 0) own = nullptr;
    bool local = false;
    for (addrinfo* a = found; a && !local; a = a->ai_next) {
        if (loopback(a->ai_addr)) local = true;
        // One match among the addresses of the name is enough. An interface may have no address at
        // all, hence the null test before the comparison.
        for (ifaddrs* i = own; i && !local; i = i->ifa_next)
            if (i->ifa_addr && sameAddress(a->ai_addr, i->ifa_addr)) local = true;
    }
    if (own) ::freeifaddrs(own);
    ::freeaddrinfo(found);
    return local;
}

// ------------------------------------------------------------ the commands

class Control {
public:
    // Decides once, at construction, whether the server is local; this can involve a name lookup.
    explicit Control(const Settings& s) : s_(s), local_(isThisComputer(s.rndcAddress)) {}

    // Refuses a server that already answers, starts named through systemd or directly, then waits
    // for the control channel.
    void start() {
        requireLocal("started");
        if (answers())
            throw Failed{kRunning, server() + " is already running: its control channel at " + channel() + " answers"};
        if (s_.systemService) {
            Output out = runProgram(program("systemctl"), {"start", s_.serviceName});
            if (out.code != 0) throw Failed{kStart, "systemctl start " + s_.serviceName + " failed: " + words(out)};
        } else {
            // Made absolute so that the log's folder can be taken from it: a bare "named.conf" has
            // no parent path.
            const fs::path conf = fs::absolute(s_.namedConf);
            // Called for its check and not for its result: a faulty configuration is reported as
            // kConfig, with named-checkconf's words, before named is run.
            readConf(conf);
            // named's own log of this start, for its words when it fails.
            const fs::path log = conf.parent_path() / "named.log";
            std::error_code ec;
            // The log is kept from start to start. Its size before this one marks where the new
            // lines begin, so an old error is not given as the reason.
            const auto before = fs::exists(log, ec) ? fs::file_size(log, ec) : 0;
            // Without a foreground option named goes into the background by itself, so this call
            // returns while the server runs on.
            Output out = runProgram(program("named"), {"-c", conf.string(), "-L", log.string()});
            if (out.code != 0) {
                // If the size could not be had, the whole log is searched.
                std::string why = logError(log, ec ? 0 : before);
                if (why.empty()) why = words(out);
                throw Failed{kStart, "named did not start: " + why};
            }
        }
        // Each try overwrites this with rndc's latest words, so the timeout message tells why the
        // last one failed.
        std::string last;
        if (!waitFor(kStartWait, [&] { return answers(&last); }))
            throw Failed{kStart, server() + " did not answer on its control channel at " + channel() + " within " +
                                     std::to_string(kStartWait.count()) + " seconds: " + last};
    }

    // Asks the server to stop and, when it is local, waits until it is gone. For a server
    // elsewhere it returns as soon as rndc has succeeded.
    void stop() {
        std::optional<pid_t> pid;
        // Read before the stop is sent, because named removes its pid file when it exits.
        if (local_ && !s_.namedConf.empty()) pid = pidOf();
        rndc({"stop"});
        if (!local_) return;
        // The process is the better sign: the control channel can fall silent while named is still
        // finishing. Without a pid, the silent channel has to do.
        const bool gone = waitFor(kStopWait, [&] { return pid ? !alive(*pid) : !answers(); });
        if (!gone)
            throw Failed{kTimeout, server() + " was told to stop and is still running after " +
                                       std::to_string(kStopWait.count()) + " seconds"};
    }

    // start() refuses a server that still answers, so the two steps must keep this order.
    void restart() {
        // A server that is not running is only started.
        if (answers()) stop();
        start();
    }

    // Does not wait: rndc's exit code is the result.
    void reload() { rndc({"reload"}); }

    // Has named write its dump where its configuration says, waits until the file is complete,
    // then copies the text to the place in the settings.
    void dumpdb() {
        requireLocal("asked for its dump from here");
        const ConfFacts facts = readConf(fs::absolute(s_.namedConf));
        std::error_code ec;
        fs::remove(facts.dumpFile, ec);  // an old dump must not pass for the new one
        rndc({"dumpdb", "-all"});
        std::string text;
        // The file can be seen while named is still writing it. Its closing line "; Dump complete"
        // is the sign that nothing is missing; a file that is absent or unfinished just means
        // another try.
        const bool written = waitFor(kDumpWait, [&] {
            auto bytes = vardolin::platform::readFile(facts.dumpFile);
            if (!bytes) return false;
            text = std::move(*bytes);
            const auto lines = nonEmptyLines(text);
            return !lines.empty() && lines.back() == "; Dump complete";
        });
        if (!written)
            throw Failed{kFile, "named did not write its dump to " + facts.dumpFile.string() + " within " +
                                    std::to_string(kDumpWait.count()) + " seconds"};
        place(text, s_.dumpFile, "dump");
    }

    // Works like dumpdb(), except that the statistics file grows with each request. It is
    // therefore not removed; its old size tells where to look for the new section.
    void stats() {
        requireLocal("asked for its statistics from here");
        const ConfFacts facts = readConf(fs::absolute(s_.namedConf));
        std::error_code ec;
        auto before = fs::exists(facts.statsFile, ec) ? fs::file_size(facts.statsFile, ec) : 0;
        if (ec) before = 0;
        rndc({"stats"});
        // named appends one "+++ Statistics Dump +++" ... "--- Statistics Dump ---"
        // section per request: the viewer gets the newest one.
        std::string section;
        const bool written = waitFor(kDumpWait, [&] {
            auto bytes = vardolin::platform::readFile(facts.statsFile);
            if (!bytes) return false;
            // With 5000 bytes before the request, the search starts at 5000 and passes over older
            // sections. If the file now has 1200 bytes, it was begun anew and is searched from 0.
            const size_t from = bytes->size() >= before ? size_t(before) : 0;  // rotated: the whole file
            // Finds the end marker first and goes back to the nearest start marker, so a section
            // still being written is not taken.
            const size_t end = bytes->find("--- Statistics Dump ---", from);
            if (end == std::string::npos) return false;
            const size_t begin = bytes->rfind("+++ Statistics Dump +++", end);
            // Waits for the line end too, because the rest of the marker's line may still be on
            // its way.
            const size_t eol = bytes->find('\n', end);
            if (begin == std::string::npos || eol == std::string::npos) return false;
            // Up to and including that line end: a start at 5000 and a line end at 7999 give 3000
            // bytes.
            section = bytes->substr(begin, eol + 1 - begin);
            return true;
        });
        if (!written)
            throw Failed{kFile, "named did not write its statistics to " + facts.statsFile.string() + " within " +
                                    std::to_string(kDumpWait.count()) + " seconds"};
        place(section, s_.statsFile, "statistics");
    }

private:
    std::string server() const { return s_.machine.empty() ? "named" : "named on " + s_.machine; }
    std::string channel() const { return s_.rndcAddress + " port " + std::to_string(s_.rndcPort); }

    // The text in what completes the sentence "... and cannot be", so callers pass a phrase such
    // as "started".
    void requireLocal(const std::string& what) const {
        if (!local_)
            throw Failed{kRemote, server() + " (control channel " + channel() +
                                      ") is on another computer and cannot be " + what};
    }

    // Takes the last line a program printed as its reason, or the exit code when it printed
    // nothing.
    static std::string words(const Output& out) {
        std::string w = lastLine(out.text);
        return w.empty() ? "exit code " + std::to_string(out.code) : w;
    }

    // Reads the key's name on first use and keeps it, so the polling in waitFor() does not read
    // the file again at each try. An empty name means not yet read, which is why a file that
    // defines no key is an error.
    const std::string& key() {
        if (keyName_.empty()) {
            const auto read = vardolin::platform::readRegularFile(s_.rndcKey);
            if (!read)
                throw Failed{kSetting, "the control key " + s_.rndcKey.string() + " cannot be read: " + read.error};
            keyName_ = keyName(*read.bytes);
            if (keyName_.empty()) throw Failed{kSetting, "the control key " + s_.rndcKey.string() + " defines no key"};
        }
        return keyName_;
    }

    std::vector<std::string> rndcArgs(const std::vector<std::string>& command) {
        // The key file is rndc's whole configuration: a system-wide rndc.conf
        // never decides which server or key is used.
        std::vector<std::string> args{"-c", s_.rndcKey.string(), "-y", key(),
                                      "-s", s_.rndcAddress,      "-p", std::to_string(s_.rndcPort)};
        args.insert(args.end(), command.begin(), command.end());
        return args;
    }

    // Needs at least one word in command, as the first one names the failed command in the
    // message.
    void rndc(const std::vector<std::string>& command) {
        Output out = runProgram(program("rndc"), rndcArgs(command));
        if (out.code != 0) throw Failed{kControl, "rndc " + command.front() + " failed: " + words(out)};
    }

    // Asks for the status, which changes nothing on the server. A failure of whatever kind counts
    // as no answer; why receives the last words of rndc.
    bool answers(std::string* why = nullptr) {
        Output out = runProgram(program("rndc"), rndcArgs({"status"}));
        if (why) *why = words(out);
        return out.code == 0;
    }

    // Gives the process id from the pid file named in the configuration, or nothing when it cannot
    // be had, in which case stop() watches the control channel.
    std::optional<pid_t> pidOf() {
        try {
            const ConfFacts facts = readConf(fs::absolute(s_.namedConf));
            const auto text = vardolin::platform::readFile(facts.pidFile, 64);
            if (!text) return std::nullopt;
            // Reads the leading number, so the line end after it does no harm; a text without a
            // number gives 0.
            const long pid = std::strtol(text->c_str(), nullptr, 10);
            // 0 and negative numbers address process groups in kill(), and 1 is the init process,
            // so none of them can stand for named.
            if (pid > 1) return pid_t(pid);
        } catch (const Failed&) {
            // Without the configuration the wait falls back to the control channel.
        }
        return std::nullopt;
    }

    // Alive and not a zombie waiting for a parent that never reaps it.
    static bool alive(pid_t pid) {
        // Signal 0 sends nothing and just tests for the process. Other errors, such as a lack of
        // permission, mean that it exists, so ESRCH alone counts as gone.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
        const auto stat = vardolin::platform::readFile("/proc/" + std::to_string(pid) + "/stat", 4096);
        // Without the /proc entry, the answer of kill() stands.
        if (!stat) return true;
        // The line looks like "1234 (named) S 1 ...". The program's name may itself hold a ")", so
        // the last one is sought; the state letter is two places behind it. Z is a zombie and X a
        // dead process.
        const size_t paren = stat->rfind(')');
        return paren == std::string::npos || paren + 2 >= stat->size() ||
               ((*stat)[paren + 2] != 'Z' && (*stat)[paren + 2] != 'X');
    }

    // The reason named gave in its log for the start that began at `offset`:
    // its last error, else its first critical line.
    static std::string logError(const fs::path& log, std::uintmax_t offset) {
        // An unreadable log gives an empty text, and start() then falls back on what named
        // printed.
        auto text = vardolin::platform::readFile(log);
        if (!text) return {};
        std::string lastError, firstCritical;
        // The offset is held to the length of the text, because substr() throws beyond it, as it
        // would if the log had become shorter in the meantime.
        for (const std::string& line : nonEmptyLines(text->substr(std::min<size_t>(offset, text->size())))) {
            // Gives what follows the tag: "general: error: file not found" with " error: " leaves
            // "file not found". Without the tag the result is empty.
            auto after = [&line](std::string_view tag) {
                const size_t at = line.find(tag);
                return at == std::string::npos ? std::string() : trim(std::string_view(line).substr(at + tag.size()));
            };
            if (auto e = after(" error: "); !e.empty()) lastError = e;
            if (auto c = after(" critical: "); !c.empty() && firstCritical.empty()) firstCritical = c;
        }
        return lastError.empty() ? firstCritical : lastError;
    }

    void place(const std::string& text, const fs::path& to, const std::string& what) {
        std::error_code ec;
        // A failure here is not reported by itself; the write that follows then fails and gives
        // its reason.
        fs::create_directories(to.parent_path(), ec);
        // Written atomically, so a reader finds the old file or the new one, not half of it.
        auto w = vardolin::platform::writeFileAtomic(to, text);
        if (!w) throw Failed{kFile, "the " + what + " could not be written to " + to.string() + ": " + w.error};
    }

    // A reference and not a copy: the Settings must outlive the Control, as they do in run().
    const Settings& s_;
    const bool local_;
    std::string keyName_;
};

}  // namespace

// Case does not matter, but the word must match in full; an unknown one gives nothing and does not
// throw.
std::optional<Command> parseCommand(const std::string& word) {
    static const std::pair<const char*, Command> kWords[] = {{"START", Command::Start},   {"STOP", Command::Stop},
                                                             {"RELOAD", Command::Reload}, {"RESTART", Command::Restart},
                                                             {"DUMPDB", Command::DumpDb}, {"STATS", Command::Stats}};
    const std::string u = upper(word);
    for (const auto& [w, c] : kWords)
        if (u == w) return c;
    return std::nullopt;
}

// Reads what the command needs and gathers the problems before throwing, so one message names them
// together. Optional values that are empty leave the defaults of Settings in place.
Settings fromEnvironment(Command command) {
    Settings s;
    std::vector<std::string> missing, malformed;
    // A variable that is unset and one that is empty are treated alike.
    auto get = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    auto need = [&](const char* name, const char* what, fs::path& into) {
        into = get(name);
        if (into.empty()) missing.push_back(std::string(name) + " (" + what + ")");
    };

    if (auto a = get("VARDOLIN_RNDC_ADDRESS"); !a.empty()) s.rndcAddress = a;
    if (auto p = get("VARDOLIN_RNDC_PORT"); !p.empty()) {
        char* end = nullptr;
        const long port = std::strtol(p.c_str(), &end, 10);
        // The number must use up the text and lie within 1 to 65535: "953" passes, while "953x"
        // and "70000" are reported. A number too large for long is returned as its limit and so
        // fails the range test.
        if (*end != '\0' || port < 1 || port > 65535) malformed.push_back("VARDOLIN_RNDC_PORT \"" + p + "\"");
        else s.rndcPort = int(port);
    }
    if (auto v = get("VARDOLIN_SYSTEM_SERVICE"); !v.empty()) {
        const std::string u = upper(v);
        if (u == "YES" || u == "1" || u == "TRUE") s.systemService = true;
        else if (u != "NO" && u != "0" && u != "FALSE") malformed.push_back("VARDOLIN_SYSTEM_SERVICE \"" + v + "\"");
    }
    if (auto n = get("VARDOLIN_SERVICE_NAME"); !n.empty()) s.serviceName = n;

    // named.conf is required where it is going to be read: to start named directly, or to learn
    // where named writes its files. A restart through systemd does without it. In the other cases
    // it is optional, and stop() uses it, when set, to find the process.
    const bool startsNamed = (command == Command::Start || command == Command::Restart) && !s.systemService;
    if (startsNamed || command == Command::DumpDb || command == Command::Stats)
        need("VARDOLIN_NAMED_CONF", "the server's named.conf", s.namedConf);
    else s.namedConf = get("VARDOLIN_NAMED_CONF");
    need("VARDOLIN_RNDC_KEY", "its control key file", s.rndcKey);
    if (command == Command::DumpDb) need("VARDOLIN_DUMP_FILE", "where the dump goes", s.dumpFile);
    if (command == Command::Stats) need("VARDOLIN_STATS_FILE", "where the statistics go", s.statsFile);

    std::string problem;
    auto list = [](const std::vector<std::string>& items) {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
        return out;
    };
    if (!missing.empty()) problem = "not set: " + list(missing);
    if (!malformed.empty())
        problem += (problem.empty() ? "" : "; ") + std::string("not understood: ") + list(malformed);
    // With both kinds present the text reads, for example: not set: VARDOLIN_RNDC_KEY (its control
    // key file); not understood: VARDOLIN_RNDC_PORT "70000".
    if (!problem.empty()) throw Failed{kSetting, problem + " (Vardolin sets these when it runs ndc.exe)"};
    return s;
}

ConfFacts parseConf(const std::string& canonical, const fs::path& cwd) {
    const auto tokens = tokenize(canonical);
    std::string directory, dump, stats, pid;
    // The options statement at the top level; its own statements at depth 1.
    int depth = 0;
    // True at the beginning and after each "{" or ";", so a value that happens to read "options"
    // or "directory" is not taken for a statement.
    bool inOptions = false, atStatementStart = true;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.quoted && t.text == "{") {
            ++depth;
            atStatementStart = true;
            continue;
        }
        if (!t.quoted && t.text == "}") {
            // A closing brace does not begin a new statement; the ";" that follows it does.
            if (--depth == 0) inOptions = false;
            continue;
        }
        if (!t.quoted && t.text == ";") {
            atStatementStart = true;
            continue;
        }
        if (!atStatementStart) continue;
        atStatementStart = false;
        // The brace itself is left to the next round, which raises the depth to 1.
        if (depth == 0 && !t.quoted && t.text == "options" && i + 1 < tokens.size() && tokens[i + 1].text == "{") {
            inOptions = true;
            continue;
        }
        // The value must be quoted, as paths are. inOptions keeps out the statements of a zone
        // block, which also stand at depth 1.
        if (depth == 1 && inOptions && i + 1 < tokens.size() && tokens[i + 1].quoted) {
            if (t.text == "directory") directory = tokens[i + 1].text;
            else if (t.text == "dump-file") dump = tokens[i + 1].text;
            else if (t.text == "statistics-file") stats = tokens[i + 1].text;
            else if (t.text == "pid-file") pid = tokens[i + 1].text;
        }
    }
    ConfFacts f;
    // Worked out first, because the relative paths below are put under it.
    f.directory = under(cwd, directory.empty() ? "." : directory);
    f.dumpFile = under(f.directory, dump.empty() ? "named_dump.db" : dump);
    f.statsFile = under(f.directory, stats.empty() ? "named.stats" : stats);
    // The default is absolute, so under() leaves it where it is.
    f.pidFile = under(f.directory, pid.empty() ? "/run/named/named.pid" : pid);
    return f;
}

// Gives the name in the first key statement: key "rndc-key" { ... } yields rndc-key, with or
// without the quotes. Just the name is returned, not the secret. The bound i + 1 < size, unlike
// size - 1, also holds for an empty text.
std::string keyName(const std::string& text) {
    const auto tokens = tokenize(text);
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (!tokens[i].quoted && tokens[i].text == "key" && tokens[i + 1].text != "{") return tokens[i + 1].text;
    return {};
}

// Makes a new Control for the one command. Failed is not caught here, so it reaches the caller
// with its code and text.
void run(Command command, const Settings& settings) {
    Control c(settings);
    switch (command) {
        case Command::Start: c.start(); break;
        case Command::Stop: c.stop(); break;
        case Command::Reload: c.reload(); break;
        case Command::Restart: c.restart(); break;
        case Command::DumpDb: c.dumpdb(); break;
        case Command::Stats: c.stats(); break;
    }
}

}  // namespace ndc
