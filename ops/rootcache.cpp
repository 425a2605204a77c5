#include "ops/rootcache.h"

#include "core/text.h"
#include "ops/ftpclient.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"

namespace vardolin {

RootCache::RootCache(Workspace& ws, Timer& cachetimer) : ws_(ws), cachetimer_(cachetimer) {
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

    try {
        p.setBusy(true);
        form.lTrace.clear();
        trace("Loading Winsock");
        FtpClient ftp;
        trace(FtpClient::description() + FtpClient::status());
        ftp.events.protocolLine = [this](FtpClient::Direction d, const std::string& line) {
            const char* prefix = d == FtpClient::Direction::Client   ? "CLIENT: "
                                 : d == FtpClient::Direction::Server ? "SERVER: "
                                                                     : "INFO: ";
            trace(prefix + line);
        };
        ftp.events.transferBegin = [this] { trace("TRANSFER BEGIN."); };
        ftp.events.transferProgress = [this](std::uint64_t n) {
            trace("TRANSFER: " + std::to_string(n) + " Bytes");
        };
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

        ftp.server = trimBlanks(ws_.main.cacheserver);
        ftp.logon();
        ftp.ascii = true;
        ftp.remoteFile = std::string(kRemoteFile);
        ftp.remotePath = std::string(kRemotePath);

        ws_.cwd = ws_.main.exepath;
        auto local = ws_.locateForWrite(kLocalFile);
        if (!local) throw FtpLocalFileError("the start directory " + ws_.main.exepath + " cannot be reached");
        ftp.localFile = *local;
        ftp.download();
        ftp.logoff();

        close();
        p.setBusy(false);
    } catch (const FtpError&) {
        p.setBusy(false);
        p.message("Error loading Winsock or connecting to InterNIC. Please check your configuration.", "Attention!");
        close();
    } catch (const FtpLocalFileError& e) {
        p.setBusy(false);
        p.message("The root cache could not be saved as " + platform::joinPath(ws_.main.exepath, kLocalFile) +
                      ": " + e.what() + ".",
                  "Error!");
        close();
    }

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
    std::optional<std::string> bytes;
    if (auto file = ws_.locate(kLocalFile)) bytes = platform::readFile(*file);
    if (!bytes) {
        if (cacheChanged) cacheChanged();
        ws_.prompter.ask(DialogKind::Error, "Cannot open file " + platform::joinPath(ws_.main.exepath, kLocalFile),
                         {Button::OK});
        return;
    }
    ws_.main.richedit1 = platform::joinLinesCrLf(platform::splitLines(*bytes));
    if (cacheChanged) cacheChanged();

    const std::string& data = ws_.maindata.datapath;
    if (data.empty() || !ws_.directoryExists(data)) return;
    ws_.cwd = data;
    // A new file with the umask's mode, never written through a link.
    auto target = ws_.locateForWrite("cache.dns");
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
