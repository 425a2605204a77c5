#include "server/advadd.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "server/bootfile.h"

namespace vardolin {

namespace {

constexpr std::string_view kFive = "     ";

constexpr std::string_view kTransfersInWrong = "Your transfers-in option is entered incorrectly.";
constexpr std::string_view kPerNsWrong = "Your limit xfers per ns option is entered incorrectly.";
constexpr std::string_view kReEnter = "Re-Enter.";
// An entry with no address would write its directive without one.
constexpr std::string_view kNoAddress = "Enter an address: an entry without one cannot be added.";

// A line break inside a value would split its parameter line in two and put
// whatever follows it into the boot file as a directive of its own.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The check box of an option word the editor shows; null for another word.
template <class Editor>
auto optionBox(Editor& ed, std::string_view word) -> decltype(&ed.forwardonly) {
    if (word == "forward-only") return &ed.forwardonly;
    if (word == "no-recursion") return &ed.norecursion;
    if (word == "query-log") return &ed.querylog;
    return nullptr;
}

// A parameter line read as the name server reads it: its directive and the
// words after it, split at blanks and tabs.
struct ParameterLine {
    std::string code;
    std::vector<std::string_view> words;  // into code; words[0] is the directive

    explicit ParameterLine(std::string_view line) : code(BootDirective(line)) { splitFieldsInto(code, words); }
    ParameterLine(const ParameterLine&) = delete;
    ParameterLine& operator=(const ParameterLine&) = delete;

    std::string_view directive() const { return words.empty() ? std::string_view() : words[0]; }
    bool isList() const {
        const std::string_view d = directive();
        return d == "forwarders" || d == "xfrnets" || d == "bogusns";
    }
    // The limit word of a "limit" line when the editor has a box for it.
    std::string_view editorLimit() const {
        if (directive() != "limit" || words.size() < 2) return {};
        return words[1] == "transfers-in" || words[1] == "transfers-per-ns" ? words[1] : std::string_view();
    }
};

// The list part of a forwarders, xfrnets or bogusns line: each entry preceded
// by one blank, one trailing blank of an entry dropped.
std::string joinEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (const auto& e : entries) {
        out += ' ';
        out += endsWith(e, " ") ? std::string_view(e).substr(0, e.size() - 1) : std::string_view(e);
    }
    return out;
}

void deleteSelected(Workspace& ws, std::vector<std::string>& list, int& index) {
    if (index < 0 || size_t(index) >= list.size()) {
        ws.prompter.message("You must first select an entry.", "Attention!");
        return;
    }
    list.erase(list.begin() + index);
    index = -1;
}

}  // namespace

void FillBootOptions(const Workspace& ws, BootOptions& ed) {
    ed = BootOptions{};
    for (const std::string& line : ws.main.paramlines) {
        const ParameterLine l(line);
        const std::string_view d = l.directive();
        if (l.isList()) {
            auto& list = d == "forwarders" ? ed.forwardersbox : d == "xfrnets" ? ed.xfrnetbox : ed.bogusbox;
            list.insert(list.end(), l.words.begin() + 1, l.words.end());
        } else if (d == "options") {
            for (size_t i = 1; i < l.words.size(); ++i)
                if (bool* box = optionBox(ed, l.words[i])) *box = true;
        } else if (const std::string_view limit = l.editorLimit(); !limit.empty()) {
            const bool in = limit == "transfers-in";
            (in ? ed.transfersin : ed.transfersns) = trimBlanks(afterBlankRun(l.code, 2));
            (in ? ed.limittransfersin : ed.limittransfersperns) = true;
        }
    }
}

namespace {

// The editor's lines; an option whose word `held` names is left out (a line
// kept from the file holds it already).
std::vector<std::string> editorLines(const BootOptions& ed, const std::vector<std::string>& held) {
    auto isHeld = [&](std::string_view word) { return std::find(held.begin(), held.end(), word) != held.end(); };
    std::vector<std::string> lines;
    if (!ed.forwardersbox.empty())
        lines.push_back(std::string("forwarders").append(kFive).append(joinEntries(ed.forwardersbox)).append(kFive));
    if (ed.forwardonly && !isHeld("forward-only")) lines.emplace_back("options forward-only");
    if (ed.norecursion && !isHeld("no-recursion")) lines.emplace_back("options no-recursion");
    if (ed.querylog && !isHeld("query-log")) lines.emplace_back("options query-log");
    if (ed.limittransfersin)
        lines.push_back(std::string("limit transfers-in").append(kFive).append(ed.transfersin).append(" "));
    if (ed.limittransfersperns)
        lines.push_back(std::string("limit transfers-per-ns").append(kFive).append(ed.transfersns).append(" "));
    if (!ed.xfrnetbox.empty()) lines.push_back(std::string("xfrnets").append(kFive).append(joinEntries(ed.xfrnetbox)));
    if (!ed.bogusbox.empty())
        lines.push_back(std::string("bogusns").append(kFive).append(joinEntries(ed.bogusbox)).append(kFive));
    return lines;
}

}  // namespace

std::vector<std::string> BootOptionLines(const BootOptions& ed) { return editorLines(ed, {}); }

std::vector<std::string> UpdatedParameterLines(const std::vector<std::string>& paramlines, const BootOptions& ed) {
    std::vector<std::string> kept;
    std::vector<std::string> held;  // option words of the lines kept
    for (const std::string& line : paramlines) {
        const ParameterLine l(line);
        // The editor's lists hold every word of their lines, its limit boxes
        // the whole value.
        if (l.isList() || !l.editorLimit().empty()) continue;
        if (l.directive() != "options") {
            kept.push_back(line);
            continue;
        }
        bool unknown = false, cleared = false;
        for (size_t i = 1; i < l.words.size(); ++i) {
            const bool* box = optionBox(ed, l.words[i]);
            unknown = unknown || !box;
            cleared = cleared || (box && !*box);
        }
        // A line of the editor's words alone is the editor's.
        if (l.words.size() > 1 && !unknown) continue;
        // Otherwise the line stays; only words whose boxes were cleared leave it.
        std::string rest = "options";
        for (size_t i = 1; i < l.words.size(); ++i) {
            const bool* box = optionBox(ed, l.words[i]);
            if (box != nullptr && !*box) continue;
            if (box != nullptr) held.emplace_back(l.words[i]);
            rest.append(" ").append(l.words[i]);
        }
        if (cleared) kept.push_back(std::move(rest));
        else kept.push_back(line);
    }
    std::vector<std::string> lines = editorLines(ed, held);
    lines.insert(lines.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    return lines;
}

bool SaveBootOptions(Workspace& ws, const BootOptions& ed) {
    // The button is disabled until a server is loaded; without one there is
    // no boot file to write.
    if (!ws.main.serverCommandsEnabled) return false;

    auto refuse = [&](std::string_view text) {
        ws.prompter.message(text, kReEnter);
        return false;
    };
    // Both values are tested whether or not their boxes are checked.
    if (HasIllegalChars(ed.transfersin) || hasLineBreak(ed.transfersin)) return refuse(kTransfersInWrong);
    if (HasIllegalChars(ed.transfersns) || hasLineBreak(ed.transfersns)) return refuse(kPerNsWrong);
    if (ed.limittransfersin && (ed.transfersin.empty() || ed.transfersin[0] == ' ')) return refuse(kTransfersInWrong);
    if (ed.limittransfersperns && (ed.transfersns.empty() || ed.transfersns[0] == ' ')) return refuse(kPerNsWrong);

    std::vector<std::string> previous = std::move(ws.main.paramlines);
    ws.main.paramlines = UpdatedParameterLines(previous, ed);
    if (!SaveBootFile(ws)) {
        // The catalogue keeps describing the file, which was left as it was.
        ws.main.paramlines = std::move(previous);
        return false;
    }
    // The standard refresh: the reload also shows the editor from the file.
    LoadBootFile(ws, false);
    return true;
}

void delxfrnetClick(Workspace& ws, BootOptions& ed) { deleteSelected(ws, ed.xfrnetbox, ed.xfrnetboxIndex); }
void deletebogusnsClick(Workspace& ws, BootOptions& ed) { deleteSelected(ws, ed.bogusbox, ed.bogusboxIndex); }
void deleteforwarderClick(Workspace& ws, BootOptions& ed) {
    deleteSelected(ws, ed.forwardersbox, ed.forwardersboxIndex);
}

std::string_view TadvancedaddFields::caption() const {
    if (param == kXfr) return "Add XFRNET";
    if (param == kBogus) return "Add BOGUS NS";
    if (param == kForwarder) return "Add FORWARDER";
    return {};
}

std::string_view TadvancedaddFields::refusal() const {
    if (param == kXfr) return "Your limit xfers per ns option is entered incorrectly.";
    if (param == kBogus) return "Your bogus ns option is entered incorrectly.";
    if (param == kForwarder) return "Your forwarder option is entered incorrectly.";
    return {};
}

bool TadvancedaddFields::Button1Click(Workspace& ws, BootOptions& ed) const {
    std::vector<std::string>* target = param == kXfr         ? &ed.xfrnetbox
                                       : param == kBogus     ? &ed.bogusbox
                                       : param == kForwarder ? &ed.forwardersbox
                                                             : nullptr;
    if (!target) return false;

    auto passes = [](std::string_view part) {
        return !HasIllegalChars(part) && HasThreeDots(part) && !hasLineBreak(part);
    };
    const std::string_view text = option;
    if (text.empty()) {
        ws.prompter.message(kNoAddress, kReEnter);
        return false;
    }
    // An "&" before the last position splits address and mask at the last
    // such "&".
    std::string_view address = text;
    if (text.size() >= 2) {
        const size_t amp = text.rfind('&', text.size() - 2);
        if (amp != std::string_view::npos) {
            address = text.substr(0, amp);
            if (address.empty()) {
                ws.prompter.message(kNoAddress, kReEnter);
                return false;
            }
            if (!passes(address) || !passes(text.substr(amp + 1))) {
                ws.prompter.message(refusal(), kReEnter);
                return false;
            }
        }
    }
    if (!passes(address)) {
        ws.prompter.message(refusal(), kReEnter);
        return false;
    }
    target->push_back(option);
    return true;
}

namespace {
TadvancedaddFields dialogOf(std::string_view kind) {
    TadvancedaddFields d;
    d.param = std::string(kind);
    return d;
}
}  // namespace

TadvancedaddFields addxfnetDialog() { return dialogOf(TadvancedaddFields::kXfr); }
TadvancedaddFields addbogusnsDialog() { return dialogOf(TadvancedaddFields::kBogus); }
TadvancedaddFields addforwarderDialog() { return dialogOf(TadvancedaddFields::kForwarder); }

namespace {

// The active server's key, empty while none is loaded.
std::string activeServerKey(const Workspace& ws) {
    if (ws.main.servername == "Not Loaded" || ws.maindata.tobeloaded.empty()) return {};
    return ws.maindata.tobelname.empty() ? ws.main.servername : ws.maindata.tobelname;
}

}  // namespace

Bind9Settings ActiveBind9Settings(const Workspace& ws) {
    const std::string key = activeServerKey(ws);
    return key.empty() ? Bind9Settings{} : LoadBind9Settings(ws, key);
}

bool ApplyBind9Field(Workspace& ws, std::string_view field, std::string_view value) {
    const std::string key = activeServerKey(ws);
    if (key.empty()) return false;
    Bind9Settings settings = LoadBind9Settings(ws, key);
    const std::string why = SetBind9Field(settings, field, value);
    if (!why.empty()) {
        ws.prompter.message(why, kReEnter);
        return false;
    }
    if (!SaveBind9Settings(ws, key, settings)) return false;
    std::string error;
    if (!WriteNamedConf(ws, &error)) ws.prompter.setStatus("named.conf was not brought up to date: " + error + ".");
    return true;
}

}  // namespace vardolin
