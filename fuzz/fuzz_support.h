// Shared pieces of the fuzz targets: a dialog port that answers every dialog
// without a person (so a run never blocks and goes as deep as the reader
// lets it), and a scratch server on drive C: of a folder made once per process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/prompter.h"
#include "core/tld.h"
#include "core/workspace.h"
#include "platform/files.h"

namespace vardolin::fuzzing {

class QuietPrompter : public Prompter {
public:
    Button showMessage(const Message& m) override { return m.buttons.empty() ? Button::OK : last(m.buttons); }
    // "OK" and do not ask again: the readers then go on over the whole input.
    QuestionAnswer question(std::string_view, bool) override { return {"OK", true}; }
    // A folder that exists: a load that asks for its data directory again
    // until one is given goes on with the scratch server's.
    std::optional<std::string> browseFolder(std::string_view) override { return std::string("C:\\dns"); }
    std::optional<std::string> enterText(const TextRequest&) override { return std::nullopt; }
    // The first name for a shared address; every other pick is cancelled.
    ListPick choose(const ListRequest& r) override {
        if (r.dialog == kReverseHostname) return {true, r.items.empty() ? -1 : 0};
        return {};
    }
    void progress(const Progress&) override {}
    bool progressVisible() const override { return false; }
    void setStatus(std::string_view) override {}
    void setBusy(bool) override {}
    void pump() override {}

private:
    // The last button offered is the cautious one (Cancel, No, Abort).
    static Button last(const std::vector<Button>& b) { return b.empty() ? Button::None : b.back(); }
};

// The folder of this process's scratch server: <tmp>/vardolin-fuzz-XXXXXX with
// c/WINNT and c/dns. Made once, removed at exit.
inline const std::filesystem::path& scratchRoot() {
    static const std::filesystem::path root = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vardolin-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::filesystem::path r(tmpl);
        std::filesystem::create_directories(r / "c/WINNT");
        std::filesystem::create_directories(r / "c/dns");
        static struct Remover {
            std::filesystem::path p;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
        } remover{r};
        // Zone saves are not handed to the external checker while fuzzing.
        ::setenv("VARDOLIN_NAMED_CHECKZONE", "", 1);
        return r;
    }();
    return root;
}

// A workspace for server "alpha": drive C: the scratch folder, boot file
// C:\WINNT\named.boot, data directory C:\dns, "tld" an added top-level domain.
inline void setUpServer(Workspace& ws) {
    const auto& root = scratchRoot();
    ws.drives.set('C', (root / "c").string());
    ws.settingsFile = root / "settings.ini";
    ws.main.emailaddr = "hostmaster@zone.tld";
    ws.main.defaultserial = "2024010101";
    ws.main.defaultrefresh = "10800";
    ws.main.defaultretry = "3600";
    ws.main.defaultexpire = "604800";
    ws.main.defaultminimum = "86400";
    ws.maindata.firstzone = "alpha.zone.tld.";
    ws.maindata.tobelname = "alpha@alpha.zone.tld.";
    ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
    ws.tldform.mylist = {"tld"};
    RebuildTopList(ws.tldform);
}

inline void writeScratch(const std::string& rel, std::string_view bytes) {
    (void)platform::writeFileAtomic(scratchRoot() / rel, bytes);
}

}  // namespace vardolin::fuzzing
