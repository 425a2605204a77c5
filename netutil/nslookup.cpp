/*
 * Drives one lookup from the click to the shown listing. nslookgoClick() checks the entries,
 * removes the old listing, writes the command file, launches the batch and arms the timer;
 * nslooktimerTimer() then handles each tick. The two share `nslookcount`, the ticks left, held as
 * text, and the timer fields that the window reads after notify(). No result comes back from the
 * batch directly: a non-empty output.txt is the only sign of success.
 */
#include "netutil/nslookup.h"

#include <system_error>

#include "netutil/convert.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBatchFile = "nsbatch.bat";
constexpr std::string_view kCommandFile = "command.txt";
constexpr std::string_view kOutputFile = "output.txt";

// The files live in the start directory, whatever the current directory has
// become since the click.
std::optional<fs::path> existing(const Workspace& ws, std::string_view name) {
    auto p = platform::locate(ws.drives, ws.main.exepath, name);
    // A folder of that name counts as no file.
    if (p && fs::is_regular_file(*p)) return p;
    return std::nullopt;
}

// False means the user has already been told why, so callers simply return.
bool writeInStart(Workspace& ws, std::string_view name, const std::vector<std::string>& lines) {
    auto p = platform::locateForWrite(ws.drives, ws.main.exepath, name);
    std::string reason = "the folder cannot be reached";
    if (p) {
        auto r = platform::writeFileAtomic(*p, platform::joinLinesCrLf(lines));
        if (r) return true;
        reason = r.error;
    }
    ws.prompter.message("The file " + std::string(name) + " could not be written in " + ws.main.exepath + " (" +
                            reason + "). The lookup was not started.",
                        "Error");
    return false;
}

// Only an empty text or a single blank counts as blank; two blanks pass.
bool isBlankEntry(const std::string& s) { return s.empty() || s == " "; }

}  // namespace

Tnslookpage::Tnslookpage() {
    // The lambda holds `this`, so the page must stay at its address; the class cannot be copied
    // for that reason.
    launch = [this](const fs::path& batch, const fs::path& folder) { return runner.start(batch, folder); };
}

std::string Tnslookpage::RecordType(std::string_view text) {
    const size_t blank = text.find(' ');
    return std::string(blank == std::string_view::npos ? text : text.substr(0, blank));
}

void Tnslookpage::nslookgoClick(Workspace& ws) {
    if (isBlankEntry(nslooknameserver) || isBlankEntry(nslookdomain)) {
        ws.prompter.message("You must enter a server and a domain to look up.", "Attention!");
        return;
    }

    ws.cwd = ws.main.exepath;
    // The batch file is written only when there is none, so one already in the folder is used as
    // it stands.
    if (!existing(ws, kBatchFile) && !writeInStart(ws, kBatchFile, nsbatch)) return;

    // A listing left from an earlier lookup would be shown as this one's.
    if (auto old = existing(ws, kOutputFile)) {
        std::error_code ec;
        fs::remove(*old, ec);
        if (ec) {
            ws.prompter.message("The old listing " + old->string() + " could not be deleted (" + ec.message() +
                                    "). The lookup was not started.",
                                "Error");
            return;
        }
    }

    // By now the old listing is deleted, even if the click ends here.
    if (nslookrecords == kPlaceholder) {
        ws.prompter.message("You must first select a record type.", "Attention!");
        return;
    }

    const std::string type = RecordType(nslookrecords);
    command.clear();
    // For port 5353 and "MX - Mail Exchange" the file reads "set port=5353", "server NAME", "ls -t
    // MX DOMAIN > output.txt", "exit".
    if (nslookport != 53) command.push_back("set port=" + std::to_string(nslookport));
    command.push_back("server " + nslooknameserver);
    command.push_back("ls -t " + type + " " + nslookdomain + " > output.txt");
    command.push_back("exit");
    // The new command file replaces the old one in a single step.
    if (!writeInStart(ws, kCommandFile, command)) return;

    // The batch's own folder is passed along because the names command.txt and output.txt are
    // relative to it.
    if (auto batch = existing(ws, kBatchFile); batch && launch) launch(*batch, batch->parent_path());

    // The first tick comes after two seconds, the later ones after one.
    nslooktimerInterval = 2000;
    // The time-out is parsed only after the launch, so a bad number has to stop a batch that may
    // already be running.
    const auto seconds = StrToInt(nstimeout);
    if (!seconds) {
        // The lookup is abandoned: nothing will wait for its listing.
        runner.stop();
        nslooktimerEnabled = false;
        notify();
        ws.prompter.ask(DialogKind::Error, NotAnIntegerMessage(nstimeout), {Button::OK});
        return;
    }
    nslookcount = std::to_string(*seconds);
    nslooktimerEnabled = true;
    notify();
}

void Tnslookpage::deleteCommandFile(Workspace& ws) {
    // A failed removal is ignored; the next click replaces the file anyway.
    if (auto p = existing(ws, kCommandFile)) {
        std::error_code ec;
        fs::remove(*p, ec);
    }
}

void Tnslookpage::nslooktimerTimer(Workspace& ws) {
    const auto n = StrToInt(nslookcount);
    // Each tick switches the timer off first, and only the path that goes on counting, at the end,
    // switches it on again.
    nslooktimerEnabled = false;
    if (!n) {
        runner.stop();
        nslookcaption = std::string(kCaption);
        notify();
        ws.prompter.ask(DialogKind::Error, NotAnIntegerMessage(nslookcount), {Button::OK});
        return;
    }
    nslookcaption = "Seconds before Timeout: " + std::to_string(*n);
    notify();

    std::optional<std::string> listing;
    if (auto out = existing(ws, kOutputFile)) {
        std::error_code ec;
        const auto size = fs::file_size(*out, ec);
        // An empty output.txt counts as no answer yet, so a lookup that found nothing keeps
        // counting until the time runs out.
        if (!ec && size > 0) listing = platform::readFile(*out);  // unreadable counts as empty
        if (listing && listing->empty()) listing.reset();
    }

    if (listing) {
        command.clear();
        auto lines = platform::splitLines(*listing);
        // front() needs at least one line. The first line, the "[server]" head, is then blanked.
        if (lines.empty()) lines.emplace_back();
        lines.front().clear();
        nslookmemo.assign(std::move(lines));
        nslookcaption = std::string(kCaption);
        deleteCommandFile(ws);
        notify();
        return;
    }

    // Tested after the listing, so one that arrives by the last tick is still shown. A time-out of
    // "2" gives ticks with 2, 1 and 0 left and gives up about four seconds after the click.
    if (*n <= 0) {
        // Given up: a transfer still running is ended, not left to go on.
        runner.stop();
        notify();
        ws.prompter.message("NS Lookup could not complete your request in the time allowed.", "Attention!");
        nslookcaption = std::string(kCaption);
        command.clear();
        deleteCommandFile(ws);
        notify();
        return;
    }

    nslookcaption = "Seconds before Timeout: " + std::to_string(*n - 1);
    nslookcount = std::to_string(*n - 1);
    nslooktimerInterval = 1000;
    nslooktimerEnabled = true;
    notify();
}

}  // namespace vardolin
