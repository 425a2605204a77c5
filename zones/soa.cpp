#include "zones/soa.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/text.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/zonefile.h"
#include "zones/zonelines.h"

namespace vardolin {

namespace {

constexpr std::string_view kAttention = "Attention!";

void attention(Workspace& ws, std::string_view text) { ws.prompter.message(text, kAttention); }

// The text after the first " KW " of a line and the blanks that follow it.
std::string_view afterKeyword(std::string_view line, std::string_view kw) {
    std::string key = " " + std::string(kw) + " ";
    size_t p = line.find(key);
    if (p == std::string_view::npos) return {};
    p += kw.size() + 1;
    while (p < line.size() && line[p] == ' ') ++p;
    return line.substr(p);
}

// responsibleindex as a position of the pair lists; -1 for a new pair;
// nullopt when it names no pair.
std::optional<long> pairIndex(const TcreateprimaryFields& z) {
    const std::string& t = z.responsibleindex;
    long n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    if (n == -1) return n;
    if (n < 0 || size_t(n) >= z.responsible.size() || size_t(n) >= z.textfiles.size()) return std::nullopt;
    return n;
}

// Sets a list item, growing a display list that is shorter than its record
// list (display lists are only filled by RefreshZoneViews).
void setAt(ShownList& v, size_t i, std::string_view s) {
    if (v.size() <= i) v.resize(i + 1);
    v.set(i, s);
}

}  // namespace

// --- SOA editor ---

std::vector<std::string> BuildSoaDisplay(const TsourceofauthorityFields& f) {
    return {"Server Name : " + f.soa,    "Machine Name: " + f.source2,
            "User Name   : " + f.user,   "-------------",
            "Serial      : " + f.serial, "Refresh     : " + f.refresh,
            "Retry       : " + f.retry,  "Expire      : " + f.expire,
            "Minimum     : " + f.minimum};
}

bool OpenSoaField(Workspace& ws, bool show, std::string_view fieldName) {
    auto& f = ws.sourceofauthority;
    if (show) {
        f.visible = true;
        f.textdisp = fieldName;
        f.shownEdit = fieldName;
    }
    const auto& s = ws.createprimary.sourceofauth;
    auto item = [&](size_t i) { return i < s.size() ? s[i] : std::string(); };
    f.soa = item(0);
    f.source2 = item(1);
    f.user = item(2);
    f.serial = item(3);
    f.refresh = item(4);
    f.retry = item(5);
    f.expire = item(6);
    f.minimum = item(7);
    return ApplySoaFields(ws);
}

bool ApplySoaFields(Workspace& ws) {
    auto& f = ws.sourceofauthority;
    std::replace(f.user.begin(), f.user.end(), '@', '.');
    // An empty contact stays empty, so that Save can name the empty field.
    if (!f.user.empty()) f.user = QualifyName(f.user, ws.createprimary.dnsname);
    if (HasIllegalChars(f.user)) {
        attention(ws, "User name contains invalid character(s). Re-Enter");
        return false;
    }
    const std::pair<const char*, const std::string*> numbers[] = {{"Serial", &f.serial},
                                                                  {"Refresh", &f.refresh},
                                                                  {"Retry", &f.retry},
                                                                  {"Expire", &f.expire},
                                                                  {"Minimum", &f.minimum}};
    for (const auto& [label, value] : numbers) {
        if (HasIllegalChars(*value)) {
            attention(ws, std::string(label) + " contains invalid character(s). Re-Enter");
            return false;
        }
    }
    ws.createprimary.sourceofauth = {f.soa, f.source2, f.user, f.serial, f.refresh, f.retry, f.expire, f.minimum};
    ws.createprimary.soadisplay = BuildSoaDisplay(f);
    return true;
}

bool IsSoaTimer(std::string_view t) {
    // The name server reads at most 63 characters of such a value.
    if (t.empty() || t.size() > 63) return false;
    uint64_t total = 0;
    bool units = false;
    size_t i = 0;
    while (i < t.size()) {
        uint64_t n = 0;
        const size_t start = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            n = n * 10 + uint64_t(t[i] - '0');
            if (n > 0xffffffffULL) return false;
        }
        if (i == start) return false;  // a unit without its number, or another character
        if (i == t.size()) {
            // A plain number: the whole value, not the tail of "1h30".
            if (units) return false;
            total = n;
            break;
        }
        uint64_t unit = 0;
        switch (t[i]) {
            case 'w':
            case 'W': unit = 7 * 24 * 3600; break;
            case 'd':
            case 'D': unit = 24 * 3600; break;
            case 'h':
            case 'H': unit = 3600; break;
            case 'm':
            case 'M': unit = 60; break;
            case 's':
            case 'S': unit = 1; break;
            default: return false;
        }
        ++i;
        units = true;
        total += n * unit;
        if (total > 0xffffffffULL) return false;
    }
    return true;
}

bool SoaEditorSave(Workspace& ws) {
    if (!ApplySoaFields(ws)) return false;
    const auto& f = ws.sourceofauthority;
    const std::pair<const char*, const std::string*> required[] = {{"minimum", &f.minimum}, {"refresh", &f.refresh},
                                                                   {"retry", &f.retry},     {"serial", &f.serial},
                                                                   {"user", &f.user},       {"expire", &f.expire}};
    for (const auto& [label, value] : required) {
        if (value->empty()) {
            attention(ws, "You must enter something in the " + std::string(label) + " field before saving. Re-Enter");
            return false;
        }
    }
    // The barred-character test lets through values the name server refuses,
    // and with them the whole zone ("1hour", "a..b"): the value typed must be
    // one it reads. (The serial is replaced by the counter's next number.)
    const std::string& edited = f.shownEdit;
    if (edited == "User" && f.user != "." && !IsZoneFileName(f.user, ws.createprimary.dnsname)) {
        attention(ws, "User name contains invalid character(s). Re-Enter");
        return false;
    }
    const std::pair<const char*, const std::string*> timers[] = {
        {"Refresh", &f.refresh}, {"Retry", &f.retry}, {"Expire", &f.expire}, {"Minimum", &f.minimum}};
    for (const auto& [label, value] : timers) {
        if (edited == label && !IsSoaTimer(*value)) {
            attention(ws, std::string(label) + " contains invalid character(s). Re-Enter");
            return false;
        }
    }
    if (!SaveZone(ws)) return false;
    SoaEditorClose(ws);
    return true;
}

void SoaEditorClose(Workspace& ws) {
    auto& f = ws.sourceofauthority;
    f.visible = false;
    f.shownEdit.clear();
    for (auto* t : {&f.soa, &f.source2, &f.user, &f.serial, &f.refresh, &f.retry, &f.expire, &f.minimum}) t->clear();
}

// --- responsible-person editor ---

bool OpenResponsible(Workspace& ws, int n, bool del) {
    auto& z = ws.createprimary;
    auto& f = ws.primperson;
    if (n < 0 || size_t(n) >= z.responsible.size() || size_t(n) >= z.textfiles.size()) return false;
    const size_t i = size_t(n);
    z.responsibleindex = std::to_string(n);
    f.stagedLine = z.responsible[i];
    f.stagedText = z.textfiles[i];
    if (i < z.responsibledisplay.size()) {
        f.stagedDisplay = z.responsibledisplay[i];
        f.first = trimRightBlanks(fieldAt(f.stagedDisplay, 1));
        f.second = trimRightBlanks(fieldAt(f.stagedDisplay, 2));
    } else {
        // Display lists not built: the same fields straight from the RP line.
        f.stagedDisplay.clear();
        f.first = std::string(fieldAt(f.stagedLine, 1));
        f.second = std::string(fieldAt(f.stagedLine, 4));
    }
    f.third = trimRightBlanks(afterKeyword(f.stagedText, "TXT"));
    if (del) return ResponsibleDelete(ws);
    f.visible = true;
    ResponsibleShow(ws);
    return true;
}

void NewResponsible(Workspace& ws) {
    ws.createprimary.responsibleindex = "-1";
    ws.primperson.visible = true;
    ResponsibleShow(ws);
}

void ResponsibleShow(Workspace& ws) {
    auto& f = ws.primperson;
    const bool isNew = ws.createprimary.responsibleindex == "-1";
    f.delprimnsEnabled = !isNew;
    if (isNew) {
        f.first.clear();
        f.second.clear();
        f.third.clear();
        f.stagedLine.clear();
        f.stagedDisplay.clear();
        f.stagedText.clear();
    }
}

bool ResponsibleSave(Workspace& ws) {
    auto& z = ws.createprimary;
    auto& f = ws.primperson;

    if (f.first.empty()) {
        attention(ws, "You must enter something in the name field before saving. Re-Enter");
        return false;
    }
    if (f.second.empty()) {
        attention(ws, "You must enter something in the mbox-domain field before saving. Re-Enter");
        return false;
    }
    if (f.third.empty()) {
        attention(ws, "You must enter something in the text-domain field before saving. Re-Enter");
        return false;
    }
    // Besides the barred characters, the person's name must be a name the name
    // server reads (no empty label as in "jo..hn"), or the zone would not load.
    if (HasIllegalChars(f.first) || !IsZoneFileName(f.first, z.dnsname)) {
        attention(ws, "You have illegal characters in field one.");
        return false;
    }
    std::replace(f.second.begin(), f.second.end(), '@', '.');
    if (HasIllegalChars(f.second)) {
        attention(ws, "You have illegal characters in field two.");
        return false;
    }

    // The contact text goes into the file between double quotes. A quote or a
    // backslash inside it, or a line break, would leave a record that the name
    // server refuses (and with it the whole zone), so such text is refused.
    const bool wrapped = f.third.size() >= 2 && f.third.front() == '"' && f.third.back() == '"';
    const std::string_view inner =
        wrapped ? std::string_view(f.third).substr(1, f.third.size() - 2) : std::string_view(f.third);
    if (inner.find_first_of("\"\\\r\n") != std::string_view::npos) {
        attention(ws,
                  "Contact info may not contain double quotes (other than around the whole text), backslashes "
                  "or line breaks. Re-Enter");
        return false;
    }
    // One quoted text of a TXT record holds at most 255 bytes; a longer one
    // makes the name server refuse the zone.
    if (inner.size() > 255) {
        attention(ws, "Contact info may hold at most 255 characters. Re-Enter");
        return false;
    }
    if (!wrapped) f.third = "\"" + f.third + "\"";

    const size_t dot = f.second.find('.');
    if (dot == std::string::npos) {
        attention(ws, "Your e-mail address is entered improperly.");
        return false;
    }
    // The mailbox and the text-record name are written as absolute names: the
    // zone file has no origin line, and a name without the final dot would be
    // read relative to the zone (john.zone.tld.zone.tld.).
    if (!f.second.ends_with('.')) f.second.push_back('.');
    const std::string textName = f.first + f.second.substr(dot);
    // The mailbox and the text-record name built from it must be names the
    // name server reads too ("john@zone..tld" would stop the zone loading).
    if (!IsZoneFileName(f.second, z.dnsname)) {
        attention(ws, "You have illegal characters in field two.");
        return false;
    }
    if (!IsZoneFileName(textName, z.dnsname)) {
        attention(ws, "You have illegal characters in field one.");
        return false;
    }

    const std::string rpLine = f.first + "     IN     RP     " + f.second + "  " + textName + " ";
    const std::string display = f.first + "     " + f.second + " ";
    const std::string txtLine = f.first + "     IN     TXT     " + f.third + " ";

    // The reader recognises records by words anywhere in a line: a name ending
    // in "SOA", or contact text holding "SOA " or a record word between blanks
    // (" A ", " NS "...), would be read back as another record, and an SOA
    // read from it would replace the zone's own. Such a pair is refused.
    if (!zonelines::onlyKind(rpLine, &zonelines::Keys::rp) || CountBlankRuns(rpLine) != 4 ||
        !zonelines::onlyKind(txtLine, &zonelines::Keys::txt) || zonelines::txtBlankRuns(txtLine) != 3) {
        attention(ws,
                  "The name or the contact info holds a word the zone file reserves for its records (SOA, NS, MX, "
                  "A, CNAME, RP, TXT), so it would not read back as entered. Re-Enter");
        return false;
    }

    const auto index = pairIndex(z);
    if (!index) return false;
    const bool isNew = *index == -1;

    // Kept to undo the change in memory when the save does not happen.
    const auto before = std::make_tuple(z.responsible, z.responsibledisplay, z.textfiles, z.textfilesdisplay);
    if (isNew) {
        const size_t at = z.responsible.size();
        z.responsible.push_back(rpLine);
        setAt(z.responsibledisplay, at, display);
        z.textfiles.push_back(txtLine);
        setAt(z.textfilesdisplay, at, txtLine);
    } else {
        const size_t at = size_t(*index);
        z.responsible.set(at, rpLine);
        setAt(z.responsibledisplay, at, display);
        z.textfiles.set(at, txtLine);
        setAt(z.textfilesdisplay, at, txtLine);
    }

    if (!SaveZone(ws)) {
        std::tie(z.responsible, z.responsibledisplay, z.textfiles, z.textfilesdisplay) = before;
        return false;
    }
    if (isNew) {
        ws.notifications<ZoneNotifications>().recordAdded.notify(f.first);
    } else {
        ws.notifications<ZoneNotifications>().clickedRecordRenamed.notify(f.first);
    }
    ResponsibleClose(ws);
    return true;
}

bool ResponsibleDelete(Workspace& ws) {
    auto& z = ws.createprimary;
    const auto index = pairIndex(z);
    if (!index || *index < 0) return false;
    const size_t at = size_t(*index);

    const auto before = std::make_tuple(z.responsible, z.responsibledisplay, z.textfiles, z.textfilesdisplay);
    for (auto* v : {&z.responsible, &z.textfiles})
        if (at < v->size()) v->erase(v->begin() + long(at));
    for (auto* v : {&z.responsibledisplay, &z.textfilesdisplay})
        if (at < v->size()) v->erase(at);

    if (!SaveZone(ws)) {
        std::tie(z.responsible, z.responsibledisplay, z.textfiles, z.textfilesdisplay) = before;
        return false;
    }
    ws.notifications<ZoneNotifications>().clickedRecordRemoved.notify();
    ResponsibleClose(ws);
    return true;
}

void ResponsibleClose(Workspace& ws) {
    auto& f = ws.primperson;
    f.visible = false;
    f.stagedLine.clear();
    f.stagedDisplay.clear();
    f.stagedText.clear();
}

}  // namespace vardolin
