/*
 * Questions names on the name-server, alias and mail-server pages that match no host name, and
 * lets the user take one of the wizard's hosts instead. HostRecordPrompt decides whether to ask;
 * on Yes, ShowWizHostSelect fills a picker through FormShow and runs it until selectnsClick or
 * cancelnsClick clears its visible flag. A pick goes straight into the wizard's fields, so callers
 * must read their field again after the prompt.
 */
#include "zones/wizhost.h"

#include "core/prompter.h"

namespace vardolin {

namespace {

constexpr std::string_view kWords[] = {"one", "two", "three", "four", "five"};
constexpr std::string_view kOrdinals[] = {"first", "second", "third", "fourth", "fifth"};

// Rows count from 1 and the word tables from 0, so this test must come before the row - 1 lookup:
// row 5 reads entry 4, while 0 or 6 yields an empty word or no field.
bool validRow(int row) { return row >= 1 && row <= 5; }

// The field a pick goes into: by the picker's title and row; nullptr when the
// title is none of the three.
std::string* targetField(TprimarywizFields& wiz, std::string_view title, int row) {
    if (!validRow(row)) return nullptr;
    if (title == kNameServerSelection) return &wiz.nameServer(row);
    if (title == kAliasHostSelection) return &wiz.aliasTarget(row);
    if (title == kMailServerSelection) return &wiz.mailServer(row);
    return nullptr;
}

}  // namespace

std::string_view RowWord(int row) { return validRow(row) ? kWords[row - 1] : std::string_view(); }
std::string_view RowOrdinal(int row) { return validRow(row) ? kOrdinals[row - 1] : std::string_view(); }

void FormShow(const TprimarywizFields& wiz, Twizhostselect& picker) {
    picker.hostaddrs.clear();
    for (int k = 1; k <= 5; ++k) picker.hostaddrs.push_back(wiz.hostName(k));
    picker.ItemIndex = -1;
    picker.visible = true;
}

bool selectnsClick(Workspace& ws, TprimarywizFields& wiz, Twizhostselect& picker) {
    const int i = picker.ItemIndex;
    // The list keeps the rows' places, so empty rows stand in it; choosing one
    // would empty the field that the page has just accepted.
    if (i < 0 || static_cast<size_t>(i) >= picker.hostaddrs.size() || picker.hostaddrs[size_t(i)].empty()) {
        ws.prompter.message("You must select one item to continue.", "Attention!");
        return false;
    }
    // A title or row that names no field writes nothing, yet the picker still closes and the
    // result is true.
    if (std::string* field = targetField(wiz, picker.Caption, picker.number)) *field = picker.hostaddrs[size_t(i)];
    picker.visible = false;
    return true;
}

void cancelnsClick(Twizhostselect& picker) { picker.visible = false; }

void ShowWizHostSelect(Workspace& ws, TprimarywizFields& wiz, std::string_view title, int row) {
    Twizhostselect picker;
    picker.Caption = std::string(title);
    picker.number = row;
    FormShow(wiz, picker);
    while (picker.visible) {
        const Prompter::ListPick pick = ws.prompter.pickFromList(picker.Caption, picker.Label1, picker.hostaddrs);
        if (!pick.select) {
            cancelnsClick(picker);
            break;
        }
        picker.ItemIndex = pick.index;
        // A refused entry leaves visible set, so the loop offers the list again; the returned
        // value is not needed here.
        selectnsClick(ws, wiz, picker);
    }
}

bool HostRecordPrompt(Workspace& ws, TprimarywizFields& wiz, std::string_view kind, int row, const std::string& n,
                      std::string_view pickerTitle) {
    bool anyHost = false;
    for (int k = 1; k <= 5; ++k) {
        // The match is exact, letter case included, so n must already be in the absolute form that
        // page 2 stored for its hosts.
        if (wiz.hostName(k) == n) return true;
        if (!wiz.hostName(k).empty()) anyHost = true;
    }

    const std::string lead =
        "You have not defined a host address record for " + std::string(kind) + " " + std::string(RowWord(row)) + ". ";
    Button pressed;
    if (anyHost) {
        pressed = ws.prompter.ask(DialogKind::Information,
                                  lead +
                                      "Press \"YES\" to select from the list of already defined host addresses, "
                                      "\"OK\" to proceed anyways, or \"CANCEL\" to re-enter.",
                                  {Button::Yes, Button::OK, Button::Cancel});
    } else {
        pressed = ws.prompter.ask(DialogKind::Information,
                                  lead +
                                      "You have not created any host addresses to choose from. Click \"OK\" to "
                                      "proceed anyways, or \"CANCEL\" to re-enter.",
                                  {Button::OK, Button::Cancel});
    }

    if (pressed == Button::Yes) {
        // n may refer to the very field the pick overwrites, so it must not be read after this
        // call. Cancelling the picker also goes on, with the typed name kept.
        ShowWizHostSelect(ws, wiz, pickerTitle, row);
        return true;
    }
    // A box closed without a button is taken as Cancel: the page stays.
    return pressed == Button::OK;
}

}  // namespace vardolin
