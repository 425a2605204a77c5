#include "ops/servercontrol.h"

#include <system_error>

#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace vardolin {

namespace {

struct CommandText {
    std::string_view localWord;   // empty: no local form
    std::string_view remoteWord;
    std::string_view running;
    std::string_view closing;
    std::string_view refusedIn;   // the state that refuses the command
    std::string_view refusal;     // status text then
};

constexpr std::string_view kStopped = "Server currently stopped. Cannot execute command.";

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

constexpr std::string_view kNotLocal = "You can only issue name server commands on your local machine.";
constexpr std::string_view kNoWin95 =
    "The server you are attempting to issue this command to is running Windows 95, which does not support "
    "this feature.";

std::string commandLineText(const std::vector<std::string>& args) {
    std::string line = "ndc.exe";
    for (const auto& a : args) line += " " + a;
    return line;
}

}  // namespace

bool isNtServer(std::string_view os) {
    return os == "Windows NT 4.X" || os == "Windows NT 3.X" || os == "Windows NT 3.X with Shell";
}

std::string DumpFileLocation(const Workspace& ws, bool statistics) {
    const bool nt = statistics ? ws.main.vertext == "Windows NT" : isNtServer(ws.maindata.defaultos);
    std::string dir = platform::directoryPart(ws.maindata.tobeloaded);
    dir += nt ? "system32" : "system";
    dir += platform::isHostPath(dir) ? '/' : '\\';
    return dir;
}

ServerControl::ServerControl(Workspace& ws, Timer& servertimer) : ws_(ws), servertimer_(servertimer) {
    env.localComputerName = [] { return platform::localComputerName(); };
    env.runNdc = [this](const std::vector<std::string>& args) {
        platform::ProcessResult r;
        auto program = platform::findProgram("ndc.exe", {platform::executableDir()});
        if (!program) {
            r.error = "it was not found in the program's folder or on the search path";
            return r;
        }
        return platform::runProcess(*program, args, true, [this] { ws_.prompter.pump(); });
    };
    servertimer_.onTimer = [this] { servertimerTimer(); };
}

void ServerControl::servertimerTimer() {
    ws_.prompter.setStatus("");
    servertimer_.setEnabled(false);
}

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
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    if (command == ServerCommand::ViewDatabase || command == ServerCommand::ViewStatistics)
        view(command);
    else
        control(command);
}

bool ServerControl::launch(const std::vector<std::string>& args) {
    lastCommandLine_ = commandLineText(args);
    platform::ProcessResult r = env.runNdc ? env.runNdc(args) : platform::ProcessResult{};
    if (r.started) return true;
    ws_.prompter.setStatus("ndc.exe could not be started.");
    ws_.prompter.message("The server control program ndc.exe could not be started" +
                             (r.error.empty() ? std::string() : ": " + r.error) +
                             ". The command was not sent to the server.",
                         "Error.");
    servertimer_.setEnabled(true);
    return false;
}

void ServerControl::control(ServerCommand command) {
    const CommandText& t = textOf(command);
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
    if (!launch(p.args)) return;
    ws_.prompter.setStatus(t.closing);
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
    if (!isNtServer(ws_.maindata.defaultos)) {
        ws_.prompter.message(kNoWin95, "Attention!");
        return;
    }
    NdcParameters p = parameters(command);
    ws_.prompter.setStatus(t.running);
    if (!launch(p.args)) return;
    ws_.prompter.setStatus(t.closing);

    std::optional<std::string> bytes;
    if (auto file = ws_.locate(fileText)) bytes = platform::readFile(*file);
    if (!bytes) {
        ws_.prompter.ask(DialogKind::Error, "Cannot open file " + fileText, {Button::OK});
        return;
    }
    if (env.showViewer) env.showViewer(platform::splitLines(*bytes));
    servertimer_.setEnabled(true);
}

}  // namespace vardolin
