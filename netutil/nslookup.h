// The "NS LookUp" page of the "Utilities" tab: lists the records of one type
// that a name server holds for a domain. The page writes a command file for
// nslookup, starts the batch file that feeds it to nslookup with the listing
// redirected into "output.txt", and polls for that file once a second until it
// appears or the time-out runs out. All three files are in the program's start
// directory (exepath).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "netutil/memo.h"
#include "netutil/nsbatch.h"

namespace vardolin {

struct Tnslookpage {
    static constexpr std::string_view kCaption = "Timeout in Seconds";
    static constexpr std::string_view kPlaceholder = "Select a Record Type";
    static inline const std::vector<std::string> kRecordTypes = {
        "A - Host Addresses",        "ANY - All records",        "CNAME - Canonical Name for an Alias",
        "HINFO - Host Information",  "MX - Mail Exchange",       "NS - Authoritative Domain Server",
        "PTR - Domain Name Pointer", "SOA - Start of Authority", "TXT - Text Strings",
        "WKS - Well Known Services",
    };

    // Controls.
    std::string nslooknameserver;
    std::string nslookdomain;
    std::string nslookrecords = "ANY - All records";
    std::string nstimeout = "15";
    // The name server's port; the command file sets it when it is not 53.
    int nslookport = 53;
    std::string nslookcaption{kCaption};
    MemoLines nslookmemo;

    // Hidden: the countdown (nslookcount), the batch file's two lines and the
    // command file as it is put together.
    std::string nslookcount;
    std::vector<std::string> nsbatch = {"@echo on", "type command.txt | nslookup"};
    std::vector<std::string> command;

    // nslooktimer: disabled at start; the window runs a timer from these.
    bool nslooktimerEnabled = false;
    int nslooktimerInterval = 1000;

    // The launcher of the batch file. `launch` starts it hidden, without
    // waiting; by default through `runner` (tests may record the call instead).
    // When the page gives up waiting, what `runner` still runs is stopped.
    NsBatchRunner runner;
    std::function<bool(const std::filesystem::path& batch, const std::filesystem::path& folder)> launch;

    // A refresh after every change the window must show. Optional.
    std::function<void()> changed;

    Tnslookpage();
    Tnslookpage(const Tnslookpage&) = delete;
    Tnslookpage& operator=(const Tnslookpage&) = delete;

    // The record type of a `nslookrecords` text: up to its first blank, the
    // whole text when it has none.
    static std::string RecordType(std::string_view text);

    void nslookgoClick(Workspace& ws);
    void nslooktimerTimer(Workspace& ws);

private:
    void notify() {
        if (changed) changed();
    }
    void deleteCommandFile(Workspace& ws);
};

}  // namespace vardolin
