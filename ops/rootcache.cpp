/*
 * Downloads the list of root name servers and puts it into the server's data directory, in two
 * stages. retrieveClick() fetches the list into a local file in the start directory while showing
 * the protocol in ftpclientform, and only on success enables the timer. When that fires,
 * cachetimerTimer() reads the file back, makes it the cache view and writes it out as cache.dns.
 * RootHintsProblem() stands before both stages' results, so text it refuses replaces neither the
 * local file nor cache.dns.
 */
#include "ops/rootcache.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <set>

#include "core/text.h"
#include "ops/ftpclient.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"
#include "zones/masterfile.h"

namespace vardolin {

// Returns "" for a usable list, otherwise a reason that the callers put into their message. One
// root server with an address is enough: with two servers named and an address for one of them,
// the list passes.
std::string RootHintsProblem(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return "it is empty";
    masterfile::Context ctx(".");
    std::vector<std::string_view> toks;
    // Filled over the whole text and compared at the end, so address records may stand before or
    // after the NS records.
    std::set<std::string> servers, addressed;
    for (const auto& e : masterfile::scan(text)) {
        if (e.kind == masterfile::EntryKind::Directive) {
            // Root hints need nothing but names and times to live; a line that
            // makes the name server read another file is not taken.
            if (!equalsIgnoreCase(e.type, "$ORIGIN") && !equalsIgnoreCase(e.type, "$TTL"))
                return "it holds a " + std::string(e.type) + " line (line " + std::to_string(e.line) + ")";
            ctx.directive(e);
            continue;
        }
        if (e.kind != masterfile::EntryKind::Record) continue;
        // Records of types not looked at here go through the context too, because a following line
        // without an owner takes over the last one.
        ctx.record(e.ownerGiven, e.owner, e.ttl, equalsIgnoreCase(e.type, "SOA"), e.line);
        const bool ns = equalsIgnoreCase(e.type, "NS");
        const bool a = equalsIgnoreCase(e.type, "A"), aaaa = equalsIgnoreCase(e.type, "AAAA");
        if (!ns && !a && !aaaa) continue;
        masterfile::tokens(e.text, toks, 6);
        // Index of the record's data, past the optional owner, time to live and class, and past
        // the type. ". 3600000 IN NS ns.example." gives 1 + 1 + 1 + 1 = 4, the server's name; a
        // line with only type and name gives 1.
        const size_t k = (e.ownerGiven ? 1 : 0) + (e.ttl.empty() ? 0 : 1) + (e.cls.empty() ? 0 : 1) + 1;
        // A record without data is passed over, not refused.
        if (k >= toks.size()) continue;
        if (ns) {
            if (ctx.owner() == ".") servers.insert(masterfile::absolute(toks[k], ctx.origin()));
            continue;
        }
        const std::string address(toks[k]);
        // Sized for IPv6, the larger of the two. The bytes are not used, only whether the text
        // parses; a malformed address counts as none.
        unsigned char buf[sizeof(in6_addr)];
        if (::inet_pton(a ? AF_INET : AF_INET6, address.c_str(), buf) == 1) addressed.insert(ctx.owner());
    }
    if (servers.empty()) return "it holds no NS record for the root \".\"";
    for (const auto& s : servers)
        if (addressed.count(s)) return {};
    return "none of the root's name servers it names has an address (A or AAAA record)";
}

RootCache::RootCache(Workspace& ws, Timer& cachetimer) : ws_(ws), cachetimer_(cachetimer) {
    // The handler holds this object's address, so the object must not be moved or destroyed while
    // the timer can still fire.
    cachetimer_.onTimer = [this] { cachetimerTimer(); };
}

std::string RootCache::anonymousPassword(std::string_view emailaddr) {
    std::string s;
    for (char c : trimBlanks(emailaddr))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) s += c;
    if (s.empty()) return "anonymous@";
    if (s.find('@') == std::string::npos)
        if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = '@';
    return s;
}

void RootCache::notifyForm() {
    if (formChanged) formChanged();
}

void RootCache::trace(std::string line) {
    ftpclientform.lTrace.push_back(std::move(line));
    notifyForm();
}

namespace {

constexpr std::string_view kKept = "The old cache.dns was kept.";

}  // namespace

void RootCache::retrieveClick() {
    // The window handles events during the download: a second click then
    // must not start a second download on top of the first.
    if (downloading_) return;
    downloading_ = true;
    Prompter& p = ws_.prompter;

    auto& form = ftpclientform;
    form.visible = true;
    notifyForm();

    auto close = [&] {
        form.visible = false;
        notifyForm();
    };

    // A download that did not bring a new list - failed, stopped at a limit or
    // refused for its text - leaves everything as it was: no copy follows, so
    // a cache.tmp left by an earlier download never goes over cache.dns.
    bool refused = false;
    try {
        p.setBusy(true);
        form.lTrace.clear();
        ++form.traceGeneration;
        trace("Loading Winsock");
        // Lives inside the try block, so an exception destroys the client and closes its
        // connection before a handler below shows its message.
        FtpClient ftp;
        trace(FtpClient::description() + FtpClient::status());
        ftp.events.protocolLine = [this](FtpClient::Direction d, const std::string& line) {
            const char* prefix = d == FtpClient::Direction::Client   ? "CLIENT: "
                                 : d == FtpClient::Direction::Server ? "SERVER: "
                                                                     : "INFO: ";
            trace(prefix + line);
        };
        ftp.events.transferBegin = [this] { trace("TRANSFER BEGIN."); };
        ftp.events.transferProgress = [this](std::uint64_t n) { trace("TRANSFER: " + std::to_string(n) + " Bytes"); };
        ftp.events.transferEnd = [this] { trace("TRANSFER END."); };
        ftp.events.error = [this](int code, const std::string& what) {
            trace("ERR Event: " + std::to_string(code) + what);
        };
        ftp.events.dirEntry = [this](const std::string& entry) {
            ftpclientform.lFiles.push_back(entry);
            notifyForm();
        };
        ftp.events.idle = [&p] { p.pump(); };

        form.lFiles.clear();
        notifyForm();

        ftp.user = std::string(kUser);
        ftp.password = anonymousPassword(ws_.main.emailaddr);
        ftp.totalTimeoutSeconds = totalTimeoutSeconds;
        ftp.maxBytes = maxBytes;
        ftp.accept = [](const std::string& text) { return RootHintsProblem(text); };

        ftp.server = trimBlanks(ws_.main.cacheserver);
        ftp.logon();
        ftp.ascii = true;
        ftp.remoteFile = std::string(kRemoteFile);
        ftp.remotePath = std::string(kRemotePath);

        // The local name is looked up from ws_.cwd, so this is set immediately before;
        // cachetimerTimer() does the same to find the file again.
        ws_.cwd = ws_.main.exepath;
        auto local = ws_.locateForWrite(kLocalFile);
        if (!local) throw FtpLocalFileError("the start directory " + ws_.main.exepath + " cannot be reached");
        ftp.localFile = *local;
        ftp.download();
        ftp.logoff();

        close();
        p.setBusy(false);
    } catch (const FtpLimitError& e) {
        // This handler must stand before the one for FtpError, its base class, which would
        // otherwise catch the exception and lose the reason.
        refused = true;
        p.setBusy(false);
        close();
        p.message("The root cache download was stopped because " + std::string(e.what()) + ". " + std::string(kKept),
                  "Attention!");
    } catch (const FtpRejectedError& e) {
        refused = true;
        p.setBusy(false);
        close();
        p.message("The downloaded " + std::string(kRemoteFile) + " is not a list of root name servers: " + e.what() +
                      ". " + std::string(kKept),
                  "Attention!");
    } catch (const FtpError&) {
        // The message stays general; the details already went into the trace through events.error.
        refused = true;
        p.setBusy(false);
        p.message("Error loading Winsock or connecting to InterNIC. Please check your configuration.", "Attention!");
        close();
    } catch (const FtpLocalFileError& e) {
        refused = true;
        p.setBusy(false);
        p.message("The root cache could not be saved as " + platform::joinPath(ws_.main.exepath, kLocalFile) + ": " +
                      e.what() + ".",
                  "Error!");
        close();
    }

    if (refused) {
        // Cleared only after the message call above has returned, so a click handled meanwhile
        // starts nothing.
        downloading_ = false;
        return;
    }
    // cache.dns is still the old one here; the copy waits for cachetimerTimer().
    cachetimer_.setEnabled(true);
    ws_.main.whatis = "Processing InterNIC Download...";
    if (cacheChanged) cacheChanged();
    downloading_ = false;
}

void RootCache::cachetimerTimer() {
    // Off first: a message shown below must not see the timer fire again.
    cachetimer_.setEnabled(false);
    ws_.main.whatis = "Latest InterNIC Download: ";

    ws_.cwd = ws_.main.exepath;
    // Stays empty both when the file is not found and when it cannot be read, so one message
    // covers both.
    std::optional<std::string> bytes;
    if (auto file = ws_.locate(kLocalFile)) bytes = platform::readFile(*file);
    if (!bytes) {
        if (cacheChanged) cacheChanged();
        ws_.prompter.ask(DialogKind::Error, "Cannot open file " + platform::joinPath(ws_.main.exepath, kLocalFile),
                         {Button::OK});
        return;
    }
    // Only a list of root servers may become the cache view and cache.dns.
    if (const std::string why = RootHintsProblem(*bytes); !why.empty()) {
        // The text was read anew from disk and may differ from what the download accepted, hence
        // the second check. The refresh comes before the message, so the changed `whatis` is
        // announced first.
        if (cacheChanged) cacheChanged();
        ws_.prompter.message("The root cache file " + platform::joinPath(ws_.main.exepath, kLocalFile) +
                                 " is not a list of root name servers: " + why +
                                 ". The cache view and cache.dns were left as they were.",
                             "Attention!");
        return;
    }
    // Line ends become CRLF whatever the file had. cache.dns is written from this same text, not
    // from the bytes read.
    ws_.main.richedit1 = platform::joinLinesCrLf(platform::splitLines(*bytes));
    if (cacheChanged) cacheChanged();

    const std::string& data = ws_.maindata.datapath;
    // Without a usable data directory only the view is updated, and no message is shown.
    if (data.empty() || !ws_.directoryExists(data)) return;
    ws_.cwd = data;
    // A new file with the umask's mode, never written through a link.
    auto target = ws_.locateForWrite("cache.dns");
    // Each failing step below leaves its reason here, so the single test at the end reports them
    // all.
    platform::WriteResult r;
    if (!target) r.error = "the data directory cannot be reached";
    else if (auto folder = platform::Folder::open(target->parent_path(), false, &r.error))
        r = platform::writeFileSafely(*folder, target->filename().string(), ws_.main.richedit1);
    else r.error = "the data directory " + r.error;
    if (!r)
        ws_.prompter.message("The root cache file cache.dns could not be written into " + data + ": " + r.error + ".",
                             "Error!");
}

}  // namespace vardolin
