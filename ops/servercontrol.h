// Server commands: start, stop, reload and restart the active name server and
// view its database dump and statistics, each by running the server's own
// control program ndc.exe with a command word and, for a server on another
// computer, the target machine ("\\" + its name).
//
// ndc.exe is launched with an argument list (the command word, then the
// machine), never through a shell, so a machine name taken from the server
// list is passed as one literal argument whatever it holds. What it acts on
// comes in its environment, from the server's BIND 9 settings (see
// ndcEnvironment); before each command the server's named.conf is written.
// When ndc.exe fails, the line it wrote last is shown instead of the
// command's closing text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "ops/datamod.h"
#include "platform/process.h"

namespace vardolin {

enum class ServerCommand { Start, Stop, Reload, Restart, ViewDatabase, ViewStatistics };

// True for the three "Windows NT" entries of defaultos; anything else (Windows
// 95, or none chosen) counts as a Windows 95 server.
bool isNtServer(std::string_view defaultos);

// The folder the server writes its dump or statistics into: the boot file's
// directory (up to and including its last separator) followed by "system32\"
// or "system\" ("/" after a host path). The dump follows the server's kind,
// the statistics the kind of this computer (ws.main.vertext).
std::string DumpFileLocation(const Workspace& ws, bool statistics);

// The parameters of a command for the active server, as ndc.exe gets them
// (one argument per word: {"START", "\\NS1"} or {"START"}). Empty when the
// command is refused because it is not meant for this machine; `refusal` then
// says why (the text of the message box).
struct NdcParameters {
    std::vector<std::string> args;
    std::string refusal;
};

// The environment ndc.exe gets for the active server: VARDOLIN_NAMED_CONF
// (the named.conf beside its boot file), VARDOLIN_RNDC_ADDRESS, _PORT and _KEY
// (its control channel; the key beside the boot file unless another is set),
// VARDOLIN_SYSTEM_SERVICE ("yes"/"no"), and VARDOLIN_DUMP_FILE and
// VARDOLIN_STATS_FILE, the files the viewer reads (namdump.db and named.sts in
// their DumpFileLocation folders). Without a boot file only the control
// channel and the viewer's files are given.
platform::Environment ndcEnvironment(const Workspace& ws);

class ServerControl {
public:
    // Facilities the commands use; tests replace them.
    struct Env {
        // This computer's network name.
        std::function<std::string()> localComputerName;
        // Runs ndc.exe with `args` and `environment` added to its own, and
        // waits for it, keeping the window alive; what it writes goes into
        // `output`. The default finds "ndc.exe" in the program's folder, then
        // on PATH; VARDOLIN_NDC, when set, names the program to run instead.
        std::function<platform::ProcessResult(const std::vector<std::string>& args,
                                              const platform::Environment& environment, std::string& output)>
            runNdc;
        // Shows the viewer with the file's lines, modally; returns when closed.
        std::function<void(const std::vector<std::string>& lines)> showViewer;
    };

    ServerControl(Workspace& ws, Timer& servertimer);

    Env env;

    void StartServerBtnClick() { run(ServerCommand::Start); }
    void StopServerBtnClick() { run(ServerCommand::Stop); }
    void ReloadDBBtnClick() { run(ServerCommand::Reload); }
    void ServerStatusBtnClick() { run(ServerCommand::Restart); }  // also "Update Changes"
    void ViewDataBaseBtnClick() { run(ServerCommand::ViewDatabase); }
    void ViewStatsBtnClick() { run(ServerCommand::ViewStatistics); }

    void run(ServerCommand command);

    // True while ndc.exe is being waited for; further commands are ignored then.
    bool running() const { return running_; }

    // The parameters `command` would get now (no state check, no launch).
    NdcParameters parameters(ServerCommand command) const;

    // The command line last run, as text ("ndc.exe START \\NS1").
    const std::string& lastCommandLine() const { return lastCommandLine_; }

    // servertimer's handler: clears the status panel and disables the timer.
    void servertimerTimer();

private:
    void control(ServerCommand command);
    void view(ServerCommand command);
    // Writes named.conf and runs ndc.exe; false (after telling the user) when
    // it could not be launched or said the command failed.
    bool launch(ServerCommand command, const std::vector<std::string>& args);

    Workspace& ws_;
    Timer& servertimer_;
    bool running_ = false;
    std::string lastCommandLine_;
};

}  // namespace vardolin
