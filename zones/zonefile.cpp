/*
 * Moves one primary zone between its text file and the record lists in ws.createprimary. LoadZone
 * walks the file line by line, sorts the accepted lines by kind as views into the text and copies
 * them whole into the lists at the end. It leaves the display lists empty, so RefreshZoneViews has
 * to follow before rows can be shown. SaveZone takes a new serial and hands over to WriteZoneFile,
 * which writes the lists in a fixed sectioned layout and then the boot file. Problems are told to
 * the user through ws.prompter.
 */
#include "zones/zonefile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/dialogs.h"
#include "core/text.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "zones/soa.h"
#include "zones/zonelines.h"

namespace vardolin {

namespace {

using std::string_view;
using zonelines::Keys;
using zonelines::ownerOf;
using zonelines::scanKeys;
using zonelines::txtBlankRuns;

void info(Workspace& ws, string_view text) { ws.prompter.ask(DialogKind::Information, text, {Button::OK}); }

std::string concat(string_view a, string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

// Lines of a text ending in CR LF or LF; a final line without a break counts,
// a final break makes no empty last line.
struct LineReader {
    string_view text;
    size_t pos = 0;

    // For "a\r\nb" the first call finds the LF at 2, steps back over the CR and gives "a" with pos
    // 3; the second gives "b" and sets pos to 4, the size, so the third returns false.
    bool next(string_view& line) {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        size_t end = nl == string_view::npos ? text.size() : nl;
        size_t stop = end;
        // The test against pos keeps an empty line from looking at a character before its own
        // start.
        if (stop > pos && text[stop - 1] == '\r') --stop;
        line = text.substr(pos, stop - pos);
        pos = nl == string_view::npos ? text.size() : nl + 1;
        return true;
    }
};

// The TXT lines of the file by owner, built lazily as RP lines ask for them:
// the cursor moves through the file at most once, so every line is indexed at
// most once whatever the number of RP lines. For each owner it keeps the first
// well-formed TXT line and the malformed ones that come before it.
class TxtIndex {
public:
    // The lines are views into the file's text, which must outlive the index. badHead and badTail
    // are positions in bad_, -1 for an empty chain; positions stay right when bad_ reallocates,
    // where pointers would not.
    struct Entry {
        string_view good;
        bool hasGood = false;
        int32_t badHead = -1, badTail = -1;
    };
    // One link of an owner's chain of malformed lines. All owners share bad_, and `next` leads to
    // the same owner's following line, so a chain reads in file order.
    struct Bad {
        string_view line;
        int32_t next = -1;
    };

    explicit TxtIndex(string_view text) : reader_{text} {}

    // The entry for `owner` once its first well-formed line is known or the
    // whole file has been indexed; nullptr when the file has no TXT line of it.
    const Entry* resolve(string_view owner) {
        auto it = map_.find(owner);
        // An owner met only in malformed lines is not settled yet, as a good line may still
        // follow, so the search goes on from where the cursor stands.
        if (it != map_.end() && it->second.hasGood) return &it->second;
        string_view line;
        while (reader_.next(line)) {
            Keys k = scanKeys(line);
            if (!k.txt) continue;
            const string_view o = ownerOf(line);
            Entry& e = map_[o];
            // Once an owner has its good line, its later TXT lines are passed over, malformed ones
            // included, so those are not reported.
            if (e.hasGood) continue;
            if (txtBlankRuns(line) == 3) {
                e.good = line;
                e.hasGood = true;
                // Stopping here leaves the rest of the file for a later request. Lines of other
                // owners passed on the way are already in the map.
                if (o == owner) break;
            } else {
                bad_.push_back({line, -1});
                const auto idx = int32_t(bad_.size() - 1);
                if (e.badTail >= 0) bad_[size_t(e.badTail)].next = idx;
                else e.badHead = idx;
                e.badTail = idx;
            }
        }
        // Looked up again because the insertions above may have rehashed the map, which
        // invalidates iterators. Pointers to entries survive a rehash, so a returned Entry stays
        // valid through later calls.
        it = map_.find(owner);
        return it == map_.end() ? nullptr : &it->second;
    }

    const Bad& bad(int32_t i) const { return bad_[size_t(i)]; }

private:
    LineReader reader_;
    std::unordered_map<string_view, Entry> map_;
    std::vector<Bad> bad_;
};

// The values index perKind in LoadZone, so a new kind needs a larger array there as well as its
// own reserve and switch case.
enum class Kind : uint8_t { Ns, Mx, A, Cname, Rp, Txt };

// Line 3 of a written file.
constexpr string_view kThirdComment = ";Records are kept one per line, fields separated by blanks";

// The text after the first " KW " of a line and the blanks that follow it.
string_view afterKeyword(string_view line, string_view kw) {
    // The blanks on both sides keep a short keyword such as "A" from matching inside a name.
    std::string key;
    key.reserve(kw.size() + 2);
    key.append(" ").append(kw).append(" ");
    size_t p = line.find(key);
    if (p == string_view::npos) return {};
    p += kw.size() + 1;
    while (p < line.size() && line[p] == ' ') ++p;
    return line.substr(p);
}

// Splits "a   b..." into the text before the first blank and the text after
// that blank run.
std::pair<string_view, string_view> splitFirst(string_view s) {
    // "10 mail.example." gives "10" and "mail.example."; without a blank the whole text is the
    // first part and the second is empty.
    size_t b = s.find(' ');
    if (b == string_view::npos) return {s, {}};
    size_t r = b;
    while (r < s.size() && s[r] == ' ') ++r;
    return {s.substr(0, b), s.substr(r)};
}

std::string join(std::initializer_list<string_view> parts) {
    size_t n = 0;
    for (auto p : parts) n += p.size();
    std::string s;
    s.reserve(n);
    for (auto p : parts) s.append(p);
    return s;
}

// The last blank-separated field of a line.
string_view lastField(string_view line) {
    line = trimRightBlanksView(line);
    size_t b = line.rfind(' ');
    return b == string_view::npos ? line : line.substr(b + 1);
}

// The eight items are the owner, the primary server, the mailbox and five numbers, of which the
// serial is item 3. The list is empty after a load that accepted no SOA, and this check also
// guards the indexing done by the save.
bool hasWritableSoa(const Tcreateprimary& z) { return z.sourceofauth.size() >= 8 && !z.sourceofauth[0].empty(); }

// WriteZoneFile may be entered directly or from SaveZone, which has already opened the progress
// display, so its failure paths have to cope with both.
void hideProgressIfShown(Workspace& ws) {
    if (ws.prompter.progressVisible()) HideProgress(ws.prompter);
}

// The serial counter as a DNS serial: decimal digits (surrounding blanks
// allowed) whose successor still fits in 32 bits.
bool parseSerialCounter(string_view text, uint64_t& n) {
    string_view t = trimBlanksView(text);
    if (t.empty()) return false;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
        // Checked after each digit, so v cannot overflow however long the text is. 4294967294
        // passes, since its successor 4294967295 still fits; 4294967295 itself is refused.
        if (v >= std::numeric_limits<uint32_t>::max()) return false;
    }
    n = v;
    return true;
}

}  // namespace

bool LoadZone(Workspace& ws, std::string_view fileName, std::string_view zoneName) {
    ws.debug.line(concat("--Begin Loading Primary File: ", fileName));
    ws.cwd = ws.maindata.datapath;

    // Returns before the lists are released, so the zone loaded earlier stays in place. Every
    // later failure happens after the release.
    if (fileName.empty() || fileName == " ") {
        ws.prompter.message("File selection error. Please restore your server.", "Error!");
        return false;
    }

    auto& z = ws.createprimary;
    // Released, not just emptied: the previous zone's storage goes back.
    for (auto* v : {&z.sourceofauth, &z.soadisplay, &z.nameservers, &z.nameserversdisplay, &z.mailservers,
                    &z.mailserversdisplay, &z.hostaddrs, &z.hostaddrsdisplay, &z.aliases, &z.aliasesdisplay,
                    &z.responsible, &z.responsibledisplay, &z.textfiles, &z.textfilesdisplay})
        std::vector<std::string>().swap(*v);

    std::optional<std::string> bytes;
    if (auto path = ws.locate(fileName)) bytes = platform::readFile(*path);
    if (!bytes) {
        info(ws, concat("Primary file loading error. Name:", fileName));
        return false;
    }
    const string_view text = *bytes;

    // Record lines kept, in file order, as views into the text; they become
    // the lists' strings at the end, each list allocated once at its size.
    const size_t lineCount = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    // The views point into `bytes`, which must live until the lists are filled. The reserved size
    // is only a starting point, as an accepted RP line adds two entries, itself and its TXT line.
    std::vector<string_view> keptLine;
    std::vector<Kind> keptKind;
    keptLine.reserve(lineCount);
    keptKind.reserve(lineCount);
    size_t perKind[6] = {};
    auto keep = [&](Kind k, string_view line) {
        keptLine.push_back(line);
        keptKind.push_back(k);
        ++perKind[size_t(k)];
    };

    TxtIndex txtIndex(text);
    bool complete = true;
    std::vector<string_view> fields;

    LineReader reader{text};
    string_view line;
    while (reader.next(line)) {
        const Keys k = scanKeys(line);

        if (k.soa) {
            // Without a ';' find gives npos, and the minimum with the line's size then takes the
            // whole line. Four runs of blanks mean the five fields needed below: owner, IN, SOA,
            // primary server and mailbox.
            const string_view soaLine = trimBlanksView(line.substr(0, std::min(line.find(';'), line.size())));
            if (CountBlankRuns(soaLine) < 4) {
                info(ws, join({"Start of authority in ", fileName, " is entered incorrectly. ", "Please re-enter."}));
                complete = false;
                // Leaves the loop rather than the function, so the records accepted before this
                // line still reach the lists although the result is false.
                break;
            }
            splitFieldsInto(soaLine, fields);
            const std::string owner(fields[0]);
            const std::string primary(fields[3]);
            const string_view contactField = fields[4];
            // The opening parenthesis may be written against the mailbox, as in "admin.example.(",
            // and is cut off here.
            const std::string contact(contactField.substr(0, std::min(contactField.find('('), contactField.size())));

            // The numbers come from the lines after the SOA line.
            std::string acc;
            // A copy of the reader, so looking ahead for the numbers does not move the main loop,
            // which still examines each of these lines for records.
            LineReader ahead = reader;
            string_view next;
            // Four runs of blanks in acc mean five numbers, whether they stood on one line or on
            // several. Comments are cut first so that digits in them are not taken.
            while (CountBlankRuns(acc) < 4 && ahead.next(next)) {
                const string_view cut = trimBlanksView(next.substr(0, std::min(next.find(';'), next.size())));
                const std::string numbers = ExtractNumbers(cut, 1);
                if (numbers.empty()) continue;
                if (!acc.empty()) acc.push_back(' ');
                acc += numbers;
            }
            if (CountBlankRuns(acc) < 4)
                ws.prompter.message("You have errors in your start of authority. Vardolin could not find all values.",
                                    "Attention!");
            splitFieldsInto(acc, fields);
            // Missing numbers become empty strings. The list therefore has eight items even after
            // the warning above, and the load goes on.
            auto num = [&](size_t i) { return i < fields.size() ? std::string(fields[i]) : std::string(); };
            z.sourceofauth = {owner, primary, contact, num(0), num(1), num(2), num(3), num(4)};
            z.dnsname = zoneName;
        }

        // The record tests are separate ifs, so a line that satisfies several is kept once under
        // each kind. Three runs of blanks mean four fields, as in "example. IN NS ns1.example.";
        // an extra column makes four runs and the line is refused.
        if (k.ns) {
            if (CountBlankRuns(line) == 3) keep(Kind::Ns, line);
            else info(ws, concat(line, ", a name server entry, has been entered incorrectly. Ignoring..."));
        }
        if (k.mx) {
            // One more run than for the other host records, because the preference stands before
            // the mail server's name.
            if (CountBlankRuns(line) == 4) keep(Kind::Mx, line);
            else info(ws, concat(line, ", a mail entry, has been entered incorrectly. Ignoring..."));
        }
        if (k.a) {
            if (CountBlankRuns(line) == 3) keep(Kind::A, line);
            else info(ws, concat(line, ", a host address, has been entered incorrectly. Ignoring..."));
        }
        if (k.cname) {
            if (CountBlankRuns(line) == 3) keep(Kind::Cname, line);
            else info(ws, concat(line, ", an alias, has been entered incorrectly. Ignoring..."));
        }
        if (k.rp) {
            if (CountBlankRuns(line) != 4) {
                info(ws, concat(line, ", a responsible person entry, has been entered incorrectly. Ignoring..."));
            } else {
                // The TXT line may stand before or after its RP line, since the index reads the
                // text with a cursor of its own.
                const TxtIndex::Entry* e = txtIndex.resolve(ownerOf(line));
                if (e) {
                    for (int32_t b = e->badHead; b >= 0; b = txtIndex.bad(b).next)
                        info(ws, concat(txtIndex.bad(b).line, ", a text file entry, has been entered incorrectly. Ignoring..."));
                }
                if (e && e->hasGood) {
                    // The RP line and its TXT line are kept together, so `responsible` and
                    // `textfiles` grow in step; a TXT line that no RP line asks for is not kept.
                    keep(Kind::Rp, line);
                    keep(Kind::Txt, e->good);
                } else {
                    info(ws, concat("A text file entry could not be found for RP entry: ", line));
                }
            }
        }
    }

    z.nameservers.reserve(perKind[size_t(Kind::Ns)]);
    z.mailservers.reserve(perKind[size_t(Kind::Mx)]);
    z.hostaddrs.reserve(perKind[size_t(Kind::A)]);
    z.aliases.reserve(perKind[size_t(Kind::Cname)]);
    z.responsible.reserve(perKind[size_t(Kind::Rp)]);
    z.textfiles.reserve(perKind[size_t(Kind::Txt)]);
    for (size_t i = 0; i < keptLine.size(); ++i) {
        std::vector<std::string>* list = nullptr;
        switch (keptKind[i]) {
            case Kind::Ns: list = &z.nameservers; break;
            case Kind::Mx: list = &z.mailservers; break;
            case Kind::A: list = &z.hostaddrs; break;
            case Kind::Cname: list = &z.aliases; break;
            case Kind::Rp: list = &z.responsible; break;
            case Kind::Txt: list = &z.textfiles; break;
        }
        // Here the view's characters are copied into a string of the list's own, which no longer
        // depends on the file's text.
        list->emplace_back(keptLine[i]);
    }

    if (!complete) return false;
    ws.debug.line(concat("--End Loading Primary File: ", fileName));
    return true;
}

// Each display row is built from the record line at the same position, so row i of a display list
// belongs to line i of its record list. Code that changes a record list has to call this again to
// keep them matched.
void RefreshZoneViews(Workspace& ws) {
    auto& z = ws.createprimary;
    for (auto* v : {&z.nameserversdisplay, &z.mailserversdisplay, &z.hostaddrsdisplay, &z.aliasesdisplay,
                    &z.responsibledisplay, &z.textfilesdisplay})
        std::vector<std::string>().swap(*v);

    // With fewer than eight SOA items this step is skipped, while the record rows below are still
    // built.
    if (z.sourceofauth.size() >= 8) OpenSoaField(ws, false, {});

    constexpr string_view b6 = "      ";  // a blank and five blanks

    z.nameserversdisplay.reserve(z.nameservers.size());
    for (const auto& l : z.nameservers) z.nameserversdisplay.emplace_back(afterKeyword(l, "NS"));

    z.mailserversdisplay.reserve(z.mailservers.size());
    for (const auto& l : z.mailservers) {
        // The row shows the server first: "10 mail.example." becomes "mail.example.", four blanks
        // and "10".
        auto [pref, host] = splitFirst(afterKeyword(l, "MX"));
        z.mailserversdisplay.push_back(join({host, "    ", pref}));
    }

    z.hostaddrsdisplay.reserve(z.hostaddrs.size());
    for (const auto& l : z.hostaddrs) z.hostaddrsdisplay.push_back(join({ownerOf(l), b6, afterKeyword(l, "A")}));

    z.aliasesdisplay.reserve(z.aliases.size());
    for (const auto& l : z.aliases) z.aliasesdisplay.push_back(join({ownerOf(l), b6, afterKeyword(l, "CNAME")}));

    z.textfilesdisplay.reserve(z.textfiles.size());
    for (const auto& l : z.textfiles) z.textfilesdisplay.push_back(join({ownerOf(l), b6, afterKeyword(l, "TXT")}));

    z.responsibledisplay.reserve(z.responsible.size());
    for (const auto& l : z.responsible) {
        auto [mailbox, textName] = splitFirst(afterKeyword(l, "RP"));
        z.responsibledisplay.push_back(join({ownerOf(l), b6, mailbox, "     ", textName}));
    }
}

bool SaveZone(Workspace& ws) {
    auto& z = ws.createprimary;
    uint64_t n = 0;
    // Both checks come before the counter is touched, so a zone refused here uses up no serial.
    if (!parseSerialCounter(ws.main.defaultserial, n)) {
        ws.prompter.ask(DialogKind::Error,
                        "'" + ws.main.defaultserial +
                            "' is not a valid integer value. The serial counter (\"Starting S/N\" on the Setup "
                            "page) must be a whole number below 4294967295. The zone was not saved.",
                        {Button::OK});
        return false;
    }
    if (!hasWritableSoa(z)) {
        ws.prompter.message("The start of authority of " + ws.maindata.primfilename +
                                " could not be read, so the zone cannot be saved. Please repair or restore "
                                "the zone file.",
                            "Error...");
        return false;
    }
    // The text is made anew from the number, so a counter of " 0041 " becomes "42", without blanks
    // or leading zeros. Counter and SOA take the same value before the write, and a write that
    // fails does not give the number back.
    const std::string serial = std::to_string(n + 1);
    ws.main.defaultserial = serial;
    z.sourceofauth[3] = serial;
    ShowProgress(ws.prompter, 50);
    return WriteZoneFile(ws);
}

// Writes the zone in the saved layout through `out` (an AtomicFile).
static void WriteZoneText(const Tcreateprimary& z, platform::AtomicFile& out) {
    // The first name server line decides the primary server written in the SOA: if it ends in
    // "ns1.example.", that name is used whatever item 1 holds. The order of `nameservers`
    // therefore matters.
    const auto& soa = z.sourceofauth;
    auto item = [&](size_t i) -> string_view { return i < soa.size() ? string_view(soa[i]) : string_view(); };
    // A zone without NS lines keeps the primary server read from its SOA.
    const string_view primary = z.nameservers.empty() ? item(1) : lastField(z.nameservers.front());

    auto put = [&](string_view l) {
        out.write(l);
        out.write("\r\n");
    };
    put(";[*-Vardolin-*]");
    put(";THIS FILE GENERATED BY VARDOLIN");
    put(kThirdComment);
    put(";");
    put(";Forward Mapping File");
    put(";");
    put(";[SOA]");
    // LoadZone must recognise this line again: "IN " and "SOA " mark it, and the blank before the
    // parenthesis keeps the mailbox a field of its own. The five numbers follow on separate lines,
    // where its look-ahead searches for them.
    put(join({item(0), " IN     SOA     ", primary, " ", item(2), " ("}));
    put(item(3));
    put(item(4));
    put(item(5));
    put(item(6));
    put(join({item(7), " )"}));
    put(";");
    put(";[Name Servers]");
    for (const auto& l : z.nameservers) put(l);
    put(";");
    put(";[Mail Servers]");
    for (const auto& l : z.mailservers) put(l);
    put(";");
    put(";[Host Addresses]");
    for (const auto& l : z.hostaddrs) {
        if (l.ends_with(". ")) {
            out.write(string_view(l).substr(0, l.size() - 2));
            put(" ");
        } else {
            put(l);
        }
    }
    put(";");
    put(";[Aliases]");
    for (const auto& l : z.aliases) put(l);
    put(";");
    put(";[Text Files]");
    for (const auto& l : z.textfiles) put(l);
    put(";");
    put(";[Responsible Persons]");
    for (const auto& l : z.responsible) put(l);
    put(";");
}

bool WriteZoneFile(Workspace& ws) {
    ws.cwd = ws.maindata.datapath;
    const std::string& name = ws.maindata.primfilename;
    std::optional<std::filesystem::path> target;
    if (!name.empty()) target = ws.locate(name);
    std::error_code ec;
    // Only a file that already exists is rewritten, so whoever makes a new zone must create its
    // file first. Passing ec makes a path that cannot be examined count as missing instead of
    // throwing.
    if (!target || !std::filesystem::is_regular_file(*target, ec)) {
        ws.prompter.message("No files are open.", "Error...");
        hideProgressIfShown(ws);
        return false;
    }
    // Repeated from SaveZone because this function can also be called directly.
    if (!hasWritableSoa(ws.createprimary)) {
        ws.prompter.message("The start of authority of " + name +
                                " could not be read, so the zone cannot be saved. Please repair or restore "
                                "the zone file.",
                            "Error...");
        hideProgressIfShown(ws);
        return false;
    }

    ShowProgress(ws.prompter, 75);
    platform::AtomicFile file(*target);
    WriteZoneText(ws.createprimary, file);
    // The outcome is known only after commit(); on failure the function ends before the boot file
    // is touched.
    const platform::WriteResult r = file.commit();
    if (!r) {
        hideProgressIfShown(ws);
        ws.prompter.message("The zone file " + name + " could not be written: " + r.error +
                                ". The previous file has been left as it was; your change was not saved.",
                            "Error...");
        return false;
    }
    // The boot file comes last and its result is returned, so false from here can mean that the
    // zone file itself has already been written.
    return SaveBootFile(ws);
}

}  // namespace vardolin
