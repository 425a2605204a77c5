/*
 * Checks names typed into the record editors and returns text: the absolute name, or "FALSE" after
 * telling the user. CheckServerName and CheckHostName both qualify the name with the zone, then
 * gather two flags, `ok` and `tld`, from the name's form and the user's answers; both must hold in
 * the end. Their suppressible question shares one flag in the workspace, so silencing it in one
 * silences it in the other. CheckHostReference then looks for the host among the zone's address
 * records.
 */
#include "core/names.h"

#include "core/dialogs.h"
#include "core/text.h"

namespace vardolin {

namespace {

constexpr std::string_view kIncorrectAddress = "Server has an incorrect address. Re-Enter.";
constexpr std::string_view kAttention = "Attention!";

// Adds the dot only where it is missing, so a name that is already absolute stays the same.
std::string withFinalDot(std::string_view name) {
    std::string out(name);
    if (!endsWith(out, ".")) out.push_back('.');
    return out;
}

// The suppressible question: answered "OK" without asking once the user has
// ticked the box; "ALL" sets the flag for the rest of the run (and later runs).
std::string askSuppressible(Workspace& ws, const std::string& message) {
    std::string& nameall = ws.createprimary.nameall;
    // Gives "OK" and not "ALL", so the callers accept the name without setting the flag again.
    if (nameall == "YES") return "OK";
    return AskQuestion(ws.prompter, message, true);
}

std::string refuse(Workspace& ws) {
    ws.prompter.message(kIncorrectAddress, kAttention);
    return "FALSE";
}

}  // namespace

std::string CheckServerName(Workspace& ws, std::string_view name, std::string_view zone) {
    // "@" stands for the zone itself in a zone file and is passed on as it is, without a final
    // dot.
    if (name == "@") return "@";

    // Two readings of the name are kept: `absolute` is the typed text plus a dot, `candidate` the
    // name qualified with the zone. The steps below decide which one is returned.
    const std::string absolute = withFinalDot(name);
    std::string candidate = QualifyName(name, zone);
    bool tld = EndsWithTld(name, ws.tldform.toplist);
    bool ok = contains(name, zone);
    bool answered = false;

    if (HasThreeDots(candidate) && !tld) {
        const std::string answer = askSuppressible(
            ws, "You entered \"" + std::string(name) + "\" in the first name field. This will reference " + candidate +
                    " Click \"OK\" to accept this, or \"Cancel\" to modify your entry.");
        if (answer == "OK" || answer == "ALL") {
            // Accepting sets `tld` as well, which would make the next block swap in `absolute`;
            // `answered` prevents that, so the user gets the name shown in the question.
            ok = tld = answered = true;
            if (answer == "ALL") ws.createprimary.nameall = "YES";
        }
    }

    // A name ending in a known top-level domain is taken as already absolute.
    if (tld && !answered) {
        candidate = absolute;
        ok = true;
    }
    if (contains(zone, name)) ok = true;
    if (!endsWith(candidate, ".")) candidate.push_back('.');

    // After a Cancel above, `tld` is still false, so the name is refused here.
    if (ok && tld) return candidate;
    return refuse(ws);
}

// Unlike CheckServerName, this returns the qualified candidate in each accepted case, and a known
// top-level domain does not spare the user a question.
std::string CheckHostName(Workspace& ws, std::string_view name, std::string_view zone) {
    if (name == "@") return "@";

    std::string candidate = QualifyName(name, zone);
    bool tld = EndsWithTld(name, ws.tldform.toplist);
    bool zoneIn = contains(name, zone);
    bool ok = zoneIn;
    bool cancelled = false;

    if (HasThreeDots(candidate)) {
        if (!zoneIn && tld) {
            // Ends in a top-level domain but lies outside the zone: offer to move it in.
            const std::string answer = AskQuestion(
                ws.prompter,
                "The name you have entered in the name field appears to be invalid because it does not "
                "include the domain name you are working with, and we have detected a period in the name. "
                "Click \"OK\" if you would like " +
                    std::string(name) + " to be changed to " + candidate + " or cancel to re-enter the information.",
                false);
            if (answer == "OK") {
                // Setting all three flags also skips the second question, since the user has just
                // agreed to this same candidate.
                ok = tld = zoneIn = true;
            } else {
                cancelled = true;
            }
        }
        // Reached when the name lacks the zone, a known top-level domain or both, and the user has
        // not just cancelled.
        if (!cancelled && !(zoneIn && tld)) {
            const std::string answer = askSuppressible(
                ws, "You entered \"" + std::string(name) + "\" in the name field. This will reference " + candidate +
                        " Click \"OK\" to accept this, or \"Cancel\" to modify your entry.");
            if (answer == "OK" || answer == "ALL") {
                ok = tld = true;
                if (answer == "ALL") ws.createprimary.nameall = "YES";
            }
        }
    }

    if (contains(zone, name)) ok = true;
    if (!endsWith(candidate, ".")) candidate.push_back('.');

    // Names that raised no question are judged by the flags alone.
    if (ok && tld) return candidate;
    return refuse(ws);
}

std::string CheckHostReference(Workspace& ws, std::string_view name, std::string_view kind,
                               const std::function<void(std::string_view caption)>& showHostPicker) {
    // Only names within the current zone are expected to have an address record here; others pass
    // without a question.
    const bool inZone = contains(name, ws.createprimary.dnsname);

    bool found = false;
    for (std::string_view line : ws.createprimary.hostaddrs) {
        std::string_view owner = line;
        if (const size_t blank = owner.find(' '); blank != std::string_view::npos) owner = owner.substr(0, blank);
        if (owner == name) {
            found = true;
            break;
        }
    }
    if (found || !inZone) return "TRUE";

    Button pressed;
    // "Yes" is offered only when there are hosts to pick from.
    if (!ws.createprimary.hostaddrs.empty()) {
        pressed = ws.prompter.ask(
            DialogKind::Information,
            "You have not defined a host address record for this name. Press \"YES\" to select from the "
            "list of already defined host addresses, \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.",
            {Button::Yes, Button::OK, Button::Cancel});
    } else {
        pressed =
            ws.prompter.ask(DialogKind::Information,
                            "You have not defined a host address record for this name. You have not created any host "
                            "addresses to choose from. Click \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.",
                            {Button::OK, Button::Cancel});
    }

    if (pressed == Button::Yes) {
        // The answer is "TRUE" even though the picker may have changed the editor's name field, so
        // the caller must read that field again. Any kind other than "NS" gets the mail server
        // caption.
        if (showHostPicker)
            showHostPicker(kind == "NS" ? "Select host for name server..." : "Select host for mail server...");
        return "TRUE";
    }
    if (pressed == Button::Cancel) return "FALSE";
    return "TRUE";
}

}  // namespace vardolin
