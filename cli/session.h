// The working state of one command-line run: the same Workspace the main
// window holds, filled from the settings store as the window's start-up fills
// it, with the trees and editors the commands drive in place of the windows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cliprompter.h"
#include "core/workspace.h"
#include "reverse/secondary.h"
#include "zones/records.h"
#include "zones/wizprimzone.h"
#include "zones/zonetree.h"

namespace vardolin::cli {

// The settings section and value under which the command line keeps the
// server its commands work on (the window asks the selector each run).
inline constexpr std::string_view kCliSection = "Command Line";
inline constexpr std::string_view kActiveServerValue = "Active Server";

struct Session {
    explicit Session(const Answers& a);

    CliPrompter p;
    Workspace ws{p};
    PrimaryTree tree;
    SecondaryTree sectree;
    RecordEditors editors;
    TprimarywizFields wiz;
    // The trees and the wizard follow the logic as the windows do.
    std::vector<Subscription> follow;

    // The server the command works on: `wanted` (--server), else the one
    // kept by the last select or create, else the only one. Loads it as the
    // selector does. False after telling the user.
    bool useServer(const std::string& wanted);
    // Selects the server by the selector's name; false after telling the user.
    bool selectServer(const std::string& name);

    // The zone's row in the primary tree, opened (loaded) as a double-click on
    // it opens it; -1 after telling the user.
    int openZone(const std::string& zone);

    // Saves the settings as closing the main window does, and the server the
    // command line works on.
    bool finish();
    std::string activeServer;  // written by finish() when not empty
};

// The folders a command of this session may write: the settings folder, the
// data folder, the drive table's folders, every server's boot folder and data
// directory.
std::vector<std::filesystem::path> GuardedFolders();

}  // namespace vardolin::cli
