/*
 * Checks the wizard's five pages one at a time, turns their entries into zone-file records and
 * saves the zone, or deletes it when the wizard is left early. FormShow fills TprimarywizFields
 * from the main settings; a page's forward handler validates its fields, stores names in absolute
 * form and only then moves the page on, and the last one calls GenerateZone. Later pages rely on
 * earlier ones, since servers and alias targets are compared with the host names stored by page 2.
 * FormShow leaves wiz.name alone, so the caller must supply it: the checks, the records and the
 * deletion use it.
 */
#include "zones/wizprimzone.h"

#include <algorithm>

#include "core/dialogs.h"
#include "core/names.h"
#include "core/text.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/wizhost.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

using std::string;
using std::string_view;

constexpr string_view kB5 = "     ";
constexpr string_view kAttention = "Attention!";

void attention(Workspace& ws, string_view text) { ws.prompter.message(text, kAttention); }
void information(Workspace& ws, const string& text) { ws.prompter.ask(DialogKind::Information, text, {Button::OK}); }

bool emptyOrBlank(const string& s) { return s.empty() || s == " "; }

// A start-of-authority timer as the zone file and the name server need it: a
// whole decimal number of seconds that fits a signed 32-bit value.
bool isTimerValue(string_view text) {
    // Ten digits at most keep v below 10,000,000,000, so the sum cannot overflow before the final
    // comparison. 2147483647 passes and 2147483648 does not; a sign, a blank or a decimal point is
    // refused, while 0 is allowed.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    return v <= 2147483647ULL;
}

// Row messages of the name-server and mail-server pages.
string serverRowMessage(int k) {
    if (k == 5) return "You have illegal characters in field five.";
    return "You have illegal characters in name field " + string(RowWord(k)) + ".";
}

// Accepts the rows of the name-server or mail-server page, in order: barred
// characters, the server-name check, the field made absolute, the host-record
// prompt. False at the first refusal.
bool acceptServerRows(Workspace& ws, TprimarywizFields& wiz, std::string& (TprimarywizFields::*field)(int),
                      string_view pickerTitle) {
    // The member-function pointer selects which five fields are checked, so both pages share one
    // loop. Accepted rows are stored as they go: a refusal at row 3 leaves rows 1 and 2 already
    // absolute, and the next attempt runs them through the checks again.
    for (int k = 1; k <= 5; ++k) {
        string& f = (wiz.*field)(k);
        if (f.empty()) continue;
        if (HasIllegalChars(f)) {
            attention(ws, serverRowMessage(k));
            return false;
        }
        const string absolute = CheckServerName(ws, f, wiz.name);
        if (absolute == "FALSE") return false;
        const string stripped = StripToNameChars(absolute);
        // What is written must be a name the name server reads.
        if (!IsZoneFileName(stripped, wiz.name)) {
            attention(ws, serverRowMessage(k));
            return false;
        }
        f = stripped;
        // The name must be stored before this prompt, because a pick from the list is written into
        // the same field; storing it afterwards would undo the pick.
        if (!HostRecordPrompt(ws, wiz, "name", k, f, pickerTitle)) return false;
    }
    return true;
}

// The first field that is not empty and equals a later one; 0 for none.
int firstRepeated(TprimarywizFields& wiz, std::string& (TprimarywizFields::*field)(int)) {
    // Rows start at 1, so a found row also counts as true in the callers' if. With ns1, empty,
    // ns2, empty, ns1 the result is 1, found at i = 1 and j = 5. Exact text is compared, so the
    // rows must be in one form first.
    for (int i = 1; i <= 4; ++i) {
        const string& a = (wiz.*field)(i);
        if (a.empty()) continue;
        for (int j = i + 1; j <= 5; ++j)
            if (a == (wiz.*field)(j)) return i;
    }
    return 0;
}

bool inCatalogue(const Workspace& ws, const string& zone) {
    return std::any_of(ws.maindata.primdns.begin(), ws.maindata.primdns.end(),
                       [&](const string& z) { return equalsIgnoreCase(z, zone); });
}

// The silent deletion of the zone made for the wizard: the Delete Primary
// command for that zone with `stealth` "ON", which applies to this one
// deletion only.
void deleteWizardZone(Workspace& ws, TprimarywizFields& wiz) {
    if (wiz.name.empty() || !inCatalogue(ws, wiz.name)) return;  // nothing of it is left
    ws.maindata.stealth = "ON";
    deleteprimClick(ws, wiz.name);
    ws.maindata.stealth = "OFF";
}

}  // namespace

// ---------------------------------------------------------------- fields

std::string& TprimarywizFields::hostName(int k) {
    // The six accessors turn a row number into a reference to the real field, so loops can read
    // and write rows. A k outside 1 to 5 raises no error but lands on the fifth field; callers
    // must keep to that range.
    switch (k) {
        case 1: return name1;
        case 2: return name2;
        case 3: return name3;
        case 4: return name4;
        default: return name5;
    }
}
std::string& TprimarywizFields::hostAddress(int k) {
    switch (k) {
        case 1: return ipone;
        case 2: return iptwo;
        case 3: return ipthree;
        case 4: return ipfour;
        default: return ipfive;
    }
}
std::string& TprimarywizFields::nameServer(int k) {
    switch (k) {
        case 1: return nameserver1;
        case 2: return nameserver2;
        case 3: return nameserver3;
        case 4: return nameserver4;
        default: return nameserver5;
    }
}
std::string& TprimarywizFields::aliasName(int k) {
    switch (k) {
        case 1: return alias1;
        case 2: return alias2;
        case 3: return alias3;
        case 4: return alias4;
        default: return alias5;
    }
}
std::string& TprimarywizFields::aliasTarget(int k) {
    switch (k) {
        case 1: return actual1;
        case 2: return actual2;
        case 3: return actual3;
        case 4: return actual4;
        default: return actual5;
    }
}
std::string& TprimarywizFields::mailServer(int k) {
    switch (k) {
        case 1: return mailserver1;
        case 2: return mailserver2;
        case 3: return mailserver3;
        case 4: return mailserver4;
        default: return mailserver5;
    }
}

std::string_view PageName(WizPage page) {
    switch (page) {
        case WizPage::ZoneInformation: return "Zone Information";
        case WizPage::HostAddresses: return "Host Addresses";
        case WizPage::NameServers: return "Name Servers";
        case WizPage::Aliases: return "Aliases";
        case WizPage::MailServers: return "Mail Servers";
    }
    return {};
}

std::string_view PageHeading(WizPage page) {
    return page == WizPage::ZoneInformation ? std::string_view("Start of Authority") : PageName(page);
}

// Zone example.com gives "hostmaster.example.com.": an SOA record writes a mailbox with a dot in
// place of the @, and the final dot makes the name absolute.
std::string PlaceholderMailbox(std::string_view zone) { return "hostmaster." + string(zone) + "."; }

// ---------------------------------------------------------------- show / hide

void FormShow(Workspace& ws, TprimarywizFields& wiz) {
    const TdnsmainFields& m = ws.main;
    // Until GenerateZone sets this to TRUE, FormClose treats the zone as unfinished and deletes
    // it.
    wiz.finished = "FALSE";
    wiz.page = WizPage::ZoneInformation;
    wiz.visible = true;
    ws.notifications<ZoneNotifications>().wizardShowing = true;

    // The serial has no fallback as the timers below do: with no default set it stays empty, and
    // BitBtn10Click will not go on until one is typed.
    wiz.serial = m.defaultserial;
    wiz.refresh = m.defaultrefresh.empty() ? "1080" : m.defaultrefresh;
    wiz.retry = m.defaultretry.empty() ? "3600" : m.defaultretry;
    wiz.expire = m.defaultexpire.empty() ? "604800" : m.defaultexpire;
    wiz.minimum = m.defaultminimum.empty() ? "86400" : m.defaultminimum;

    wiz.user = m.emailaddr;

    const string* ns[] = {&m.defaultns1, &m.defaultns2, &m.defaultns3, &m.defaultns4, &m.defaultns5};
    const string* mail[] = {&m.defaultmail1, &m.defaultmail2, &m.defaultmail3, &m.defaultmail4, &m.defaultmail5};
    const string* host[] = {&m.defaulthost1, &m.defaulthost2, &m.defaulthost3, &m.defaulthost4, &m.defaulthost5};
    const string* alias[] = {&m.defaultalias1, &m.defaultalias2, &m.defaultalias3, &m.defaultalias4, &m.defaultalias5};
    for (int k = 1; k <= 5; ++k) {
        wiz.nameServer(k) = *ns[k - 1];
        wiz.mailServer(k) = *mail[k - 1];
        wiz.hostName(k) = *host[k - 1];
        wiz.aliasName(k) = *alias[k - 1];
        // Addresses and alias targets have no defaults. A default host name or alias therefore
        // stands in a half-filled row, which its page refuses until the user completes or clears
        // it.
        wiz.hostAddress(k).clear();
        wiz.aliasTarget(k).clear();
    }
}

void FormHide(Workspace& ws, TprimarywizFields& wiz) {
    // With visible off, a later FormClose returns at once, so a zone just saved is not deleted
    // when its window closes. The name, user, serial, page and finished fields are left as they
    // are.
    wiz.visible = false;
    ws.notifications<ZoneNotifications>().wizardShowing = false;
    for (string* f : {&wiz.refresh, &wiz.retry, &wiz.expire, &wiz.minimum}) f->clear();
    for (int k = 1; k <= 5; ++k) {
        wiz.hostName(k).clear();
        wiz.hostAddress(k).clear();
        wiz.nameServer(k).clear();
        wiz.aliasName(k).clear();
        wiz.aliasTarget(k).clear();
        wiz.mailServer(k).clear();
    }
}

// ---------------------------------------------------------------- page 1

bool BitBtn10Click(Workspace& ws, TprimarywizFields& wiz) {
    const string* values[] = {&wiz.serial, &wiz.refresh, &wiz.retry, &wiz.expire, &wiz.minimum};
    // All five values are tested for presence before the form of any is tested, so a missing one
    // is reported first. A lone space counts as missing.
    for (const string* v : values) {
        if (emptyOrBlank(*v)) {
            attention(ws, "You must enter all values before proceeding.");
            return false;
        }
    }
    static constexpr string_view kInputErrors[] = {"Serial Input Error. Re-Enter.", "Refresh Input Error. Re-Enter.",
                                                   "Retry Input Error. Re-Enter.", "Expire Input Error. Re-Enter.",
                                                   "Time To Live Input Error. Re-Enter."};
    for (size_t i = 0; i < 5; ++i) {
        // The serial is replaced by the serial counter when the zone is saved;
        // the four timers go into the file as typed and must be numbers.
        if (HasIllegalChars(*values[i]) || (i > 0 && !isTimerValue(*values[i]))) {
            ws.prompter.message(kInputErrors[i], "Error.");
            return false;
        }
    }

    string mailbox = wiz.user.empty() ? PlaceholderMailbox(wiz.name) : wiz.user;
    std::replace(mailbox.begin(), mailbox.end(), '@', '.');
    if (!endsWith(mailbox, ".")) mailbox.push_back('.');
    if (HasIllegalChars(mailbox) || !IsZoneFileName(mailbox, wiz.name)) {
        ws.prompter.message("The administrator e-mail address \"" + wiz.user +
                                "\" has illegal characters for the zone's contact mailbox. Cancel the wizard, "
                                "correct the E-Mail address on the Setup page and create the zone again.",
                            "Error.");
        return false;
    }
    wiz.user = mailbox;
    wiz.page = WizPage::HostAddresses;
    return true;
}

// ---------------------------------------------------------------- page 2

bool BitBtn5Click(Workspace& ws, TprimarywizFields& wiz) {
    // Names without an address are looked for in all rows before addresses without a name. After
    // both passes a row is either full or entirely empty, so the skip in the third loop drops only
    // empty rows.
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.hostName(k).empty() && wiz.hostAddress(k).empty()) {
            ws.prompter.message("If you fill in a name field, you must fill in a corresponding IP field.", "Error!");
            return false;
        }
    }
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.hostAddress(k).empty() && wiz.hostName(k).empty()) {
            ws.prompter.message("If you fill in an IP field, you must fill in a corresponding name field.", "Error!");
            return false;
        }
    }

    for (int k = 1; k <= 5; ++k) {
        string& name = wiz.hostName(k);
        const string& address = wiz.hostAddress(k);
        if (name.empty() || address.empty()) continue;
        const string nth(RowOrdinal(k));
        const string nameMessage = k == 1 ? "You have illegal characters in the host name field."
                                          : "You have illegal characters in the " + nth + " host name field.";
        if (HasIllegalChars(name)) {
            attention(ws, nameMessage);
            return false;
        }
        if (HasIllegalChars(address)) {
            attention(ws, k == 1 ? "You have illegal characters in the IP field."
                                 : "You have illegal characters in the " + nth + " IP field.");
            return false;
        }
        // The shape test alone lets through texts such as "a.b.c.d", which
        // the name server refuses together with the whole zone.
        if (!IsDottedQuad(address) || !IsIpv4Address(address)) {
            attention(ws, "You have entered an invalid IP# in the " + nth + " IP# field. Re-Enter.");
            return false;
        }
        // Lower case comes first because firstRepeated compares exact text: WWW and www in two
        // rows must end as one name.
        const string absolute = CheckHostName(ws, toLowerAscii(name), wiz.name);
        if (absolute == "FALSE") return false;
        const string stripped = StripToNameChars(absolute);
        if (!IsZoneFileName(stripped, wiz.name)) {
            attention(ws, nameMessage);
            return false;
        }
        name = stripped;
    }

    if (const int i = firstRepeated(wiz, &TprimarywizFields::hostName)) {
        information(ws, "Host address " + wiz.hostName(i) + " has been entered more than once. Please Re-Enter.");
        return false;
    }
    wiz.page = WizPage::NameServers;
    return true;
}

// ---------------------------------------------------------------- page 3

bool BitBtn3Click(Workspace& ws, TprimarywizFields& wiz) {
    // The zone file's SOA line names the first name server, and a name server
    // does not load a zone without one: the wizard asks for at least one.
    bool any = false;
    for (int k = 1; k <= 5; ++k) any = any || !wiz.nameServer(k).empty();
    if (!any) {
        attention(ws, "You must enter at least one name server before proceeding.");
        return false;
    }
    if (!acceptServerRows(ws, wiz, &TprimarywizFields::nameServer, kNameServerSelection)) return false;
    // The repeat check must follow the acceptance of the rows: only then are the names in one
    // form, and a pick from the host list may have put the same host into two rows.
    if (const int i = firstRepeated(wiz, &TprimarywizFields::nameServer)) {
        information(ws, "Name Server " + wiz.nameServer(i) + " has been entered more than once. Please Re-Enter.");
        return false;
    }
    wiz.page = WizPage::Aliases;
    return true;
}

// ---------------------------------------------------------------- page 4

bool BitBtn7Click(Workspace& ws, TprimarywizFields& wiz) {
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.aliasName(k).empty() && wiz.aliasTarget(k).empty()) {
            ws.prompter.message("If you fill in an alias field, you must fill in a corresponding real field.",
                                "Error!");
            return false;
        }
    }
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.aliasTarget(k).empty() && wiz.aliasName(k).empty()) {
            ws.prompter.message("If you fill in a real field, you must fill in a corresponding alias field.", "Error!");
            return false;
        }
    }

    const string& zone = wiz.name;
    for (int k = 1; k <= 5; ++k) {
        string& alias = wiz.aliasName(k);
        string& target = wiz.aliasTarget(k);
        if (alias.empty() || target.empty()) continue;
        const string word(RowWord(k));
        const string aliasMessage = "You have illegal characters in alias name field " + word + ".";
        const string targetMessage = "You have illegal characters in alias name-to-point-to field " + word + ".";

        if (HasIllegalChars(alias)) {
            attention(ws, aliasMessage);
            return false;
        }
        // The alias goes through the server-name check and the target through the host-name check.
        // Both results are worked out before either field is overwritten, so a refusal up to that
        // point leaves the row as typed.
        const string absAlias = CheckServerName(ws, alias, zone);
        if (absAlias == "FALSE") return false;
        if (HasIllegalChars(target)) {
            attention(ws, targetMessage);
            return false;
        }
        const string absTarget = CheckHostName(ws, target, zone);
        if (absTarget == "FALSE") return false;

        const string newAlias = StripToNameChars(absAlias);
        const string newTarget = StripToNameChars(absTarget);
        if (!IsZoneFileName(newAlias, zone)) {
            attention(ws, aliasMessage);
            return false;
        }
        if (!IsZoneFileName(newTarget, zone)) {
            attention(ws, targetMessage);
            return false;
        }
        alias = newAlias;
        target = newTarget;

        // An alias shares its name with no other record, in any spelling the
        // name server reads as the same name, and no name server may be an
        // alias: the zone would not load.
        const string canonical = CanonicalOwner(alias, zone);
        const string n = std::to_string(k);
        bool host = false, server = false;
        for (int j = 1; j <= 5; ++j) {
            if (!wiz.hostName(j).empty() && CanonicalOwner(wiz.hostName(j), zone) == canonical) host = true;
            if (!wiz.nameServer(j).empty() && CanonicalOwner(wiz.nameServer(j), zone) == canonical) server = true;
        }
        if (host) {
            ws.prompter.message("Alias " + n + " is already referenced as a host address.", "Please re-enter.");
            return false;
        }
        // In a zone file @ stands for the zone's own name, which already owns the SOA and NS
        // records, so a CNAME there would clash with them.
        if (canonical == CanonicalOwner("@", zone)) {
            ws.prompter.message("Alias " + n + " is the name of the zone itself.", "Please re-enter.");
            return false;
        }
        if (server) {
            ws.prompter.message("Alias " + n + " is already referenced as a name server.", "Please re-enter.");
            return false;
        }

        // This comes last in the row, since Yes may replace target with a host name from page 2;
        // the pick does not touch the alias.
        if (!HostRecordPrompt(ws, wiz, "alias", k, target, kAliasHostSelection)) return false;
    }

    // Compared as the name server reads them: two spellings of one alias would
    // be two aliases of one name.
    for (int i = 1; i <= 4; ++i) {
        const string& a = wiz.aliasName(i);
        if (a.empty()) continue;
        for (int j = i + 1; j <= 5; ++j) {
            const string& b = wiz.aliasName(j);
            if (!b.empty() && CanonicalOwner(a, zone) == CanonicalOwner(b, zone)) {
                information(ws, "Alias " + a + " has been entered more than once. Please Re-Enter.");
                return false;
            }
        }
    }
    wiz.page = WizPage::MailServers;
    return true;
}

// ---------------------------------------------------------------- page 5

bool BitBtn9Click(Workspace& ws, TprimarywizFields& wiz) {
    // Unlike name servers, mail servers are optional: with five empty rows both checks pass and
    // the zone is generated without MX records.
    if (!acceptServerRows(ws, wiz, &TprimarywizFields::mailServer, kMailServerSelection)) return false;
    if (const int i = firstRepeated(wiz, &TprimarywizFields::mailServer)) {
        information(ws, "Mail Server " + wiz.mailServer(i) + " has been entered more than once. Please Re-Enter.");
        return false;
    }
    return GenerateZone(ws, wiz);
}

bool GenerateZone(Workspace& ws, TprimarywizFields& wiz) {
    // SaveZone receives only the workspace, so everything the wizard collected has to be in
    // createprimary before the save.
    auto& z = ws.createprimary;
    ws.prompter.setBusy(true);
    wiz.finished = "TRUE";
    ShowProgress(ws.prompter, 25);

    // Kept to put the loaded zone back when the save fails.
    const TcreateprimaryFields before = z;

    // The added dot makes the name absolute: example.com becomes "example.com.". Without it a name
    // server would append the origin to the name.
    const string owner = wiz.name + ".";
    // The assignments below need slots 0 to 7; a shorter list is lengthened, a longer one kept.
    // Slot 1 is not written here and keeps what it held, or stays empty when it was just added.
    if (z.sourceofauth.size() < 8) z.sourceofauth.resize(8);
    z.sourceofauth[0] = owner;
    z.sourceofauth[2] = wiz.user;
    z.sourceofauth[3] = wiz.serial;
    z.sourceofauth[4] = wiz.refresh;
    z.sourceofauth[5] = wiz.retry;
    z.sourceofauth[6] = wiz.expire;
    z.sourceofauth[7] = wiz.minimum;
    if (z.dnsname.empty()) z.dnsname = wiz.name;

    z.nameservers.clear();
    z.mailservers.clear();
    z.hostaddrs.clear();
    z.aliases.clear();
    // A filled row gives a line such as "example.com.     IN     NS     ns1.example.com. ", with
    // kB5 between the parts and a closing blank. Field order is kept, so the topmost filled row
    // becomes the first NS record.
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.nameServer(k).empty())
            z.nameservers.push_back(owner + string(kB5) + "IN" + string(kB5) + "NS" + string(kB5) + wiz.nameServer(k) +
                                    " ");
    }
    // Rows 1 and 3 filled with row 2 empty give MX 10 and MX 30. Mail is tried at the lowest
    // number first, so the top field is preferred.
    for (int k = 1; k <= 5; ++k) {
        // The priority follows the field, not the count of entries.
        if (!wiz.mailServer(k).empty())
            z.mailservers.push_back(owner + string(kB5) + "IN" + string(kB5) + "MX " + std::to_string(10 * k) +
                                    string(kB5) + wiz.mailServer(k) + " ");
    }
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.hostName(k).empty() && !wiz.hostAddress(k).empty())
            z.hostaddrs.push_back(wiz.hostName(k) + string(kB5) + "IN" + string(kB5) + "A" + string(kB5) +
                                  wiz.hostAddress(k) + " ");
    }
    // The alias owns the CNAME record, so it comes first and the real name last; swapped, the real
    // host would become the alias.
    for (int k = 1; k <= 5; ++k) {
        if (!wiz.aliasName(k).empty() && !wiz.aliasTarget(k).empty())
            z.aliases.push_back(wiz.aliasName(k) + string(kB5) + "IN" + string(kB5) + "CNAME" + string(kB5) +
                                wiz.aliasTarget(k) + " ");
    }
    // The display lists describe the records again only after the next refresh.
    for (auto* v : {&z.nameserversdisplay, &z.mailserversdisplay, &z.hostaddrsdisplay, &z.aliasesdisplay}) v->clear();

    ShowProgress(ws.prompter, 50);
    if (!SaveZone(ws)) {
        // The user has been told; the file on disk is the one the zone was
        // created with. The wizard stays on its last page, to finish again or
        // to be left (which deletes the zone).
        z = before;
        // FormClose deletes the zone only with this back at FALSE. The page fields are still
        // filled, since FormHide has not run.
        wiz.finished = "FALSE";
        if (ws.prompter.progressVisible()) HideProgress(ws.prompter);
        ws.prompter.setBusy(false);
        return false;
    }

    SaveBootFile(ws);
    LoadBootFile(ws, false);
    // Clearing the fields has to wait until the records are built from them. It comes before the
    // notification, so that listeners find the wizard no longer showing.
    FormHide(ws, wiz);
    ws.notifications<ServerNotifications>().primaryZonesChanged.notify();
    ws.prompter.setBusy(false);
    return true;
}

// ---------------------------------------------------------------- back

void BitBtn2Click(Workspace&, TprimarywizFields& wiz) { wiz.page = WizPage::ZoneInformation; }
// The handlers for going back between pages only change the page; nothing is checked or cleared.
// As they go one page at a time, a host changed on page 2 meets the checks of pages 3 and 4 again
// on the way forward.
void BitBtn4Click(Workspace&, TprimarywizFields& wiz) { wiz.page = WizPage::HostAddresses; }
void BitBtn6Click(Workspace&, TprimarywizFields& wiz) { wiz.page = WizPage::NameServers; }
void BitBtn8Click(Workspace&, TprimarywizFields& wiz) { wiz.page = WizPage::Aliases; }

// ---------------------------------------------------------------- leaving

void BitBtn1Click(Workspace& ws, TprimarywizFields& wiz) {
    // The deletion finds the zone by wiz.name. FormHide then turns visible off, so a FormClose
    // that follows as the window closes does not try to delete again.
    deleteWizardZone(ws, wiz);
    FormHide(ws, wiz);
}

void BitBtn11Click(Workspace& ws, TprimarywizFields& wiz, TcreatenewprimFields& create) {
    deleteWizardZone(ws, wiz);
    FormHide(ws, wiz);
    // The call for a new zone comes last, after the deletion has run and the wizard no longer
    // counts as showing.
    createprimwizClick(ws, create);
}

void FormClose(Workspace& ws, TprimarywizFields& wiz) {
    // A button that left the wizard has already hidden it, so the window's own closing must do
    // nothing more.
    if (!wiz.visible) return;
    if (wiz.finished != "TRUE") deleteWizardZone(ws, wiz);
    FormHide(ws, wiz);
}

// ---------------------------------------------------------------- by page

bool NextClick(Workspace& ws, TprimarywizFields& wiz) {
    switch (wiz.page) {
        case WizPage::ZoneInformation: return BitBtn10Click(ws, wiz);
        case WizPage::HostAddresses: return BitBtn5Click(ws, wiz);
        case WizPage::NameServers: return BitBtn3Click(ws, wiz);
        case WizPage::Aliases: return BitBtn7Click(ws, wiz);
        case WizPage::MailServers: return BitBtn9Click(ws, wiz);
    }
    return false;
}

void BackClick(Workspace& ws, TprimarywizFields& wiz, TcreatenewprimFields& create) {
    // On the first page Back leaves the wizard and has the zone deleted; from the second page on
    // it only turns the page.
    switch (wiz.page) {
        case WizPage::ZoneInformation: BitBtn11Click(ws, wiz, create); break;
        case WizPage::HostAddresses: BitBtn2Click(ws, wiz); break;
        case WizPage::NameServers: BitBtn4Click(ws, wiz); break;
        case WizPage::Aliases: BitBtn6Click(ws, wiz); break;
        case WizPage::MailServers: BitBtn8Click(ws, wiz); break;
    }
}

}  // namespace vardolin
