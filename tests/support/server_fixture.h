// Server "alpha" on drive C: of a temporary folder, for the zone tests: drive
// C: is <temp>/c with the folders WINNT and dns, the settings file lies beside
// it, "tld" is the one added top-level domain, and the dialog port is
// scripted. The boot file C:\WINNT\named.boot is written and loaded by
// loadServer(); primaries() stands for a catalogue without reading one.
// selectZoneTld() is the plainer form the zone file tests and benchmark use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/tld.h"
#include "core/workspace.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin::testing {

using Lines = std::vector<std::string>;

// The lines as record and boot files hold them: each one followed by CR LF.
inline std::string crlf(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A server whose drive C: is `root`, boot file C:\WINNT\named.boot, data
// directory C:\DNS, with the one primary zone 'zone.tld' in zone.tld.dns,
// selected as the tree selects it before an editor opens.
inline void selectZoneTld(Workspace& ws, const std::filesystem::path& root) {
    ws.drives.set('C', root.string());
    ws.maindata.datapath = "C:\\DNS";
    ws.main.path = "C:\\WINNT\\";
    ws.main.inifile = "named.boot";
    ws.main.realpath = "C:\\\\DNS";
    ws.main.primlines = {"zone.tld     zone.tld.dns"};
    ws.maindata.primdns = {"zone.tld"};
    ws.maindata.primfiles = {"zone.tld.dns"};
    ws.maindata.primfilename = "zone.tld.dns";
    ws.maindata.primdnsname = "zone.tld";
    ws.main.defaultserial = "2024010101";
}

inline const std::string kRootHints = ".  IN  NS  A.ROOT-SERVERS.NET.\r\n";

struct ZoneServer {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};

    ZoneServer() {
        std::filesystem::create_directories(dir / "c/WINNT");
        std::filesystem::create_directories(dir / "c/dns");
        ws.drives.set('C', (dir / "c").string());
        ws.settingsFile = dir / "settings.ini";
        ws.tldform.mylist = {"tld"};
        RebuildTopList(ws.tldform);
    }

    // Writes the boot file (data directory C:\dns, the cache file with
    // `cache`, then `zones`) and loads it as selecting the server loads it.
    bool loadServer(const Lines& zones, const std::string& cache = kRootHints) {
        dir.write("c/dns/cache.dns", cache);
        Lines lines = {"directory C:\\\\dns", "cache . cache.dns"};
        lines.insert(lines.end(), zones.begin(), zones.end());
        dir.write("c/WINNT/named.boot", crlf(lines));
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        return LoadBootFile(ws, false);
    }

    // The server's paths and these primary zones (files "<zone>.dns" in
    // C:\dns) in the catalogue, as a loaded boot file leaves them.
    void primaries(const Lines& zones) {
        ws.main.path = "C:\\WINNT\\";
        ws.main.inifile = "named.boot";
        ws.main.realpath = "C:\\\\dns";
        ws.maindata.datapath = "C:\\dns\\";
        for (const auto& z : zones) {
            ws.main.primlines.push_back(z + "     " + z + ".dns ");
            ws.maindata.primdns.push_back(z);
            ws.maindata.primfiles.push_back(z + ".dns");
        }
    }

    std::string boot() const { return dir.read("c/WINNT/named.boot"); }
    Lines primaryBootLines() const {
        Lines out;
        for (const auto& l : platform::splitLines(boot()))
            if (l.starts_with("primary ")) out.push_back(l);
        return out;
    }
};

}  // namespace vardolin::testing
