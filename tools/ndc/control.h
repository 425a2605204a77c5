// The commands of ndc.exe on a BIND 9 name server: START runs named with the
// configuration Vardolin wrote (or starts the system service), STOP, RELOAD
// and RESTART go through rndc with the server's control key, DUMPDB and STATS
// ask rndc for the dump and the statistics and copy what named wrote to where
// the viewer reads it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ndc {

// Exit codes, one per kind of failure.
enum Exit : int {
    kOk = 0,
    kUsage = 2,     // not a command line ndc.exe takes
    kSetting = 3,   // a setting is missing or unreadable (environment, key file)
    kConfig = 4,    // named-checkconf refuses the configuration
    kStart = 5,     // named (or the service) did not start, or did not answer
    kControl = 6,   // rndc failed: the server is not running, or refused the key
    kFile = 7,      // the dump or statistics file was not written or not copied
    kRemote = 8,    // not possible for a server on another computer
    kProgram = 9,   // named, rndc, named-checkconf or systemctl is not installed
    kTimeout = 10,  // the server was told to stop and is still running
    kRunning = 11,  // START: the server already answers
};

// A command that failed: its exit code and the one-line reason.
struct Failed {
    int code;
    std::string message;
};

enum class Command { Start, Stop, Reload, Restart, DumpDb, Stats };

// The command word ignoring case; nullopt for any other word.
std::optional<Command> parseCommand(const std::string& word);

// What the commands act on. Vardolin passes these in the environment of
// ndc.exe (see fromEnvironment).
struct Settings {
    std::filesystem::path namedConf;        // VARDOLIN_NAMED_CONF
    std::string rndcAddress = "127.0.0.1";  // VARDOLIN_RNDC_ADDRESS
    int rndcPort = 953;                     // VARDOLIN_RNDC_PORT
    std::filesystem::path rndcKey;          // VARDOLIN_RNDC_KEY
    bool systemService = false;             // VARDOLIN_SYSTEM_SERVICE ("yes"/"no")
    std::string serviceName = "named";      // VARDOLIN_SERVICE_NAME
    std::filesystem::path dumpFile;         // VARDOLIN_DUMP_FILE: where the viewer reads the dump
    std::filesystem::path statsFile;        // VARDOLIN_STATS_FILE: where it reads the statistics
    std::string machine;                    // "\\NAME" from the command line, or empty
};

// Reads the settings `command` needs from the environment; throws Failed
// (kSetting) naming every one that is missing or malformed.
Settings fromEnvironment(Command command);

// The facts of a configuration ndc.exe needs, read from the canonical form
// named-checkconf prints (includes resolved).
struct ConfFacts {
    std::filesystem::path directory;  // absolute
    std::filesystem::path dumpFile;   // absolute
    std::filesystem::path statsFile;  // absolute
    std::filesystem::path pidFile;    // absolute
};
ConfFacts parseConf(const std::string& canonical, const std::filesystem::path& cwd);

// The name of the first key a key file defines; empty when it defines none.
std::string keyName(const std::string& keyFileText);

// Runs `command`; throws Failed when it did not succeed.
void run(Command command, const Settings& settings);

}  // namespace ndc
