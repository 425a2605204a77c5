// Launching other programs: a program file and an argument list, never a
// command line handed to a shell, so no argument is ever read as shell syntax.
// The program runs "hidden": its standard input, output and error go to
// /dev/null and it gets a session of its own, away from our terminal.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vardolin::platform {

namespace fs = std::filesystem;

// Finds a program by name. A name holding "/" is used as it is (when it is an
// executable file). Otherwise each folder of `firstDirs`, then each folder of
// the PATH variable, is searched in turn; within a folder the exact name wins,
// then an entry equal to it ignoring ASCII case. Only executable regular files
// count. nullopt when none is found.
std::optional<fs::path> findProgram(std::string_view name, const std::vector<fs::path>& firstDirs = {});

struct ProcessResult {
    bool started = false;   // the program was launched
    bool finished = false;  // waited for, and it has ended
    int exitCode = -1;      // its exit status (128 + signal when killed); -1 unknown
    std::string error;      // why it could not be launched
};

// Variables given to a launched program on top of this process's own
// environment: each replaces an inherited variable of its name, and a later
// entry one of the same name before it.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args` (argv[1..]; argv[0] is the program's file name).
// With `wait`, returns once the process has ended, calling `pump` (when given)
// every few milliseconds meanwhile so that a window keeps handling its events.
// Without `wait`, returns at once; the process is reaped in the background.
// `environment` is added to the program's environment.
ProcessResult runProcess(const fs::path& program, const std::vector<std::string>& args, bool wait,
                         const std::function<void()>& pump = {}, const Environment& environment = {});

// Runs `program` with `args` like runProcess with `wait`, and collects what it
// writes to its standard output and standard error (together, at most
// `maxOutput` bytes; the rest is read and dropped) into `output`.
ProcessResult runCaptured(const fs::path& program, const std::vector<std::string>& args, std::string& output,
                          size_t maxOutput = 64 * 1024, const std::function<void()>& pump = {},
                          const Environment& environment = {});

}  // namespace vardolin::platform
