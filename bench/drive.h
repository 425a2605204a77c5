// What the benchmark's driver programs share: a dialog port that says OK to
// everything and shows nothing, the process's own peak memory, and a server
// laid out as the program expects it (drive C: at a folder, boot file in
// C:\WINNT, data folder C:\DNS).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "core/prompter.h"
#include "core/workspace.h"

namespace vardolin::bench {

class QuietPrompter : public Prompter {
public:
    size_t shown = 0;  // messages and questions, all answered OK / first
    Button showMessage(const Message& m) override {
        ++shown;
        return m.buttons.empty() ? Button::OK : m.buttons.front();
    }
    QuestionAnswer question(std::string_view, bool) override { return {"OK", false}; }
    std::optional<std::string> browseFolder(std::string_view) override { return std::nullopt; }
    std::optional<std::string> enterText(const TextRequest&) override { return std::nullopt; }
    ListPick choose(const ListRequest& r) override {
        if (r.dialog == kReverseHostname) return {true, 0};
        return {};
    }
    void progress(const Progress& change) override {
        if (change.window != Progress::Window::Bar) return;
        if (change.change == Progress::Change::Show) progress_ = true;
        if (change.change == Progress::Change::Hide) progress_ = false;
    }
    bool progressVisible() const override { return progress_; }
    void setStatus(std::string_view) override {}
    void setBusy(bool) override {}
    void pump() override {}

private:
    bool progress_ = false;
};

// Peak resident set of this process so far, in KiB.
inline long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A server rooted at `root`: C: is `root`, named.boot in C:\WINNT, zone
// files in C:\DNS.
inline void selectServer(Workspace& ws, const std::filesystem::path& root) {
    ws.drives.set('C', root.string());
    ws.maindata.datapath = "C:\\DNS";
    ws.main.path = "C:\\WINNT\\";
    ws.main.inifile = "named.boot";
    ws.main.realpath = "C:\\\\DNS";
    ws.main.servername = "ns0.zone0.com";
    ws.main.emailaddr = "hostmaster@zone0.com";
    ws.main.defaultserial = "2024061501";
    ws.main.defaultrefresh = "10800";
    ws.main.defaultretry = "3600";
    ws.main.defaultexpire = "604800";
    ws.main.defaultminimum = "86400";
    ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
    ws.maindata.tobelname = "alpha@alpha.zone0.com.";
    ws.maindata.firstzone = "alpha.zone0.com.";
    ws.settingsFile = root / "settings.ini";
}

[[noreturn]] inline void fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

}  // namespace vardolin::bench
