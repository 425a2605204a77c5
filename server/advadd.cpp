#include "server/advadd.h"

#include "core/text.h"
#include "server/bootfile.h"

namespace vardolin {

namespace {

constexpr std::string_view kFive = "     ";

constexpr std::string_view kTransfersInWrong = "Your transfers-in option is entered incorrectly.";
constexpr std::string_view kPerNsWrong = "Your limit xfers per ns option is entered incorrectly.";
constexpr std::string_view kReEnter = "Re-Enter.";

// A line break inside a value would split its parameter line in two and put
// whatever follows it into the boot file as a directive of its own.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The words after the first occurrence of `directive` in the line.
void appendListWords(const std::string& line, std::string_view directive, std::vector<std::string>& list) {
    const size_t at = line.find(directive);
    if (at == std::string::npos) return;
    for (auto& word : splitFields(std::string_view(line).substr(at + directive.size()))) list.push_back(std::move(word));
}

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
        if (contains(line, "forwarders")) appendListWords(line, "forwarders", ed.forwardersbox);
        if (contains(line, "options forward-only")) ed.forwardonly = true;
        if (contains(line, "options no-recursion")) ed.norecursion = true;
        if (contains(line, "options query-log")) ed.querylog = true;
        if (contains(line, "limit transfers-in")) {
            ed.transfersin = trimBlanks(afterBlankRun(line, 2));
            ed.limittransfersin = true;
        }
        if (contains(line, "limit transfers-per-ns")) {
            ed.transfersns = trimBlanks(afterBlankRun(line, 2));
            ed.limittransfersperns = true;
        }
        if (contains(line, "xfrnets")) appendListWords(line, "xfrnets", ed.xfrnetbox);
        if (contains(line, "bogusns")) appendListWords(line, "bogusns", ed.bogusbox);
    }
}

std::vector<std::string> BootOptionLines(const BootOptions& ed) {
    std::vector<std::string> lines;
    if (!ed.forwardersbox.empty())
        lines.push_back(std::string("forwarders").append(kFive).append(joinEntries(ed.forwardersbox)).append(kFive));
    if (ed.forwardonly) lines.emplace_back("options forward-only");
    if (ed.norecursion) lines.emplace_back("options no-recursion");
    if (ed.querylog) lines.emplace_back("options query-log");
    if (ed.limittransfersin)
        lines.push_back(std::string("limit transfers-in").append(kFive).append(ed.transfersin).append(" "));
    if (ed.limittransfersperns)
        lines.push_back(std::string("limit transfers-per-ns").append(kFive).append(ed.transfersns).append(" "));
    if (!ed.xfrnetbox.empty()) lines.push_back(std::string("xfrnets").append(kFive).append(joinEntries(ed.xfrnetbox)));
    if (!ed.bogusbox.empty())
        lines.push_back(std::string("bogusns").append(kFive).append(joinEntries(ed.bogusbox)).append(kFive));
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
    ws.main.paramlines = BootOptionLines(ed);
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

std::string_view Tadvancedadd::caption() const {
    if (param == kXfr) return "Add XFRNET";
    if (param == kBogus) return "Add BOGUS NS";
    if (param == kForwarder) return "Add FORWARDER";
    return {};
}

std::string_view Tadvancedadd::refusal() const {
    if (param == kXfr) return "Your limit xfers per ns option is entered incorrectly.";
    if (param == kBogus) return "Your bogus ns option is entered incorrectly.";
    if (param == kForwarder) return "Your forwarder option is entered incorrectly.";
    return {};
}

bool Tadvancedadd::Button1Click(Workspace& ws, BootOptions& ed) const {
    std::vector<std::string>* target = param == kXfr         ? &ed.xfrnetbox
                                       : param == kBogus     ? &ed.bogusbox
                                       : param == kForwarder ? &ed.forwardersbox
                                                             : nullptr;
    if (!target) return false;

    auto passes = [](std::string_view part) {
        return !HasIllegalChars(part) && HasThreeDots(part) && !hasLineBreak(part);
    };
    const std::string_view text = option;
    // An "&" before the last position splits address and mask at the last
    // such "&".
    std::string_view address = text;
    if (text.size() >= 2) {
        const size_t amp = text.rfind('&', text.size() - 2);
        if (amp != std::string_view::npos) {
            address = text.substr(0, amp);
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
Tadvancedadd dialogOf(std::string_view kind) {
    Tadvancedadd d;
    d.param = std::string(kind);
    return d;
}
}  // namespace

Tadvancedadd addxfnetDialog() { return dialogOf(Tadvancedadd::kXfr); }
Tadvancedadd addbogusnsDialog() { return dialogOf(Tadvancedadd::kBogus); }
Tadvancedadd addforwarderDialog() { return dialogOf(Tadvancedadd::kForwarder); }

}  // namespace vardolin
