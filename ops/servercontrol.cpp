/*
 * Carries out one name server command at a time by running ndc.exe and tells the user how it went
 * through the status panel and message boxes. run() holds the busy flag and passes the command to
 * control() or, for the two viewers, to view(). Both take their words and texts from one table and
 * go through launch(), which writes named.conf first and turns a failed run into a message. The
 * state word in ws_.main.serverstats decides whether a command is refused, and servertimer_ later
 * clears the status text.
 */
#include "ops/servercontrol.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "server/namedconf.h"

namespace vardolin {

namespace {

// One row of texts per command. The views point at string literals, so a row can be kept and
// handed out by reference for the whole run of the program.
struct CommandText {
    std::string_view localWord;  // empty: no local form
    std::string_view remoteWord;
    std::string_view running;
    std::string_view closing;
    std::string_view refusedIn;  // the state that refuses the command
    std::string_view refusal;    // status text then
};

// Used by the table and also directly by view(), which checks for a stopped server itself.
constexpr std::string_view kStopped = "Server currently stopped. Cannot execute command.";

// The command's enum value is the row number, so the rows must stand in the order of
// ServerCommand: Restart has the value 3 and takes the fourth row. A new command needs its row at
// the matching place, or later commands get the wrong texts.
const CommandText& textOf(ServerCommand c) {
    static const CommandText table[] = {
        {"START", "START", "Starting Server...", "Server Started.", "START", "Server already started."},
        {"STOP", "STOP", "Stopping Server...", "Server Stopped.", "STOP", "Server already stopped."},
        {"RELOAD", "RELOAD", "Reloading Database...", "Database Reloaded.", "STOP", kStopped},
        {"RESTART", "restart", "Restarting Server...", "Server Restarted.", "STOP", kStopped},
        {"", "DUMPDB", "Processing Database...", "Now Displaying Database.", "STOP", kStopped},
        {"", "STATS", "Processing Statistics...", "Now Displaying Statistics.", "STOP", kStopped},
    };
    return table[static_cast<int>(c)];
}

// Refusal for a server that is not reached as an NT server, when this computer is not running NT
// and does not bear the server's name either.
constexpr std::string_view kNotLocal = "You can only issue name server commands on your local machine.";
constexpr std::string_view kNoWin95 =
    "The server you are attempting to issue this command to is running Windows 95, which does not support "
    "this feature.";

// The active server's boot file on this computer, when it can be found.
std::optional<std::filesystem::path> activeBootFile(const Workspace& ws) {
    return platform::locate(ws.drives, ws.main.path, ws.main.inifile);
}

// The name the active server's settings are kept under.
std::string activeServerName(const Workspace& ws) {
    // tobelname goes first and servername stands in while it is empty. The BIND 9 settings are
    // looked up under this name, so the order decides which settings a command gets.
    return ws.maindata.tobelname.empty() ? ws.main.servername : ws.maindata.tobelname;
}

// The last line a program wrote, without surrounding blanks.
std::string lastLineOf(const std::string& output) {
    std::string last;
    for (const std::string& line : platform::splitLines(output)) {
        // Blank lines are passed over, so trailing empty output does not hide the message before
        // it. For "  ab " b is 2 and the last non-blank is at 3, which gives a length of 2 and the
        // text "ab".
        const size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos) continue;
        last = line.substr(b, line.find_last_not_of(" \t") + 1 - b);
    }
    return last;
}

// For display only: the words are joined with single blanks and no quoting, while the program
// itself is given the separate arguments.
std::string commandLineText(const std::vector<std::string>& args) {
    std::string line = "ndc.exe";
    for (const auto& a : args) line += " " + a;
    return line;
}

}  // namespace

// The match is exact, including case, so a differently spelled entry counts as a Windows 95
// server.
bool isNtServer(std::string_view os) {
    return os == "Windows NT 4.X" || os == "Windows NT 3.X" || os == "Windows NT 3.X with Shell";
}

std::string DumpFileLocation(const Workspace& ws, bool statistics) {
    const bool nt = statistics ? ws.main.vertext == "Windows NT" : isNtServer(ws.maindata.defaultos);
    std::string dir = platform::directoryPart(ws.maindata.tobeloaded);
    dir += nt ? "system32" : "system";
    // The separator is chosen from the path built so far, so the folder ends in the same style as
    // the boot file's path.
    dir += platform::isHostPath(dir) ? '/' : '\\';
    return dir;
}

platform::Environment ndcEnvironment(const Workspace& ws) {
    platform::Environment e;
    const auto boot = activeBootFile(ws);
    const Bind9Settings s = LoadBind9Settings(ws, activeServerName(ws));
    if (boot) e.emplace_back("VARDOLIN_NAMED_CONF", NamedConfPath(*boot).string());
    e.emplace_back("VARDOLIN_RNDC_ADDRESS", s.rndcAddress);
    e.emplace_back("VARDOLIN_RNDC_PORT", std::to_string(s.rndcPort));
    // A key file from the settings wins. The default one lies beside the boot file, so without a
    // boot file and without a setting the variable is left out.
    if (!s.rndcKeyFile.empty()) e.emplace_back("VARDOLIN_RNDC_KEY", s.rndcKeyFile);
    else if (boot) e.emplace_back("VARDOLIN_RNDC_KEY", DefaultRndcKeyPath(*boot).string());
    e.emplace_back("VARDOLIN_SYSTEM_SERVICE", s.systemService ? "yes" : "no");
    // The file names here and below must stay the same as those view() reads, since that is how
    // the viewer finds what the server wrote. A path that cannot be worked out leaves its variable
    // unset.
    if (auto dump = ws.locateForWrite(DumpFileLocation(ws, false) + "namdump.db"))
        e.emplace_back("VARDOLIN_DUMP_FILE", dump->string());
    if (auto stats = ws.locateForWrite(DumpFileLocation(ws, true) + "named.sts"))
        e.emplace_back("VARDOLIN_STATS_FILE", stats->string());
    return e;
}

// Installs the default facilities, which a caller may replace in env afterwards. The handlers hold
// a pointer to this object, so it must outlive the timer's last tick.
ServerControl::ServerControl(Workspace& ws, Timer& servertimer) : ws_(ws), servertimer_(servertimer) {
    env.localComputerName = [] { return platform::localComputerName(); };
    env.runNdc = [this](const std::vector<std::string>& args, const platform::Environment& environment,
                        std::string& output) {
        platform::ProcessResult r;
        // A program named in VARDOLIN_NDC is used without falling back: if it is not found, the
        // default places are not tried. An empty value counts as not set.
        const char* chosen = std::getenv("VARDOLIN_NDC");
        std::optional<std::filesystem::path> program;
        if (chosen && *chosen) {
            program = platform::findProgram(chosen);
            if (!program) r.error = std::string(chosen) + " (named by VARDOLIN_NDC) was not found";
        } else {
            program = platform::findProgram("ndc.exe", {platform::executableDir()});
            if (!program) r.error = "it was not found in the program's folder or on the search path";
        }
        if (!program) return r;
        // The pump keeps window events flowing during the wait, so a click can call run() again
        // before this returns. The running_ flag exists for that case.
        return platform::runCaptured(
            *program, args, output, 64 * 1024, [this] { ws_.prompter.pump(); }, environment);
    };
    servertimer_.onTimer = [this] { servertimerTimer(); };
}

void ServerControl::servertimerTimer() {
    ws_.prompter.setStatus("");
    // Makes the timer fire once per command; whoever shows a closing or error text switches it on
    // again.
    servertimer_.setEnabled(false);
}

// Decides by the first case that fits. Viewers and NT servers get the machine name, as in
// {"START", "\\NS1"}. Otherwise the command is sent without a machine, as {"START"}, when this
// computer runs NT or has the server's own name. What is left gets a refusal and no arguments.
NdcParameters ServerControl::parameters(ServerCommand command) const {
    const CommandText& t = textOf(command);
    const std::string& machine = ws_.main.servername;
    NdcParameters p;
    const bool viewing = command == ServerCommand::ViewDatabase || command == ServerCommand::ViewStatistics;
    if (viewing || isNtServer(ws_.maindata.defaultos)) {
        p.args = {std::string(t.remoteWord), "\\\\" + machine};
    } else if (ws_.main.vertext == "Windows NT") {
        p.args = {std::string(t.localWord)};
    } else if (equalsIgnoreCase(machine, env.localComputerName ? env.localComputerName() : std::string())) {
        p.args = {std::string(t.localWord)};
    } else {
        p.refusal = std::string(kNotLocal);
    }
    return p;
}

void ServerControl::run(ServerCommand command) {
    // The window keeps handling events while ndc.exe runs: a second command
    // clicked meanwhile is not started on top of the first.
    if (running_) return;
    running_ = true;
    // Clears the flag on every way out of control() and view(), their early returns and exceptions
    // included. A flag left set would block all later commands.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    if (command == ServerCommand::ViewDatabase || command == ServerCommand::ViewStatistics) view(command);
    else control(command);
}

bool ServerControl::launch(ServerCommand command, const std::vector<std::string>& args) {
    // The server reads named.conf when it starts and when it reloads: those
    // are not sent with a configuration that could not be brought up to date.
    // Stopping and the viewers do not depend on it. Without a boot file there
    // is nothing to write it from; ndc.exe says what it misses.
    std::string confError;
    const bool readsConf =
        command == ServerCommand::Start || command == ServerCommand::Reload || command == ServerCommand::Restart;
    // The order of the conditions matters: named.conf is written for any command once there is a
    // boot file, but a failed write holds back only those that read it. A Stop therefore still
    // goes out when the file cannot be written.
    if (activeBootFile(ws_) && !WriteNamedConf(ws_, &confError) && readsConf) {
        ws_.prompter.setStatus("named.conf could not be written.");
        ws_.prompter.message(
            "named.conf could not be written: " + confError + ". The command was not sent to the server.", "Error.");
        servertimer_.setEnabled(true);
        return false;
    }

    // Set after the configuration check, so a command held back there leaves the previous command
    // line in place.
    lastCommandLine_ = commandLineText(args);
    std::string output;
    platform::ProcessResult r = env.runNdc ? env.runNdc(args, ndcEnvironment(ws_), output) : platform::ProcessResult{};
    if (!r.started) {
        ws_.prompter.setStatus("ndc.exe could not be started.");
        ws_.prompter.message("The server control program ndc.exe could not be started" +
                                 (r.error.empty() ? std::string() : ": " + r.error) +
                                 ". The command was not sent to the server.",
                             "Error.");
        servertimer_.setEnabled(true);
        return false;
    }
    if (r.finished && r.exitCode > 0) {
        // The program's own last words are preferred, and the exit code is named when it wrote
        // nothing but blanks.
        std::string why = lastLineOf(output);
        if (why.empty()) why = "ndc.exe ended with exit code " + std::to_string(r.exitCode) + ".";
        ws_.prompter.setStatus(why);
        ws_.prompter.message(why, "Error.");
        servertimer_.setEnabled(true);
        return false;
    }
    return true;
}

void ServerControl::control(ServerCommand command) {
    const CommandText& t = textOf(command);
    // Start is refused in state "START" and the other commands in state "STOP". A state that is
    // neither word refuses nothing.
    if (ws_.main.serverstats == t.refusedIn) {
        ws_.prompter.setStatus(t.refusal);
        servertimer_.setEnabled(true);
        return;
    }
    NdcParameters p = parameters(command);
    if (!p.refusal.empty()) {
        ws_.prompter.message(p.refusal, "Error.");
        return;
    }
    ws_.prompter.setStatus(t.running);
    if (!launch(command, p.args)) return;
    ws_.prompter.setStatus(t.closing);
    // The state changes only after launch() reported success, so a failed start can be tried again
    // at once. Reload and Restart leave it as it was.
    if (command == ServerCommand::Start) ws_.main.serverstats = "START";
    if (command == ServerCommand::Stop) ws_.main.serverstats = "STOP";
    servertimer_.setEnabled(true);
}

void ServerControl::view(ServerCommand command) {
    const CommandText& t = textOf(command);
    const bool statistics = command == ServerCommand::ViewStatistics;
    const std::string fileText = DumpFileLocation(ws_, statistics) + (statistics ? "named.sts" : "namdump.db");

    // An old file must never be shown as the server's new one.
    if (auto old = ws_.locate(fileText)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(*old, ec)) std::filesystem::remove(*old, ec);
    }

    if (ws_.main.serverstats == "STOP") {
        ws_.prompter.setStatus(kStopped);
        servertimer_.setEnabled(true);
        return;
    }
    // The viewers go by the server's kind alone. parameters() does not refuse them, which is why
    // its refusal is not looked at below.
    if (!isNtServer(ws_.maindata.defaultos)) {
        ws_.prompter.message(kNoWin95, "Attention!");
        return;
    }
    NdcParameters p = parameters(command);
    ws_.prompter.setStatus(t.running);
    if (!launch(command, p.args)) return;
    ws_.prompter.setStatus(t.closing);

    std::optional<std::string> bytes;
    // The file is located anew because the earlier copy was removed before the run. A file that is
    // not found and one that cannot be read end in the same message.
    if (auto file = ws_.locate(fileText)) bytes = platform::readFile(*file);
    if (!bytes) {
        ws_.prompter.ask(DialogKind::Error, "Cannot open file " + fileText, {Button::OK});
        return;
    }
    if (env.showViewer) env.showViewer(platform::splitLines(*bytes));
    // Armed after the viewer has closed, so the closing text stays in the status panel while the
    // viewer is open.
    servertimer_.setEnabled(true);
}

}  // namespace vardolin
