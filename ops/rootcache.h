// Root cache retrieval: "Get Latest Cache File" fetches the registry's root
// server list by anonymous FTP into "cache.tmp" in the program's start
// directory, showing the conversation in the FTP window; three seconds after a
// download that brought a root server list, `cachetimer` loads it into the
// cache view and writes it as "cache.dns" into the active server's data
// directory. A download that brought nothing arms no timer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "ops/datamod.h"

namespace vardolin {

// The FTP window's state: shown or not, its trace list and the hidden list of
// directory entries.
struct TftpclientformFields {
    static constexpr std::string_view kCaption = "FTP Connection:  This may take a while.";
    bool visible = false;
    std::vector<std::string> lTrace{"FTP Connection...", ""};
    std::vector<std::string> lFiles;
    // Changes whenever lTrace is emptied, so that a view can add only the
    // lines that are new.
    std::uint64_t traceGeneration = 0;
};

// Why `text` cannot serve as a name server's root hints, or "" when it can:
// read as a zone file at the root, it must hold at least one NS record owned
// by "." and an address record (A or AAAA) for at least one of the servers
// those records name.
std::string RootHintsProblem(std::string_view text);

class RootCache {
public:
    // The fixed request.
    static constexpr std::string_view kUser = "anonymous";
    static constexpr std::string_view kRemotePath = "/domain";
    static constexpr std::string_view kRemoteFile = "named.root";
    static constexpr std::string_view kLocalFile = "cache.tmp";

    RootCache(Workspace& ws, Timer& cachetimer);

    TftpclientformFields ftpclientform;

    // Told when the FTP window's state changed (shown, hidden, a trace line
    // added); the window shows it and lets pending events run.
    std::function<void()> formChanged;
    // Told when the cache view (ws.main.richedit1) or its caption
    // (ws.main.whatis) changed.
    std::function<void()> cacheChanged;

    // "Get Latest Cache File" and "Utilities" > "Get Cache File".
    void retrieveClick();
    void GetCacheFile1Click() { retrieveClick(); }

    // cachetimer's handler.
    void cachetimerTimer();

    // Limits of the download (tests make them small).
    int totalTimeoutSeconds = 120;
    std::uint64_t maxBytes = 1024 * 1024;

    // True while a download is running; another click is ignored then.
    bool downloading() const { return downloading_; }

    // The anonymous-login password made from the administrator's address: the
    // address as typed when it holds an "@"; a mailbox in zone-file form
    // ("hostmaster.zone.tld") gets its first "." turned into "@"; an empty
    // address gives "anonymous@". Control characters are dropped.
    static std::string anonymousPassword(std::string_view emailaddr);

private:
    void trace(std::string line);
    void notifyForm();

    Workspace& ws_;
    Timer& cachetimer_;
    bool downloading_ = false;
};

}  // namespace vardolin
