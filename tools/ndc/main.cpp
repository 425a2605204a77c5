// ndc.exe COMMAND [\\MACHINE]: controls the BIND 9 name server of a server
// Vardolin manages. COMMAND is START, STOP, RELOAD, RESTART, DUMPDB or STATS
// (any case). Nothing is printed on success; a failure prints one line on
// standard error and exits with a code that says what kind of failure it was.
#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/ndc/control.h"

namespace {

// named stays running after ndc.exe ends: it must not keep open what ndc.exe
// was given besides its standard files (a caller's pipes would never see
// their end while the server runs). Every other descriptor is closed in the
// programs ndc.exe starts.
void keepOnlyStandardFiles() {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return;
    const int own = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || end == e->d_name || fd <= 2 || fd == own) continue;
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0) ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(d);
}

}  // namespace

int main(int argc, char** argv) {
    keepOnlyStandardFiles();
    const std::string usage = "usage: ndc.exe START|STOP|RELOAD|RESTART|DUMPDB|STATS [\\\\MACHINE]";
    try {
        std::optional<ndc::Command> command;
        if (argc >= 2) command = ndc::parseCommand(argv[1]);
        const std::string machine = argc >= 3 ? argv[2] : "";
        if (!command || argc > 3 || (argc == 3 && (machine.size() < 3 || machine.compare(0, 2, "\\\\") != 0)))
            throw ndc::Failed{ndc::kUsage, usage};
        ndc::Settings settings = ndc::fromEnvironment(*command);
        settings.machine = machine;
        ndc::run(*command, settings);
        return ndc::kOk;
    } catch (const ndc::Failed& f) {
        std::cerr << "ndc.exe: " << f.message << std::endl;
        return f.code;
    } catch (const std::exception& e) {
        std::cerr << "ndc.exe: " << e.what() << std::endl;
        return 1;
    }
}
