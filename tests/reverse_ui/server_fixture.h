// A server "alpha" on drive C: of a temporary folder, for the window tests:
// boot file C:\WINNT\named.boot, data directory C:\DNS, a scripted dialog port.
#pragma once

#include <string>
#include <vector>

#include "core/workspace.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "tests/support/when_modal.h"

namespace vardolin::testing {

template <class Port = ScriptedPrompter>
struct BasicServerFixture {
    TempDir dir;
    Port p;
    Workspace ws{p};

    BasicServerFixture() {
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        dir.write("DNS/cache.dns", "");
        dir.write("DNS/zone.tld.DNS", "");
    }

    // Writes the boot file with a primary zone zone.tld and these lines after
    // it, and loads it.
    bool load(const std::vector<std::string>& more) {
        std::vector<std::string> lines = {"directory C:\\\\DNS", "cache . cache.dns", "primary zone.tld zone.tld.DNS"};
        lines.insert(lines.end(), more.begin(), more.end());
        dir.write("WINNT/named.boot", platform::joinLinesCrLf(lines));
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        const bool ok = LoadBootFile(ws, false);
        p.transcript.clear();
        p.events.clear();
        return ok;
    }

    std::string boot() const { return dir.read("WINNT/named.boot"); }
    std::vector<std::string> bootLines() const { return platform::splitLines(boot()); }
    bool bootHas(const std::string& line) const {
        for (const auto& l : bootLines())
            if (l == line) return true;
        return false;
    }
};

using ServerFixture = BasicServerFixture<>;

}  // namespace vardolin::testing
