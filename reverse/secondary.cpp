/*
 * Handles the secondary zones of the boot file: showing them as a tree, searching it, and adding,
 * changing or deleting a zone. Handlers check the dialog fields, change the catalogue lines in the
 * workspace, and then call SaveBootFile; when that fails, the changed entries are put back. Adding
 * and deleting reload the boot file and rebuild the tree, whereas a modification updates the
 * grids, lists and tree node in place. The current zone in maindata links a mouse press on the
 * tree to a later edit or delete.
 */
#include "reverse/secondary.h"

#include <algorithm>
#include <stdexcept>

#include "core/dialogs.h"
#include "core/text.h"
#include "server/bootfile.h"

namespace vardolin {

namespace {

// Separates the three fields of a secondary line. BitBtn1Click rebuilds an old line with the same
// separator to find it again, so the places that use it must stay in step.
constexpr std::string_view kFiveBlanks = "     ";

// Position in secdns of the zone named `zone` (ASCII case ignored), -1 when absent.
int secdnsIndex(const Workspace& ws, std::string_view zone) {
    // The exact match is tried over the whole list first, so when two names differ only in case,
    // each finds its own position. The second pass serves names whose case has changed.
    const auto& secdns = ws.maindata.secdns;
    for (size_t i = 0; i < secdns.size(); ++i)
        if (secdns[i] == zone) return int(i);
    for (size_t i = 0; i < secdns.size(); ++i)
        if (equalsIgnoreCase(secdns[i], zone)) return int(i);
    return -1;
}

bool noZoneSelected(const Workspace& ws) { return trimBlanks(ws.maindata.secdnsname).empty(); }

// A name equal, ASCII case ignored, to a primary or secondary zone of the catalogue.
bool zoneExists(const Workspace& ws, std::string_view name) {
    auto same = [&](const std::string& z) { return equalsIgnoreCase(z, name); };
    return std::any_of(ws.maindata.primdns.begin(), ws.maindata.primdns.end(), same) ||
           std::any_of(ws.maindata.secdns.begin(), ws.maindata.secdns.end(), same);
}

}  // namespace

// --- TreeView2 ---

int SecondaryTree::nodeCount() const {
    // A root counts as one node plus its children, so two zones with one child each give 4.
    int n = 0;
    for (const auto& root : TreeView2) n += 1 + int(root.children.size());
    return n;
}

// Walks the roots while adding up their spans. With two zones of two nodes each, index 3 is past
// the first span (0 to 1) and inside the second (2 to 3), so the result is 1. An index past the
// last node gives -1.
int SecondaryTree::rootOf(int absolute) const {
    if (absolute < 0) return -1;
    int at = 0;
    for (size_t r = 0; r < TreeView2.size(); ++r) {
        int span = 1 + int(TreeView2[r].children.size());
        if (absolute < at + span) return int(r);
        at += span;
    }
    return -1;
}

// The offset within the root's span picks the node: 0 is the root itself, and k is child k - 1.
// With two zones of two nodes, index 3 gives root 1, offset 1 and so its first child. The pointer
// refers into TreeView2 and must not be kept across a rebuild.
const TreeNode* SecondaryTree::nodeAt(int absolute) const {
    int r = rootOf(absolute);
    if (r < 0) return nullptr;
    int at = 0;
    for (int i = 0; i < r; ++i) at += 1 + int(TreeView2[i].children.size());
    int offset = absolute - at;
    if (offset == 0) return &TreeView2[r];
    return &TreeView2[r].children[offset - 1];
}

// Shares the const lookup; the cast takes back only the const added here, since this overload runs
// on a non-const tree.
TreeNode* SecondaryTree::nodeAt(int absolute) {
    return const_cast<TreeNode*>(static_cast<const SecondaryTree*>(this)->nodeAt(absolute));
}

bool SecondaryTree::isRoot(int absolute) const {
    int r = rootOf(absolute);
    return r >= 0 && nodeAt(absolute) == &TreeView2[r];
}

// New nodes start collapsed. searchPosition is left alone, which lets FindSecondary rebuild the
// tree and still continue from its last match.
void FillSecondaryTree(Workspace& ws, SecondaryTree& tree) {
    tree.TreeView2.clear();
    tree.secfindlist.clear();

    auto& md = ws.maindata;
    // Sorting is done on copies because the order of secdns carries meaning: BitBtn1Click uses one
    // position for seclines, secdns and secfiles.
    md.secdnssort = md.secdns;
    sortIgnoreCase(md.secdnssort, false);
    md.secfilesort = md.secfiles;
    sortIgnoreCase(md.secfilesort, false);

    for (size_t n = 0; n < md.secdnssort.size(); ++n) {
        const std::string zone = md.secdnssort[n];
        // The loop counter is a sorted position, while SelectSecondaryZone is given the position
        // in the unsorted secdns, so the name has to be looked up again.
        int i = secdnsIndex(ws, zone);
        if (i >= 0) SelectSecondaryZone(ws, i);
        TreeNode node{zone, kSecondaryZoneImage, false, {}};
        node.children.push_back(TreeNode{std::string(kSecondaryRecord), kSecondaryRecordImage, false, {}});
        tree.TreeView2.push_back(std::move(node));
        // Pushed together with the root, so an index in secfindlist is also the root's index in
        // TreeView2. FindSecondary depends on this.
        tree.secfindlist.push_back(zone + " " + std::to_string(n));
    }
    tree.numsec = int(md.secdnssort.size());
}

void sectreesortClick(Workspace& ws, SecondaryTree& tree) {
    ws.prompter.setBusy(true);
    FillSecondaryTree(ws, tree);
    ws.prompter.setBusy(false);
}

void FindSecondary(Workspace& ws, SecondaryTree& tree) {
    ws.prompter.setBusy(true);
    // The rebuild collapses the whole tree, so after a search only the zone found is expanded.
    FillSecondaryTree(ws, tree);

    const int found = findZoneEntry(tree.secfindlist, tree.searchPosition, tree.gotosecfield);
    if (found >= 0) {
        if (found < int(tree.TreeView2.size())) tree.TreeView2[found].expanded = true;
        // The next search starts just after this match: a hit at position 2 stores 3.
        tree.searchPosition = found + 1;
        tree.gotosecCaption = "Again";
    } else {
        ws.prompter.message("No further entries could be found.", "Attention!");
        // Going back to 0 makes the next search start again at the top of the list.
        tree.searchPosition = 0;
        tree.gotosecCaption = "Find";
    }
    ws.prompter.setBusy(false);
}

// A new search text must not continue from a match of the old one, so position and caption go back
// to their starting state.
void gotosecfieldChange(SecondaryTree& tree, std::string text) {
    tree.gotosecfield = std::move(text);
    tree.searchPosition = 0;
    tree.gotosecCaption = "Find";
}

void TreeView2MouseDown(Workspace& ws, SecondaryTree& tree, MouseButton button, int x, int y, int node) {
    ws.maindata.xcoordsec = x;
    ws.maindata.ycoordsec = y;

    // For -1 or a child node this is false, so the current zone stays as it was.
    const bool onZone = tree.isRoot(node);
    if (onZone) {
        int i = secdnsIndex(ws, tree.nodeAt(node)->text);
        if (i >= 0) SelectSecondaryZone(ws, i);
    }
    if (button == MouseButton::Right) {
        // New and Delete are offered on a zone node only, because Delete acts on the current zone,
        // which has just been set from that node. The states are refreshed on a right press alone.
        tree.popup.New1 = onZone;
        tree.popup.Delete2 = onZone;
        tree.popup.Edit3 = true;
    }
}

// --- New secondary ---

void TcreatenewsecFields::Show(Workspace& ws) {
    newname.clear();
    ipone = ws.main.defaultsecondary;
    page = Page::One;
    visible = true;
}

void createsecwizClick(Workspace& ws, TcreatenewsecFields& dlg) { dlg.Show(ws); }

// The name is tested as typed and lowercased only once it has passed; the duplicate test ignores
// case, so "Zone.TLD" is refused when "zone.tld" exists. A refused name leaves the dialog on page
// One with the text intact.
void TcreatenewsecFields::Button1Click(Workspace& ws) {
    if (zoneExists(ws, newname)) {
        ws.prompter.message("A Zone by that name already exists.", "Attention!");
        return;
    }
    if (HasIllegalChars(newname)) {
        ws.prompter.message("You have entered bad characters in the name field. Re-Enter.", "Error.");
        return;
    }
    if (newname.empty()) {
        ws.prompter.message("You must first enter a Zone Name.", "Error.");
        return;
    }
    page = Page::Two;
    newname = toLowerAscii(newname);
}

void TcreatenewsecFields::Button3Click() { visible = false; }

void TcreatenewsecFields::Button2Click() { page = Page::One; }

// Relies on Button1Click having checked and lowercased newname; only the address is checked here.
// A refused address or a failed save leaves the dialog open with its fields unchanged.
void TcreatenewsecFields::OKBtnClick(Workspace& ws, SecondaryTree& tree) {
    if (HasIllegalChars(ipone)) {
        ws.prompter.message("You have entered bad characters in the name field. Re-Enter.", "Error.");
        return;
    }
    if (!IsDottedQuad(ipone)) {
        ws.prompter.message("You have entered an invalid IP address. Re-Enter.", "Error.");
        return;
    }

    ws.prompter.setBusy(true);
    auto& seclines = ws.main.seclines;
    // The line is the zone, five blanks, the address, five blanks and the file name, so "zone.tld"
    // gets the file "zone.tld.DNS". It goes in before the save because SaveBootFile receives
    // nothing but the workspace.
    seclines.push_back(newname + std::string(kFiveBlanks) + ipone + std::string(kFiveBlanks) + newname + ".DNS");
    if (!SaveBootFile(ws)) {
        // The user has been told; the catalogue keeps describing the file.
        seclines.pop_back();
        ws.prompter.setBusy(false);
        return;
    }
    // The reload has to come before the tree is filled: the tree is built from secdns, which this
    // method does not update itself.
    LoadBootFile(ws, false);
    newname.clear();
    FillSecondaryTree(ws, tree);
    visible = false;
    ws.prompter.setBusy(false);
}

// --- Modify secondary ---

void TreeView2DblClick(Workspace& ws, SecondaryTree& tree, TcreasecformFields& form, int node) {
    // Null covers both a click beside the nodes (-1) and an index past the end. Once this test is
    // passed, rootOf below cannot return -1.
    const TreeNode* clicked = tree.nodeAt(node);
    if (!clicked) return;
    // On a zone node the mouse press has already selected the zone; nothing more.
    if (tree.isRoot(node)) return;

    const int root = tree.rootOf(node);
    ws.maindata.fileclicksec = clicked->text;
    ws.maindata.zoneclicksec = tree.TreeView2[root].text;

    if (noZoneSelected(ws)) {
        ws.prompter.message("You must first select a Zone.", "Error");
        return;
    }

    // The row is searched by exact name first, and the loops stop at the first hit because row is
    // part of their condition. Rows with an empty name are passed over.
    const auto& grid = ws.main.secondarygrid;
    int row = -1;
    for (size_t r = 0; r < grid.size() && row < 0; ++r)
        if (!grid[r][0].empty() && grid[r][0] == ws.maindata.zoneclicksec) row = int(r);
    // A node renamed in this dialog keeps the name as typed; the grid holds it lowercased.
    for (size_t r = 0; r < grid.size() && row < 0; ++r)
        if (!grid[r][0].empty() && equalsIgnoreCase(grid[r][0], ws.maindata.zoneclicksec)) row = int(r);
    if (row < 0) {
        ws.prompter.message("You must first select a Zone.", "Error");
        return;
    }

    form.name = grid[row][0];
    // Splits the masters text into single addresses; BitBtn1Click joins them again when saving.
    form.secondaryips = splitFields(grid[row][1]);
    form.selected = -1;
    form.ipaddress.clear();
    // Row and root are remembered as plain positions, so they hold only while the grid and the
    // tree keep their order. BitBtn1Click checks their ranges before using them.
    form.editedRow = row;
    form.editedRoot = root;
    if (!form.name.empty() && form.name.back() == ' ') form.name.pop_back();
    form.visible = true;
}

void Edit3Click(Workspace& ws, SecondaryTree& tree, TcreasecformFields& form, int nodeAtLastPosition) {
    TreeView2DblClick(ws, tree, form, nodeAtLastPosition);
}

void TcreasecformFields::addsecClick(Workspace& ws) {
    // A refused address stays in the field for correction; an accepted one is moved to the list
    // and the field is emptied for the next. Duplicates are not filtered out.
    if (!IsDottedQuad(ipaddress) || HasIllegalChars(ipaddress)) {
        ws.prompter.message("Your IP address is entered incorrectly. Re-Enter.", "Error.");
        return;
    }
    secondaryips.push_back(ipaddress);
    ipaddress.clear();
}

void TcreasecformFields::deletesecClick(Workspace& ws) {
    if (selected < 0 || selected >= int(secondaryips.size())) {
        ws.prompter.message("You must first select an IP.", "Attention!");
        return;
    }
    secondaryips.erase(secondaryips.begin() + selected);
    // The entries after the erased one move up, so the old index would now point at a different
    // address.
    selected = -1;
}

// Checks the fields, finds the catalogue line that belongs to the edited row, replaces it in the
// lists and grids, and then saves. The boot file is not reloaded here, so each copy of the zone's
// data has to be updated by hand.
bool TcreasecformFields::BitBtn1Click(Workspace& ws, SecondaryTree& tree) {
    if (secondaryips.empty()) {
        ws.prompter.message("You must have at least one corresponding IP.", "Attention!");
        return false;
    }
    // The name goes into the boot line as one field: it must be there and hold
    // no blank or other barred character.
    if (name.empty()) {
        ws.prompter.message("You must first enter a Zone Name.", "Error.");
        return false;
    }
    if (HasIllegalChars(name)) {
        ws.prompter.message("You have entered bad characters in the name field. Re-Enter.", "Error.");
        return false;
    }
    auto& grid = ws.main.secondarygrid;
    if (editedRow < 0 || editedRow >= int(grid.size())) {
        ws.prompter.message("You must first select a Zone.", "Error");
        return false;
    }

    ws.prompter.setBusy(true);
    std::string masters;
    // Each address is followed by a blank, the last one too, so six blanks precede the file name
    // in the new line. The grid keeps the same trailing blank, which lets the next edit of this
    // row rebuild the line exactly.
    for (const auto& ip : secondaryips) masters += ip + " ";

    // The catalogue line of the edited row: the line the row was made from.
    const auto oldRow = grid[editedRow];
    // The line is put together from the three columns of the row and compared in lower case, since
    // the grid is lowercased while seclines may hold the name as typed. A line with different
    // spacing does not match.
    const std::string oldLine =
        toLowerAscii(oldRow[0] + std::string(kFiveBlanks) + oldRow[1] + std::string(kFiveBlanks) + oldRow[2]);
    auto& seclines = ws.main.seclines;
    int line = -1;
    for (size_t i = 0; i < seclines.size(); ++i)
        if (toLowerAscii(seclines[i]) == oldLine) {
            line = int(i);
            break;
        }

    if (line < 0) {
        // The grid no longer matches the catalogue; nothing would be written.
        ws.prompter.setBusy(false);
        ws.prompter.message("You must first select/create a Zone.", "Error");
        return false;
    }

    // The file name is derived from the zone name, so renaming a zone also changes the file named
    // in its line.
    const std::string file = name + ".DNS";
    const std::string newLine = name + std::string(kFiveBlanks) + masters + std::string(kFiveBlanks) + file;

    // Keep what is changed, to put it back when the boot file cannot be written.
    const std::string savedLine = seclines[line];
    auto& md = ws.maindata;
    // The same index is used in all three lists, so the names and files are touched only when both
    // lists reach that far. The flag also guards the restore below.
    const bool parallel = line < int(md.secdns.size()) && line < int(md.secfiles.size());
    const std::string savedDns = parallel ? md.secdns[line] : std::string();
    const std::string savedFile = parallel ? md.secfiles[line] : std::string();
    const bool hasDisplay = editedRow < int(ws.main.secondarygriddisplay.size());
    const auto savedDisplay = hasDisplay ? ws.main.secondarygriddisplay[editedRow] : Grid3::value_type{};

    // The grids hold their texts lowercased, like the load makes them, so the
    // selection by file name keeps finding the row.
    grid[editedRow] = {toLowerAscii(name), toLowerAscii(masters), toLowerAscii(file)};
    // The display grid shows just the first master. front() is valid because an empty list was
    // refused at the start.
    if (hasDisplay)
        ws.main.secondarygriddisplay[editedRow] = {toLowerAscii(name), toLowerAscii(secondaryips.front()),
                                                   toLowerAscii(file)};
    // The boot line keeps the name in the case it was typed; only the copies in the grids and
    // lists are lowercased.
    seclines[line] = newLine;
    if (parallel) {
        md.secdns[line] = toLowerAscii(name);
        md.secfiles[line] = toLowerAscii(file);
    }

    if (!SaveBootFile(ws)) {
        // Every entry changed above is put back, so the lists match the boot file line as it was.
        // The dialog stays open with the user's input.
        grid[editedRow] = oldRow;
        if (hasDisplay) ws.main.secondarygriddisplay[editedRow] = savedDisplay;
        seclines[line] = savedLine;
        if (parallel) {
            md.secdns[line] = savedDns;
            md.secfiles[line] = savedFile;
        }
        ws.prompter.setBusy(false);
        return false;
    }

    // The node is renamed where it stands, without sorting again, so it may be out of order until
    // the next FillSecondaryTree.
    if (editedRoot >= 0 && editedRoot < int(tree.TreeView2.size())) tree.TreeView2[editedRoot].text = name;
    visible = false;
    FormHide();
    ws.prompter.setBusy(false);
    return true;
}

void TcreasecformFields::Button1Click() {
    visible = false;
    FormHide();
}

// The master list and the selection are not cleared here; TreeView2DblClick sets them afresh
// whenever it opens the dialog.
void TcreasecformFields::FormHide() {
    name.clear();
    ipaddress.clear();
}

// --- Delete secondary ---

void deletesecondarybtnClick(Workspace& ws, SecondaryTree& tree) {
    try {
        if (noZoneSelected(ws)) {
            ws.prompter.message("You must first select a Zone.", "Error");
            return;
        }
        // "ON" skips the confirmation for a single deletion: the setting is turned off at once, so
        // the next deletion asks again.
        if (ws.maindata.stealth == "ON") {
            ws.maindata.stealth = "OFF";
        } else {
            Button b = ws.prompter.messageButtons("Are you sure you want to delete " + ws.maindata.secdnsname + "?",
                                                  "Question!", {Button::OK, Button::Cancel});
            if (b != Button::OK) return;
        }
        ws.prompter.setBusy(true);
        ShowProgress(ws.prompter, 50);
        DeleteSecondary(ws);
        ShowProgress(ws.prompter, 75);
        // Runs whether or not the deletion succeeded. After a failed save DeleteSecondary has put
        // the line back, so the zone appears in the tree again.
        FillSecondaryTree(ws, tree);
        ShowProgress(ws.prompter, 100);
        HideProgress(ws.prompter);
        ws.prompter.setBusy(false);
    } catch (const std::out_of_range&) {
        // The exception may come from the middle of the work, so the progress display and the busy
        // state are ended here before the message is shown.
        HideProgress(ws.prompter);
        ws.prompter.setBusy(false);
        ws.prompter.message("You must first select/create a Zone.", "Error");
    }
}

// Takes the zone's line out of seclines, saves, and reloads on success. If no line carries the
// name, nothing is removed, but the boot file is still saved and reloaded.
bool DeleteSecondary(Workspace& ws) {
    auto& md = ws.maindata;
    const std::string zone = trimBlanks(md.secdnsname);
    ws.debug.line("--Begin Deleting Secondary: " + zone);

    // The selection is emptied before the save and kept in copies, because a failed write must
    // leave the zone selected as before. The trimmed name was taken earlier, while secdnsname
    // still held it.
    const std::string savedName = md.secdnsname;
    const std::string savedMasters = md.secipaddr;
    md.secdnsname.clear();
    md.secipaddr.clear();

    // The catalogue keeps zone names as the boot file wrote them, the selection
    // holds them lowercased: compare without regard to case.
    auto& seclines = ws.main.seclines;
    int removed = -1;
    std::string removedLine;
    for (size_t i = 0; i < seclines.size(); ++i)
        if (equalsIgnoreCase(fieldAt(seclines[i], 1), zone)) {
            removed = int(i);
            removedLine = seclines[i];
            seclines.erase(seclines.begin() + long(i));
            break;
        }

    if (!SaveBootFile(ws)) {
        // The line returns to its old position, not to the end, so it keeps its place among the
        // other lines.
        if (removed >= 0) seclines.insert(seclines.begin() + removed, removedLine);
        md.secdnsname = savedName;
        md.secipaddr = savedMasters;
        ws.debug.line("--End Deleting Secondary: " + zone);
        return false;
    }
    LoadBootFile(ws, false);
    ws.debug.line("--End Deleting Secondary: " + zone);
    return true;
}

}  // namespace vardolin
