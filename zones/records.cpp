/*
 * Edits the name-server, mail-server, host and alias records of the loaded zone, which live in
 * ws.createprimary as a record list and a parallel display list per kind. An index field in the
 * same structure says which record is open, with "-1" for a new one, and must be set before an
 * editor is shown, saved or deleted from. Saving tests and completes the typed fields, builds the
 * record line and display item, and hands them to storeAndSave; deletion goes through
 * removeAndSave. Both change the lists first, then save the zone, and put the lists back when that
 * fails. Listeners are notified only after a successful save, and the editor is hidden last.
 */
#include "zones/records.h"

#include <charconv>
#include <optional>

#include "core/names.h"
#include "core/text.h"
#include "zones/notifications.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

constexpr std::string_view kB5 = "     ";  // five blanks between the fields of a record line
constexpr std::string_view kAttention = "Attention!";
constexpr std::string_view kReEnter = "Re-Enter.";

void attention(Workspace& ws, std::string_view text) { ws.prompter.message(text, kAttention); }
void reEnter(Workspace& ws, std::string_view text) { ws.prompter.message(text, kReEnter); }

// The position an index field names in a list of `size` records; nullopt for
// "-1" (a new record) and for anything that names no record.
std::optional<size_t> positionOf(const std::string& index, size_t size) {
    // The whole text must be one number: "2" in a list of 3 gives position 2, while "3", "2x",
    // "+1" and the empty text give nullopt. "-1" parses, but is caught by the test for negatives,
    // which must come before the cast to size_t.
    long n = -1;
    const char* b = index.data();
    const char* e = b + index.size();
    auto [p, ec] = std::from_chars(b, e, n);
    if (ec != std::errc() || p != e || n < 0 || static_cast<size_t>(n) >= size) return std::nullopt;
    return static_cast<size_t>(n);
}

// The owner field of a record line or display item: the text before its first blank.
std::string ownerOf(std::string_view line) { return std::string(line.substr(0, line.find(' '))); }

// Text after the first field's blanks (the rest of a display item).
std::string restOf(std::string_view item) {
    const size_t blank = item.find(' ');
    if (blank == std::string_view::npos) return {};
    const size_t start = item.find_first_not_of(' ', blank);
    if (start == std::string_view::npos) return {};
    return std::string(item.substr(start));
}

// Takes off one final dot, so that "example.com" and "example.com." give the same origin when
// names are completed or measured.
std::string zoneWithoutDot(std::string_view zone) {
    if (endsWith(zone, ".")) zone.remove_suffix(1);
    return std::string(zone);
}

// True when some record owner of `lines`, at a position other than `skip`,
// is the same name as `name` for the name server.
bool ownerTaken(const TextList& lines, const std::string& canonical, std::string_view zone,
                std::optional<size_t> skip = std::nullopt) {
    // The caller must have built `canonical` with CanonicalOwner and the same zone, since only the
    // owners in the list are converted here. `skip` keeps a record being edited from colliding
    // with itself.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (skip && *skip == i) continue;
        if (CanonicalOwner(ownerOf(lines[i]), zone) == canonical) return true;
    }
    return false;
}

// The name a field will write (after StripToNameChars) must be one the name
// server reads; otherwise the field's own refusal is shown.
bool nameReadable(Workspace& ws, const std::string& field, std::string_view refusal) {
    // The stripped text is tested because that is what the save writes; the field itself is left
    // as typed, so the user can correct it.
    if (IsZoneFileName(StripToNameChars(field), ws.createprimary.dnsname)) return true;
    attention(ws, refusal);
    return false;
}

// The same for a host name (the owner of an address record, the target of a
// name-server or mail-server record), which a name server's name checks also
// hold to the host-name rules.
bool hostNameReadable(Workspace& ws, const std::string& field, std::string_view refusal) {
    // nameReadable has already shown the refusal when it fails, so returning at once keeps the
    // user from seeing the message twice.
    if (!nameReadable(ws, field, refusal)) return false;
    if (IsHostNameText(StripToNameChars(field))) return true;
    attention(ws, refusal);
    return false;
}

// A preference of an MX record: a whole number from 0 to 65535.
bool IsMxPreference(std::string_view text) {
    // Five digits at most keep the value at or below 99999, so the sum cannot overflow. "65535"
    // passes, "65536" is stopped by the last comparison, and leading zeros as in "00010" are
    // accepted.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= 65535;
}

// Stores the staged record at the index (or appends it), saves the zone and
// updates the tree. On a failed save the lists are put back as they were.
bool storeAndSave(Workspace& ws, TextList& lines, ShownList& display, const std::string& index, std::string_view line,
                  std::string_view item, const std::string& caption) {
    // An index that names no record leads to an append, whether it is "-1" or lies past the end of
    // the list.
    const std::optional<size_t> pos = positionOf(index, lines.size());
    // SaveZone is given only the workspace, so the new record has to be in the zone's lists before
    // the call. These copies are what a failed save is undone from.
    const TextList oldLines = lines;
    const ShownList oldDisplay = display;
    // Both lists must have the same length before the change, or one position would name different
    // records. With 3 lines and 2 items, an appended item would otherwise land at 2 while its line
    // lands at 3.
    display.resize(lines.size());
    if (pos) {
        lines.set(*pos, line);
        display.set(*pos, item);
    } else {
        lines.push_back(line);
        display.push_back(item);
    }
    if (!SaveZone(ws)) {
        lines = oldLines;
        display = oldDisplay;
        return false;
    }
    // The notice tells the tree which case happened: a changed record is announced under its
    // caption even when the caption is the same as before, and an appended one as added.
    if (pos) {
        ws.notifications<ZoneNotifications>().clickedRecordRenamed.notify(caption);
    } else {
        ws.notifications<ZoneNotifications>().recordAdded.notify(caption);
    }
    return true;
}

// Removes the record at the index and saves the zone; on a failed save the
// lists are put back. The caller updates the tree.
bool removeAndSave(Workspace& ws, TextList& lines, ShownList& display, size_t pos) {
    const TextList oldLines = lines;
    const ShownList oldDisplay = display;
    // `pos` must name an existing record, as erasing at the end of the list is undefined; callers
    // get it from positionOf. The display list may be shorter, so it is tested separately.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pos));
    if (pos < display.size()) display.erase(pos);
    if (!SaveZone(ws)) {
        lines = oldLines;
        display = oldDisplay;
        return false;
    }
    return true;
}

// Index field, record list and display list of one editor kind, so that the
// entry points and the common frames can be written once.
struct Kind {
    // The members are references into ws.createprimary, so writing through a Kind changes the
    // loaded zone itself, and a Kind must not outlive its workspace.
    std::string& index;
    TextList& lines;
    ShownList& display;
};

// The form is passed only for its type, which picks the overload and with it the lists. A new
// editor kind needs its own kindOf, clearFields and fillFields for the templates below to compile.
Kind kindOf(Workspace& ws, const TprimnameaddFields&) {
    auto& cp = ws.createprimary;
    return {cp.nameserverindex, cp.nameservers, cp.nameserversdisplay};
}
Kind kindOf(Workspace& ws, const TprimmailaddFields&) {
    auto& cp = ws.createprimary;
    return {cp.mailserverindex, cp.mailservers, cp.mailserversdisplay};
}
Kind kindOf(Workspace& ws, const TprimhostaddFields&) {
    auto& cp = ws.createprimary;
    return {cp.hostaddrindex, cp.hostaddrs, cp.hostaddrsdisplay};
}
Kind kindOf(Workspace& ws, const TprimaliasaddformFields&) {
    auto& cp = ws.createprimary;
    return {cp.aliasesindex, cp.aliases, cp.aliasesdisplay};
}

void clearFields(TprimnameaddFields& f) { f.second.clear(); }
void clearFields(TprimmailaddFields& f) {
    f.second.clear();
    f.value.clear();
}
void clearFields(TprimhostaddFields& f) {
    f.first.clear();
    f.second.clear();
}
void clearFields(TprimaliasaddformFields& f) {
    f.first.clear();
    f.second.clear();
}

// A name server's display item is the bare name, so the whole item goes into the field without
// being split.
void fillFields(TprimnameaddFields& f, const std::string& item) { f.second = trimRightBlanks(item); }
// A mail server's display item holds the name first and the preference after the blanks, the
// reverse of their order in the record line.
void fillFields(TprimmailaddFields& f, const std::string& item) {
    f.second = trimRightBlanks(ownerOf(item));
    f.value = trimRightBlanks(restOf(item));
}
void fillFields(TprimhostaddFields& f, const std::string& item) {
    f.first = trimRightBlanks(ownerOf(item));
    f.second = trimRightBlanks(restOf(item));
}
void fillFields(TprimaliasaddformFields& f, const std::string& item) {
    f.first = trimRightBlanks(ownerOf(item));
    f.second = trimRightBlanks(restOf(item));
}

// Common frame of the four FormShow handlers. It relies on the index field being set already: "-1"
// empties the fields and leaves Delete disabled, while any other value keeps the fields as
// openRecord filled them and enables Delete.
template <class Form>
void showEditor(Workspace& ws, Form& form) {
    Kind k = kindOf(ws, form);
    form.visible = true;
    form.delprimnsEnabled = false;
    if (k.index == "-1") {
        clearFields(form);
        form.stagedLine.clear();
        form.stagedDisplay.clear();
    } else {
        form.delprimnsEnabled = true;
    }
}

// Common frame of the Open... entry points. It makes record n the current one and then either
// shows the editor or deletes the record at once; with `del` the result says whether the deletion
// succeeded, otherwise whether n named a record.
template <class Form>
bool openRecord(Workspace& ws, Form& form, int n, bool del) {
    Kind k = kindOf(ws, form);
    // Both lists are read at n below, so n must lie inside the shorter of the two.
    if (n < 0 || static_cast<size_t>(n) >= k.lines.size() || static_cast<size_t>(n) >= k.display.size()) return false;
    // The index is written before anything else because both the delete handler and FormShow find
    // the record through it, not through n.
    k.index = std::to_string(n);
    form.stagedLine = k.lines[static_cast<size_t>(n)];
    form.stagedDisplay = k.display[static_cast<size_t>(n)];
    fillFields(form, form.stagedDisplay);
    // The editor is not shown on this path, so form.visible keeps its earlier value; the host
    // delete reads it to decide whether to announce the removal.
    if (del) return delprimnsClick(ws, form);
    FormShow(ws, form);
    return true;
}

// Delete, common frame (name servers, mail servers, aliases).
template <class Form>
bool deleteRecord(Workspace& ws, Form& form) {
    Kind k = kindOf(ws, form);
    // A new record has the index "-1" and no position, so there is nothing to delete and the
    // editor stays as it is.
    const std::optional<size_t> pos = positionOf(k.index, k.lines.size());
    if (!pos) return false;
    // After a failed save the lists are back as they were, and the editor stays open with no
    // notice sent.
    if (!removeAndSave(ws, k.lines, k.display, *pos)) return false;
    ws.notifications<ZoneNotifications>().clickedRecordRemoved.notify();
    FormHide(ws, form);
    return true;
}

}  // namespace

// --- helpers ---

bool ZoneOwnerIsAt(const Workspace& ws) {
    // Only an SOA owner written exactly as "@" counts. The save handlers use the answer to leave
    // out name completion, reference checks and some duplicate checks for such a zone.
    const auto& soa = ws.createprimary.sourceofauth;
    return !soa.empty() && soa[0] == "@";
}

// The owner written on NS and MX lines, in the same style as the zone's SOA. The final dot makes
// the name absolute: without it a name server would append the origin, and "example.com" would be
// read as "example.com.example.com.".
std::string RecordOwner(const Workspace& ws) {
    if (ZoneOwnerIsAt(ws)) return "@";
    std::string owner = ws.maindata.primdnsname;
    if (!endsWith(owner, ".")) owner.push_back('.');
    return owner;
}

bool IsIpv4Address(std::string_view text) {
    // One final dot is tolerated here, so "10.0.0.1." passes; saveitClick for hosts takes it off
    // before the address is written.
    if (endsWith(text, ".")) text.remove_suffix(1);
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part catches the empty text and "10..0.1"; the limit of three digits keeps the
        // value at 999 or less, so the int cannot overflow.
        if (part.empty() || part.size() > 3) return false;
        // "0" is a valid part but "01" is not, since some readers take a leading zero as octal.
        if (part.size() > 1 && part[0] == '0') return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Each part has passed by now, so only the count is left: "10.0.1" has three parts and is
    // refused.
    return parts == 4;
}

bool IsHostNameText(std::string_view name) {
    if (name == "@") return true;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t dot = name.find('.', start);
        const std::string_view label =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!label.empty() && (label.front() == '-' || label.back() == '-')) return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

bool IsZoneFileName(std::string_view name, std::string_view zone) {
    if (name == "@") return true;
    const bool absolute = endsWith(name, ".");
    // The final dot only marks the name as absolute and is no label of its own. A name that was
    // just "." is empty after this and is refused.
    if (absolute) name.remove_suffix(1);
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        const size_t len = (dot == std::string_view::npos ? name.size() : dot) - start;
        // A length of 0 means two dots in a row, or a dot at the start or end; 63 is the longest
        // label DNS allows.
        if (len == 0 || len > 63) return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Octets on the wire: each label with its length byte, plus the root.
    size_t full = name.size();
    const std::string origin = zoneWithoutDot(zone);
    if (!absolute && !origin.empty()) full += 1 + origin.size();
    // The inner dots stand for all length bytes but the first, so that one and the root byte add
    // 2. For "www" in "example.com" the text is 3 + 1 + 11 = 15 and the wire form 17 octets.
    return full + 2 <= 255;
}

std::string CanonicalOwner(std::string_view name, std::string_view zone) {
    const std::string origin = zoneWithoutDot(zone);
    std::string full;
    if (name == "@") full = origin + ".";
    else if (endsWith(name, ".")) full = std::string(name);
    else if (origin.empty()) full = std::string(name) + ".";
    else full = std::string(name) + "." + origin + ".";
    return toLowerAscii(full);
}

// --- window events ---

void FormShow(Workspace& ws, TprimnameaddFields& form) { showEditor(ws, form); }
void FormShow(Workspace& ws, TprimmailaddFields& form) { showEditor(ws, form); }
void FormShow(Workspace& ws, TprimhostaddFields& form) { showEditor(ws, form); }
void FormShow(Workspace& ws, TprimaliasaddformFields& form) { showEditor(ws, form); }

// Serves all four editors through their common base. The typed fields and the index are not
// touched; the fields are emptied when the editor is next shown for a new record.
void FormHide(Workspace&, RecordEditor& form) {
    form.visible = false;
    form.stagedLine.clear();
    form.stagedDisplay.clear();
}

// Cancelling needs no undo, because the zone's lists are changed only in storeAndSave and
// removeAndSave.
void cancelbtnClick(Workspace& ws, RecordEditor& form) { FormHide(ws, form); }

// --- entry points ---

bool OpenNameServer(Workspace& ws, TprimnameaddFields& form, int n, bool del) { return openRecord(ws, form, n, del); }
bool OpenMailServer(Workspace& ws, TprimmailaddFields& form, int n, bool del) { return openRecord(ws, form, n, del); }
// Deleting a record moves the later ones down by one, which is why a caller that empties the list,
// like DeletePrimaryZone, passes 0 each time.
bool OpenHost(Workspace& ws, TprimhostaddFields& form, int n, bool del) { return openRecord(ws, form, n, del); }
bool OpenAlias(Workspace& ws, TprimaliasaddformFields& form, int n, bool del) { return openRecord(ws, form, n, del); }

// --- name servers ---

bool saveitClick(Workspace& ws, TprimnameaddFields& form) {
    auto& cp = ws.createprimary;
    const bool at = ZoneOwnerIsAt(ws);

    if (form.second.empty()) {
        attention(ws, "You must enter something in the name field before saving. Re-Enter");
        return false;
    }
    if (HasIllegalChars(form.second)) {
        attention(ws, "You have illegal characters in field one.");
        return false;
    }
    if (!at) {
        // CheckServerName signals a refusal with the text "FALSE", not with an empty one; any
        // other result replaces the field and is what the following checks work on.
        const std::string absolute = CheckServerName(ws, form.second, cp.dnsname);
        if (absolute == "FALSE") return false;
        form.second = absolute;
    }
    // What is written must be a name the name server can read.
    if (!hostNameReadable(ws, form.second, "You have illegal characters in field one.")) return false;
    if (!at) {
        // The callback holds form.second by reference, so a host picked while the check runs
        // replaces the field directly. The returned text is only compared with "FALSE".
        const std::string ref = CheckHostReference(
            ws, form.second, "NS", [&](std::string_view caption) { ShowSelectNs(ws, caption, form.second); });
        if (ref == "FALSE") return false;

        // A record being edited must not count as its own duplicate. For a new record this is
        // nullopt and every item is compared.
        const std::optional<size_t> self = positionOf(cp.nameserverindex, cp.nameservers.size());
        for (size_t i = 0; i < cp.nameserversdisplay.size(); ++i) {
            if (self && *self == i) continue;
            if (cp.nameserversdisplay[i] == form.second) {
                reEnter(ws, "You already have entered this name server.");
                return false;
            }
        }
    }

    // A picked host is not tested again, but it too must be readable.
    if (!hostNameReadable(ws, form.second, "You have illegal characters in field one.")) return false;
    // This is the same stripping hostNameReadable applied, so the text written is exactly the text
    // that was tested.
    const std::string name = StripToNameChars(form.second);
    form.second = name;

    // Gives, for example, "example.com.     IN     NS     ns1.example.com.", where the owner is
    // the zone and the name server is the data. The display item and the tree caption are the bare
    // name.
    std::string line = RecordOwner(ws) + std::string(kB5) + "IN" + std::string(kB5) + "NS" + std::string(kB5) + name;
    if (!storeAndSave(ws, cp.nameservers, cp.nameserversdisplay, cp.nameserverindex, std::move(line), name, name))
        return false;
    FormHide(ws, form);
    return true;
}

bool delprimnsClick(Workspace& ws, TprimnameaddFields& form) { return deleteRecord(ws, form); }

// --- mail servers ---

bool saveitClick(Workspace& ws, TprimmailaddFields& form) {
    auto& cp = ws.createprimary;
    const bool at = ZoneOwnerIsAt(ws);

    if (form.second.empty()) {
        attention(ws, "You must enter something in the name field before saving. Re-Enter");
        return false;
    }
    if (form.value.empty()) {
        attention(ws, "You must enter a priority before saving. Re-Enter");
        return false;
    }
    if (HasIllegalChars(form.second)) {
        attention(ws, "You have illegal characters in the name field.");
        return false;
    }
    const std::optional<size_t> self = positionOf(cp.mailserverindex, cp.mailservers.size());
    // Two servers may share a preference only in a zone whose SOA owner is "@"; elsewhere the
    // second one is refused.
    if (!at) {
        for (size_t i = 0; i < cp.mailserversdisplay.size(); ++i) {
            if (self && *self == i) continue;
            if (restOf(cp.mailserversdisplay[i]) == form.value) {
                attention(ws, "You have entered the same mail server priority for 2 servers. Please Re-Enter.");
                return false;
            }
        }
    }
    // A preference the name server cannot read (not a number from 0 to 65535)
    // would stop the whole zone from loading, so it is refused in any zone.
    if ((!at && HasIllegalChars(form.value)) || !IsMxPreference(form.value)) {
        attention(ws, "You have illegal characters in value field (MX).");
        return false;
    }
    if (!at) {
        const std::string absolute = CheckServerName(ws, form.second, cp.dnsname);
        if (absolute == "FALSE") return false;
        form.second = absolute;
    }
    if (!hostNameReadable(ws, form.second, "You have illegal characters in the name field.")) return false;
    if (!at) {
        const std::string ref = CheckHostReference(
            ws, form.second, "MX", [&](std::string_view caption) { ShowSelectNs(ws, caption, form.second); });
        if (ref == "FALSE") return false;

        for (size_t i = 0; i < cp.mailserversdisplay.size(); ++i) {
            if (self && *self == i) continue;
            if (ownerOf(cp.mailserversdisplay[i]) == form.second) {
                reEnter(ws, "You already have entered this mail server.");
                return false;
            }
        }
    }

    if (!hostNameReadable(ws, form.second, "You have illegal characters in the name field.")) return false;
    const std::string name = StripToNameChars(form.second);
    form.second = name;

    // The line puts the preference before the name, as MX data requires, while the item puts the
    // name first: "mail.example.com.     10". ownerOf and restOf depend on that order when the
    // item is compared or loaded back into the fields.
    std::string line = RecordOwner(ws) + std::string(kB5) + "IN" + std::string(kB5) + "MX" + std::string(kB5) +
                       form.value + std::string(kB5) + name + " ";
    std::string item = name + std::string(kB5) + form.value;
    if (!storeAndSave(ws, cp.mailservers, cp.mailserversdisplay, cp.mailserverindex, std::move(line), std::move(item),
                      name))
        return false;
    FormHide(ws, form);
    return true;
}

bool delprimnsClick(Workspace& ws, TprimmailaddFields& form) { return deleteRecord(ws, form); }

// --- host addresses ---

bool saveitClick(Workspace& ws, TprimhostaddFields& form) {
    auto& cp = ws.createprimary;
    const bool at = ZoneOwnerIsAt(ws);

    if (form.second.empty()) {
        attention(ws, "You must enter something in the IP field before saving. Re-Enter");
        return false;
    }
    if (form.first.empty()) {
        attention(ws, "You must enter something in the host name field before saving. Re-Enter");
        return false;
    }
    if (HasIllegalChars(form.first)) {
        attention(ws, "You have illegal characters in the host name field.");
        return false;
    }
    if (HasIllegalChars(form.second)) {
        attention(ws, "You have illegal characters in the IP field.");
        return false;
    }
    // The loose shape test lets through texts such as "a.b.c.d" that the name
    // server refuses (and with them the whole zone); the address must be a
    // whole dotted-quad address, in any zone.
    if ((!at && !IsDottedQuad(form.second)) || !IsIpv4Address(form.second)) {
        attention(ws, "You have entered an invalid IP# in the first IP# field. Re-Enter.");
        return false;
    }
    if (!at) {
        // The name is lowercased before it is completed, so the host names stored this way can be
        // compared as plain text further down.
        const std::string absolute = CheckHostName(ws, toLowerAscii(form.first), cp.dnsname);
        if (absolute == "FALSE") return false;
        form.first = absolute;
    }
    if (!hostNameReadable(ws, form.first, "You have illegal characters in the host name field.")) return false;
    // An alias of the same name (in any spelling the name server reads as the
    // same) and an address cannot both exist: the zone would not load.
    const std::string canonical = CanonicalOwner(StripToNameChars(form.first), cp.dnsname);
    if (ownerTaken(cp.aliases, canonical, cp.dnsname)) {
        reEnter(ws, "You already have used the host name as an alias.");
        return false;
    }
    // Outside "@" zones a host name holds one address. In an "@" zone this test is left out, so
    // one name may appear with several addresses.
    if (!at) {
        const std::optional<size_t> self = positionOf(cp.hostaddrindex, cp.hostaddrs.size());
        for (size_t i = 0; i < cp.hostaddrs.size(); ++i) {
            if (self && *self == i) continue;
            if (ownerOf(cp.hostaddrs[i]) == form.first) {
                reEnter(ws, "You already have entered this host address.");
                return false;
            }
        }
    }

    std::string address = StripToNameChars(form.second);
    // IsIpv4Address let a final dot through; it has to go here so that the record holds just the
    // four numbers.
    if (endsWith(address, ".")) address.pop_back();
    const std::string name = StripToNameChars(form.first);
    form.second = address;
    form.first = name;

    std::string line = name + std::string(kB5) + "IN" + std::string(kB5) + "A" + std::string(kB5) + address + " ";
    std::string item = name + std::string(kB5) + address;
    if (!storeAndSave(ws, cp.hostaddrs, cp.hostaddrsdisplay, cp.hostaddrindex, std::move(line), std::move(item), name))
        return false;
    FormHide(ws, form);
    return true;
}

bool delprimnsClick(Workspace& ws, TprimhostaddFields& form) {
    auto& cp = ws.createprimary;
    // Hosts do not use deleteRecord because their name must also leave the reverse exclusion list,
    // and because the removal is not announced in every case.
    const std::optional<size_t> pos = positionOf(cp.hostaddrindex, cp.hostaddrs.size());
    if (!pos) return false;

    // The host's name as the record holds it.
    const std::string host = ownerOf(cp.hostaddrs[*pos]);
    auto& ignore = ws.maindata.reverseignore;
    // removeAndSave restores only the two record lists, so the exclusion list needs its own copy
    // for a failed save.
    const std::vector<std::string> oldIgnore = ignore;
    std::erase(ignore, host);

    ws.cwd = ws.maindata.datapath;
    // Must be worked out before delebox is cleared on the next line and before FormHide resets
    // visible. A delete from an editor that is not shown, without delebox set to "YES", sends no
    // notice.
    const bool removeNode = form.visible || form.delebox == "YES";
    form.delebox.clear();
    if (!removeAndSave(ws, cp.hostaddrs, cp.hostaddrsdisplay, *pos)) {
        ignore = oldIgnore;
        return false;
    }
    if (removeNode) ws.notifications<ZoneNotifications>().clickedRecordRemoved.notify();
    FormHide(ws, form);
    return true;
}

// --- aliases ---

bool saveitClick(Workspace& ws, TprimaliasaddformFields& form) {
    auto& cp = ws.createprimary;
    const bool at = ZoneOwnerIsAt(ws);

    if (form.first.empty()) {
        attention(ws, "You must enter something in the alias field before saving. Re-Enter");
        return false;
    }
    if (form.second.empty()) {
        attention(ws, "You must enter something in the name field before saving. Re-Enter");
        return false;
    }
    if (HasIllegalChars(form.first)) {
        attention(ws, "You have illegal characters in the alias field.");
        return false;
    }
    if (HasIllegalChars(form.second)) {
        attention(ws, "You have illegal characters in the name to point to field.");
        return false;
    }
    if (!at) {
        // The alias name is completed before the clash tests, while the name it points to is
        // completed only after them.
        const std::string absolute = CheckServerName(ws, form.first, cp.dnsname);
        if (absolute == "FALSE") return false;
        form.first = absolute;
    }
    if (!nameReadable(ws, form.first, "You have illegal characters in the alias field.")) return false;
    // An alias can share its name with no other record (address, name server,
    // mail server, responsible person, text, or the zone's own name), in any
    // spelling the name server reads as the same: the zone would not load.
    const std::string canonical = CanonicalOwner(StripToNameChars(form.first), cp.dnsname);
    // The SOA owner is compared besides "@" because it can be written in another form, such as the
    // full zone name.
    const bool apex = canonical == CanonicalOwner("@", cp.dnsname) ||
                      (!cp.sourceofauth.empty() && canonical == CanonicalOwner(cp.sourceofauth[0], cp.dnsname));
    if (apex || ownerTaken(cp.hostaddrs, canonical, cp.dnsname) || ownerTaken(cp.nameservers, canonical, cp.dnsname) ||
        ownerTaken(cp.mailservers, canonical, cp.dnsname) || ownerTaken(cp.responsible, canonical, cp.dnsname) ||
        ownerTaken(cp.textfiles, canonical, cp.dnsname)) {
        reEnter(ws, "You already have used this alias name as a host address.");
        return false;
    }
    if (!at) {
        const std::string absolute = CheckHostName(ws, toLowerAscii(form.second), toLowerAscii(cp.dnsname));
        if (absolute == "FALSE") return false;
        form.second = absolute;
    }
    if (!nameReadable(ws, form.second, "You have illegal characters in the name to point to field.")) return false;
    // Unlike the tests above, this one searches the alias list itself, so the record being edited
    // is left out; otherwise changing only its target would be refused.
    if (ownerTaken(cp.aliases, canonical, cp.dnsname, positionOf(cp.aliasesindex, cp.aliases.size()))) {
        reEnter(ws, "You already have entered this alias.");
        return false;
    }
    // A target without an address record is allowed, as it may lie in another zone, but the user
    // has to confirm it.
    if (!at) {
        bool known = false;
        for (std::string_view line : cp.hostaddrs)
            if (ownerOf(line) == form.second) known = true;
        if (!known) {
            Button pressed;
            // "YES" is offered only when there are hosts to pick from, so the picker is not opened
            // on an empty list.
            if (!cp.hostaddrs.empty()) {
                pressed = ws.prompter.ask(
                    DialogKind::Information,
                    "You have not defined a host address record for this alias. Press \"YES\" to select from the "
                    "list of already defined host addresses, \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.",
                    {Button::Yes, Button::OK, Button::Cancel});
            } else {
                pressed = ws.prompter.ask(
                    DialogKind::Information,
                    "You have not defined a host address record for this alias. You also have not created any "
                    "host addresses to choose from. Click \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.",
                    {Button::OK, Button::Cancel});
            }
            if (pressed == Button::Cancel) return false;
            // A picked host replaces form.second; leaving the picker without a choice keeps the
            // typed target, and the save goes on with it.
            if (pressed == Button::Yes) ShowHostForAlias(ws, form);
        }
    }

    // The picker may have changed the target since it was last tested.
    if (!nameReadable(ws, form.second, "You have illegal characters in the name to point to field.")) return false;
    const std::string target = StripToNameChars(form.second);
    const std::string name = StripToNameChars(form.first);
    form.second = target;
    form.first = name;

    std::string line = name + std::string(kB5) + "IN" + std::string(kB5) + "CNAME" + std::string(kB5) + target + " ";
    std::string item = name + std::string(kB5) + target;
    if (!storeAndSave(ws, cp.aliases, cp.aliasesdisplay, cp.aliasesindex, std::move(line), std::move(item), name))
        return false;
    FormHide(ws, form);
    return true;
}

bool delprimnsClick(Workspace& ws, TprimaliasaddformFields& form) { return deleteRecord(ws, form); }

// --- pickers ---

std::vector<std::string> HostPickerItems(const Workspace& ws) {
    std::vector<std::string> items;
    items.reserve(ws.createprimary.hostaddrs.size());
    // The items keep the order of hostaddrs, one for each record, with a blank after the name.
    // That blank is part of the text a pick puts into a field.
    for (std::string_view line : ws.createprimary.hostaddrs) items.push_back(ownerOf(line) + " ");
    return items;
}

void FormShow(Workspace& ws, Tselectnsform& picker) {
    picker.hostaddrs = HostPickerItems(ws);
    // The label repeats the caption, so the caption must be set before this handler runs, as
    // ShowSelectNs does.
    picker.Label1 = picker.Caption;
    // -1 means nothing is chosen; selectnsClick refuses it, so a pick has to be made each time the
    // list is shown.
    picker.ItemIndex = -1;
}

void FormShow(Workspace& ws, Thostforalias& picker) {
    picker.hostaddrs = HostPickerItems(ws);
    picker.ItemIndex = -1;
}

void selectnsClick(Workspace& ws, Tselectnsform& picker, std::string& target) {
    // The negative test comes first because the cast would turn -1 into a huge size_t. On a
    // refusal the target keeps its old text.
    if (picker.ItemIndex < 0 || static_cast<size_t>(picker.ItemIndex) >= picker.hostaddrs.size()) {
        attention(ws, "You must select one item to continue.");
        return;
    }
    target = picker.hostaddrs[static_cast<size_t>(picker.ItemIndex)];
}

void selectnsClick(Workspace& ws, Thostforalias& picker, TprimaliasaddformFields& alias) {
    if (picker.ItemIndex < 0 || static_cast<size_t>(picker.ItemIndex) >= picker.hostaddrs.size()) {
        attention(ws, "You must select one item to continue.");
        return;
    }
    alias.second = picker.hostaddrs[static_cast<size_t>(picker.ItemIndex)];
}

void ShowSelectNs(Workspace& ws, std::string_view caption, std::string& target) {
    Tselectnsform picker;
    picker.Caption = std::string(caption);
    FormShow(ws, picker);
    const Prompter::ListPick pick = ws.prompter.pickFromList(picker.Caption, picker.Label1, picker.hostaddrs);
    // Without a selection the caller's field stays unchanged, and no message is shown.
    if (!pick.select) return;
    // The index goes through selectnsClick rather than straight into the list, so one outside the
    // list is refused with a message.
    picker.ItemIndex = pick.index;
    selectnsClick(ws, picker, target);
}

void ShowHostForAlias(Workspace& ws, TprimaliasaddformFields& alias) {
    Thostforalias picker;
    FormShow(ws, picker);
    const Prompter::ListPick pick = ws.prompter.pickFromList(picker.Caption, picker.Label1, picker.hostaddrs);
    if (!pick.select) return;
    picker.ItemIndex = pick.index;
    // Writes the pick into alias.second only; the alias name in alias.first is left alone.
    selectnsClick(ws, picker, alias);
}

}  // namespace vardolin
