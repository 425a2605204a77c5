/*
 * Maintains the secondary reverse zones, each made from the lowest and highest address of a block
 * and the address of its primary server. The dialog collects entries in two parallel lists, one
 * with zone and master, one with the text shown; saving appends them to the matching pair in
 * ws.main, writes the boot file and reloads it. Entries of a pair belong together by position, so
 * both lists must change at the same index. When the boot file cannot be written, the change to
 * the ws.main lists is undone. A separate action empties the list of names ignored in reverse
 * mapping.
 */
#include "reverse/ipmask.h"

#include <array>

#include "core/settings.h"
#include "core/text.h"
#include "server/bootfile.h"

namespace vardolin {

namespace {

constexpr std::string_view kFiveBlanks = "     ";

// The four octet texts of an address: the parts before the first three dots
// and the rest after the third.
std::array<std::string, 4> octets(std::string_view ip) {
    // Parts that are not there stay empty: "10.1" gives "10", "1", "", "". Further dots stay in
    // the last part, so "1.2.3.4.5" ends with "4.5".
    std::array<std::string, 4> out;
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        size_t dot = ip.find('.', start);
        if (dot == std::string_view::npos) {
            out[k] = std::string(ip.substr(start));
            return out;
        }
        out[k] = std::string(ip.substr(start, dot - start));
        start = dot + 1;
    }
    out[3] = std::string(ip.substr(start));
    return out;
}

bool badAddress(const std::string& ip) { return ip.empty() || !IsDottedQuad(ip) || HasIllegalChars(ip); }

}  // namespace

std::string ReverseZoneOfBlock(std::string_view lowest, std::string_view highest) {
    const auto a = octets(lowest);
    const auto b = octets(highest);
    int agree = 0;
    while (agree < 4 && a[agree] == b[agree] && !a[agree].empty()) ++agree;
    if (agree == 0) return {};
    std::string zone;
    for (int k = agree - 1; k >= 0; --k) {
        zone += a[k];
        zone += '.';
    }
    return zone + "IN-ADDR.ARPA";
}

void TreverseipFields::Show() {
    reversebox.clear();
    display.clear();
    displayIndex = -1;
    deleteEnabled = false;
    visible = true;
}

void addreversebtnClick(Workspace& ws, TreverseipFields& dlg) { dlg.Show(); }

void TreverseipFields::displayClick(int index) {
    // A click outside the list leaves the earlier choice as it was.
    if (index < 0 || index >= int(display.size())) return;
    displayIndex = index;
    deleteEnabled = true;
}

void TreverseipFields::Button1Click(Workspace& ws) {
    // All checks come before any change, so after a refusal the typed addresses are still there to
    // be corrected.
    if (badAddress(fromip)) {
        ws.prompter.message("Your first IP is entered incorrectly.", "Re-Enter");
        return;
    }
    if (badAddress(toip)) {
        ws.prompter.message("Your second IP is entered incorrectly.", "Re-Enter");
        return;
    }
    if (badAddress(primip)) {
        ws.prompter.message("Your primary server IP is entered incorrectly.", "Re-Enter");
        return;
    }
    const std::string zone = ReverseZoneOfBlock(fromip, toip);
    if (zone.empty()) {
        ws.prompter.message("Your first and second IP must begin with the same number.", "Re-Enter");
        return;
    }

    // Copies, because the input texts are cleared before the display text is built from them.
    const std::string lowest = fromip, highest = toip;
    fromip.clear();
    toip.clear();
    // The blanks separate zone and master; Button2Click splits the entry at them again.
    reversebox.push_back(zone + std::string(kFiveBlanks) + primip);
    display.push_back(lowest + " <--> " + highest + " on server: " + primip);
    primip.clear();
}

void TreverseipFields::deleteClick(Workspace& ws) {
    if (displayIndex < 0 || displayIndex >= int(display.size())) {
        ws.prompter.message("You must first make a selection.", "Error");
        return;
    }
    Button b =
        ws.prompter.ask(DialogKind::Confirmation, "Are you sure you want to delete " + display[displayIndex] + " ?",
                        {Button::Yes, Button::No});
    if (b == Button::Yes) {
        display.erase(display.begin() + displayIndex);
        if (displayIndex < int(reversebox.size())) reversebox.erase(reversebox.begin() + displayIndex);
        // The entries after the deleted one have moved up, so the old index would now point at a
        // different entry.
        displayIndex = -1;
    }
    deleteEnabled = false;
    fromip.clear();
    toip.clear();
}

bool TreverseipFields::Button2Click(Workspace& ws) {
    auto& lines = ws.main.secrevlines;
    auto& shown = ws.main.secrevdisplay;
    // New entries only go to the end, so cutting both lists back to these sizes undoes a failed
    // save completely.
    const size_t linesBefore = lines.size(), shownBefore = shown.size();

    for (size_t i = 0; i < reversebox.size(); ++i) {
        const std::string& entry = reversebox[i];
        const std::string zone(fieldAt(entry, 1));
        const std::string master = trimBlanks(afterBlankRun(entry, 1));
        shown.push_back(i < display.size() ? display[i] : std::string());
        lines.push_back("secondary" + std::string(kFiveBlanks) + zone + std::string(kFiveBlanks) + master +
                        std::string(kFiveBlanks) + zone + ".secondary.reverse.DNS");
    }
    if (!SaveBootFile(ws)) {
        lines.resize(linesBefore);
        shown.resize(shownBefore);
        // The dialog's own lists are untouched here, so the same entries can be saved again.
        return false;
    }
    LoadBootFile(ws, false);
    visible = false;
    FormHide();
    return true;
}

void TreverseipFields::FormHide() {
    visible = false;
    reversebox.clear();
    display.clear();
    displayIndex = -1;
    deleteEnabled = false;
    fromip.clear();
    toip.clear();
}

// Only the button's state is set; the index is not kept, so deletereversebtnClick is given the
// selection by its caller and checks it again.
void secrevdisplayClick(Workspace& ws, int index) {
    if (index >= 0 && index < int(ws.main.secrevdisplay.size())) ws.main.deletereversebtnEnabled = true;
}

void deletereversebtnClick(Workspace& ws, int selected) {
    auto& shown = ws.main.secrevdisplay;
    auto& lines = ws.main.secrevlines;
    if (selected < 0 || selected >= int(shown.size())) {
        ws.prompter.message("You must first make a selection.", "Error");
        return;
    }
    // A copy, since the erase below destroys the original and a failed save has to put it back.
    const std::string entry = shown[selected];
    Button b = ws.prompter.ask(DialogKind::Confirmation, "Are you sure you want to delete " + entry + " ?",
                               {Button::Yes, Button::No});
    if (b == Button::Yes) {
        // The shown list may be longer than the list of lines; an entry without a line is then
        // removed, and restored, on its own.
        const bool hasLine = selected < int(lines.size());
        const std::string line = hasLine ? lines[selected] : std::string();
        shown.erase(shown.begin() + selected);
        if (hasLine) lines.erase(lines.begin() + selected);
        if (SaveBootFile(ws)) {
            LoadBootFile(ws, false);
        } else {
            // Going back in at the same index keeps each shown text level with its line.
            shown.insert(shown.begin() + selected, entry);
            if (hasLine) lines.insert(lines.begin() + selected, line);
        }
    }
    ws.main.deletereversebtnEnabled = false;
}

bool resetrevmapClick(Workspace& ws) {
    ws.maindata.reverseignore.clear();
    // Stored now, so the emptied list holds whatever happens on the way out.
    SaveSettings(ws);
    ws.prompter.message("Vardolin must now be restarted. Exiting...", "Attention!");
    return true;
}

}  // namespace vardolin
