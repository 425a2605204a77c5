/*
 * Keeps an in-memory tree of zones, categories and records in step with the zone catalogue, and
 * runs the mouse, menu and search commands on it. FillPrimaryTree makes zone nodes with bare
 * categories; TreeView1Expanding loads one zone and fills in its records. A mouse press stores a
 * NodeRef in PrimaryTree::clicked; a later record command reads it back, looks the zone up in the
 * catalogue, reloads it into the workspace and only then opens an editor. Node changes come back
 * through the notifications subscribed in FollowPrimaryTree and, for records, again apply at the
 * clicked place.
 */
#include "zones/zonetree.h"

#include <utility>

#include "core/text.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "zones/newprimfile.h"
#include "zones/notifications.h"
#include "zones/soa.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

// Shown by New and Delete when the clicked zone has no usable catalogue entry; the double-click
// has its own wording.
constexpr std::string_view kSystemError = "System error while in zone processing. Please restore from backup.";

// The text before the first blank.
std::string_view firstField(std::string_view s) { return s.substr(0, std::min(s.find(' '), s.size())); }

// Tests the sign before the cast, because NodeRef uses -1 for "not given" and a negative value
// cast to size_t would become a huge number.
bool inRange(int i, size_t size) { return i >= 0 && size_t(i) < size; }

// Position in primdns of the entry equal to `caption` exactly; -1 for none.
int primdnsExact(const Workspace& ws, std::string_view caption) {
    // This search looks at primdns alone, so a hit does not prove that primfiles has an entry at
    // that position. Callers hand the position to SelectPrimaryZone before relying on a file.
    const auto& dns = ws.maindata.primdns;
    for (size_t i = 0; i < dns.size(); ++i)
        if (dns[i] == caption) return int(i);
    return -1;
}

// Zone lookup of the commands: the catalogue entry whose zone name equals
// `zone` without regard to case; -1 for none.
int primdnsIgnoreCase(const Workspace& ws, std::string_view zone) {
    // The loop also stops at the end of primfiles, so any position returned is valid in both
    // lists. Callers index primfiles with it without a further check.
    const auto& dns = ws.maindata.primdns;
    for (size_t i = 0; i < dns.size() && i < ws.maindata.primfiles.size(); ++i)
        if (equalsIgnoreCase(dns[i], zone)) return int(i);
    return -1;
}

// The lookup of New and Delete: the zone and its file become current.
bool lookUpZone(Workspace& ws) {
    // Takes its input from zoneclick, which the caller must set from the clicked node first. On
    // failure primdnsname and primfilename keep their earlier values, so the caller has to stop
    // there rather than go on with another zone's names.
    const int i = primdnsIgnoreCase(ws, ws.maindata.zoneclick);
    if (i < 0) return false;
    ws.maindata.primdnsname = ws.maindata.zoneclick;
    ws.maindata.primfilename = ws.maindata.primfiles[size_t(i)];
    return true;
}

// Reloads the current zone and its display lists. A zone whose file could not
// be read, or whose reading stopped part-way, is not worked on: a save of what
// was read would drop the rest of the file.
bool reloadZone(Workspace& ws, std::string_view zoneName) {
    // Reads the file named by primfilename, so the names must have been set for this zone before
    // the call. When loading fails the display lists are not refreshed and the caller must not
    // open an editor.
    if (!LoadZone(ws, ws.maindata.primfilename, zoneName)) return false;
    RefreshZoneViews(ws);
    return true;
}

// Used for the six fixed categories and for "Other Records"; the node starts closed and without
// children.
TreeNode categoryNode(std::string_view caption) {
    return TreeNode{std::string(caption), kCategoryNodeImage, false, {}};
}

// The six category nodes of a zone, without records.
std::vector<TreeNode> emptyCategories() {
    // The order of kZoneCategories fixes the rows: zoneChildren fills the nodes by number, and
    // NodeRef::readOnly takes every row from kOtherRecordsRow on as read-only. A new category has
    // to be added in all these places together.
    std::vector<TreeNode> v;
    v.reserve(kZoneCategories.size());
    for (std::string_view c : kZoneCategories) v.push_back(categoryNode(c));
    return v;
}

// True for the categories whose "@" captions show the zone name.
bool atShowsZone(std::string_view category) {
    // Aliases and responsible persons are left out, so an "@" there stays "@" in the tree.
    return category == kNameServers || category == kMailServers || category == kHostAddresses;
}

// The single-node counterpart of addRecords, so that a record added or renamed by an editor looks
// the same as after reopening the zone. In zone example.org, "@" under Mail Servers becomes
// "example.org"; under Aliases it stays "@".
std::string recordCaption(std::string_view category, std::string_view caption, const std::string& zone) {
    if (caption == "@" && atShowsZone(category)) return zone;
    return std::string(caption);
}

// Record nodes of one category from a display list; `caption` picks the
// node's caption out of a display item.
template <class Pick>
void addRecords(TreeNode& category, const ShownList& display, const std::string& zone, Pick caption) {
    // Makes one node per display item in list order, with no item skipped, merged or sorted. That
    // keeps child k equal to record k, which the commands depend on when they pass a position to
    // an editor.
    category.children.reserve(display.size());
    const bool mapAt = atShowsZone(category.text);
    for (const std::string& item : display) {
        const std::string_view c = caption(std::string_view(item));
        if (mapAt && c == "@") category.children.push_back(TreeNode{zone, kRecordNodeImage, false, {}});
        else category.children.push_back(TreeNode{std::string(c), kRecordNodeImage, false, {}});
    }
}

// "Other Records" with one node per kept entry of the loaded zone.
TreeNode otherRecordsNode(const TextList& entries) {
    // The node is built only for a zone that has such entries, since the caller tests the list
    // first.
    TreeNode n = categoryNode(kOtherRecords);
    n.children.reserve(entries.size());
    // The caption shows just the first line, so the complete entry is stored in the node as well.
    for (std::string_view e : entries)
        n.children.push_back(TreeNode{OtherLineCaption(e), kOtherLineNodeImage, false, {}, std::string(e)});
    return n;
}

// The children of an opened zone, from the loaded zone's display lists.
std::vector<TreeNode> zoneChildren(const Workspace& ws, const std::string& zone) {
    // Works only from the lists in createprimary, so the right zone must have been loaded and
    // RefreshZoneViews called beforehand. The zone argument serves only to replace "@" in
    // captions.
    const auto& z = ws.createprimary;
    std::vector<TreeNode> v = emptyCategories();
    // Row 0 is "Update Timing". Its children are the fixed value names, not the values, so they do
    // not depend on what the file holds.
    auto& soa = v[0].children;
    soa.reserve(kSoaValueNodes.size());
    for (std::string_view s : kSoaValueNodes) soa.push_back(TreeNode{std::string(s), kRecordNodeImage, false, {}});
    // Name server: the target; mail server: the host; host, alias, person: the owner.
    addRecords(v[1], z.nameserversdisplay, zone, [](std::string_view d) { return d; });
    // The display items from here on carry further fields after a blank, so firstField cuts the
    // caption: "mail 10" would give "mail". An item without a blank is used whole.
    addRecords(v[2], z.mailserversdisplay, zone, firstField);
    addRecords(v[3], z.hostaddrsdisplay, zone, firstField);
    addRecords(v[4], z.aliasesdisplay, zone, firstField);
    addRecords(v[5], z.responsibledisplay, zone, firstField);
    // Appended last so that it lands on row 6, which is kOtherRecordsRow; any other row would make
    // the read-only test miss it.
    if (!z.otherlines.empty()) v.push_back(otherRecordsNode(z.otherlines));
    return v;
}

// The remembered node when it still exists.
std::optional<NodeRef> clickedNode(const PrimaryTree& tree) {
    // The remembered NodeRef is only a set of row numbers, and the tree can have changed since the
    // press. Checking here lets the commands dereference tree.node for this place without testing
    // for null.
    if (!tree.clicked || !tree.node(*tree.clicked)) return std::nullopt;
    return tree.clicked;
}

// Replaces the children of `parent` (a zone node), telling the observer.
void replaceChildren(PrimaryTree& tree, NodeRef parent, std::vector<TreeNode> children) {
    // Removal and insertion are announced as two separate steps, because a view needs row ranges
    // that match the tree at each moment. The last row is inclusive, so seven children are
    // reported as 0 to 6.
    TreeNode* n = tree.node(parent);
    if (!n) return;
    // Empty lists are skipped: with no children the last row would come out as -1, which is not a
    // valid range.
    if (!n->children.empty()) {
        if (tree.observer) tree.observer->beginRemove(parent, 0, int(n->children.size()) - 1);
        std::vector<TreeNode>().swap(n->children);
        if (tree.observer) tree.observer->endRemove();
    }
    if (!children.empty()) {
        if (tree.observer) tree.observer->beginInsert(parent, 0, int(children.size()) - 1);
        n->children = std::move(children);
        if (tree.observer) tree.observer->endInsert();
    }
}

// Captions of a record node, its category and its zone, into fileclick,
// typeclick and zoneclick; and the record's position n: 0 under "Update
// Timing", otherwise the position of the first sibling with the same caption.
int rememberRecord(Workspace& ws, const PrimaryTree& tree, NodeRef ref) {
    // Requires a place that exists and is of level 3, since nothing is tested for null here; both
    // callers check this first.
    const TreeNode& zone = *tree.node({ref.zone, -1, -1});
    const TreeNode& category = zone.children[size_t(ref.category)];
    const TreeNode& record = category.children[size_t(ref.record)];
    auto& md = ws.maindata;
    md.fileclick = record.text;
    md.typeclick = category.text;
    md.zoneclick = zone.text;
    // The 0 is only a filler: SOA values are opened by their name in fileclick, and Delete turns
    // this category away before using a position.
    if (md.typeclick == kUpdateTiming) return 0;
    for (size_t i = 0; i < category.children.size(); ++i)
        if (category.children[i].text == md.fileclick) return int(i);
    return ref.record;
}

// Opens the editor for a new record of the given kind. The index "-1" stands for no existing
// record and is set before FormShow, so that the form does not start with the index of a record
// edited earlier. Expects the zone to be loaded already; a kind without an editor gives None.
OpenedEditor showNew(Workspace& ws, RecordEditors& editors, std::string_view kind) {
    auto& cp = ws.createprimary;
    if (kind == kNameServers) {
        cp.nameserverindex = "-1";
        FormShow(ws, editors.primnameadd);
        return OpenedEditor::NameServer;
    }
    if (kind == kMailServers) {
        cp.mailserverindex = "-1";
        FormShow(ws, editors.primmailadd);
        return OpenedEditor::MailServer;
    }
    if (kind == kHostAddresses) {
        cp.hostaddrindex = "-1";
        FormShow(ws, editors.primhostadd);
        return OpenedEditor::Host;
    }
    if (kind == kAliases) {
        cp.aliasesindex = "-1";
        FormShow(ws, editors.primaliasaddform);
        return OpenedEditor::Alias;
    }
    if (kind == kResponsiblePersons) {
        NewResponsible(ws);
        return OpenedEditor::Responsible;
    }
    return OpenedEditor::None;
}

}  // namespace

// Cuts at the first line break, turns tabs into blanks and trims the end before deciding on the
// suffix. An entry of "a", tab, "b", blank, line break, "c" gives "a b (...)"; if only blanks
// follow the line break, it gives "a b". An empty entry gives an empty caption.
std::string OtherLineCaption(std::string_view entry) {
    const size_t nl = entry.find('\n');
    std::string caption(entry.substr(0, nl));
    for (char& c : caption)
        if (c == '\t') c = ' ';
    while (!caption.empty() && (caption.back() == ' ' || caption.back() == '\r')) caption.pop_back();
    // Further lines count only when they hold something.
    if (nl != std::string_view::npos && entry.find_first_not_of(" \t\r\n", nl) != std::string_view::npos)
        caption += " (...)";
    return caption;
}

// --- PrimaryTree ---

const std::vector<TreeNode>* PrimaryTree::childrenOf(NodeRef parent) const {
    // Any negative zone row counts as the invisible root, whose children are the zone nodes
    // themselves.
    if (parent.zone < 0) return &TreeView1;
    const TreeNode* n = node(parent);
    return n ? &n->children : nullptr;
}

// Walks down one level at a time and checks each row against the current children, so an outdated
// NodeRef gives nullptr instead of a read past the end. The pointer is good only until the vector
// that holds the node changes.
const TreeNode* PrimaryTree::node(NodeRef ref) const {
    if (!inRange(ref.zone, TreeView1.size())) return nullptr;
    const TreeNode* n = &TreeView1[size_t(ref.zone)];
    // A record row without a category row names no place, so {2, -1, 0} gives nullptr while {2,
    // -1, -1} gives zone 2.
    if (ref.category < 0) return ref.record < 0 ? n : nullptr;
    if (!inRange(ref.category, n->children.size())) return nullptr;
    n = &n->children[size_t(ref.category)];
    if (ref.record < 0) return n;
    if (!inRange(ref.record, n->children.size())) return nullptr;
    return &n->children[size_t(ref.record)];
}

TreeNode* PrimaryTree::node(NodeRef ref) {
    // Shares the walk of the const overload; taking the const away again is allowed because this
    // object is not const.
    return const_cast<TreeNode*>(static_cast<const PrimaryTree*>(this)->node(ref));
}

// --- building, Sort, Find ---

void FillPrimaryTree(Workspace& ws, PrimaryTree& tree) {
    // Every zone loses its loaded records and is closed again, since all nodes are made anew with
    // bare categories. searchPosition is left alone, which lets "Again" carry on after the
    // rebuild.
    auto& md = ws.maindata;
    if (tree.observer) tree.observer->beginReset();
    std::vector<TreeNode>().swap(tree.TreeView1);
    tree.primfindlist.clear();
    // A NodeRef is only row numbers, so after a rebuild the old one could point at a different
    // zone.
    tree.clicked.reset();

    // Cleaned in place before the copy is taken, because node captions come from the copy and are
    // later matched exactly against primdns by primdnsExact.
    for (std::string& zone : md.primdns) zone = StripToNameChars(zone);
    md.primdnssort = md.primdns;
    sortIgnoreCase(md.primdnssort, false);
    // The two sorted lists are ordered independently, so row k of one does not belong to row k of
    // the other. Only the unsorted primdns and primfiles pair up by position.
    md.primfilesort = md.primfiles;
    sortIgnoreCase(md.primfilesort, false);

    tree.TreeView1.reserve(md.primdnssort.size());
    tree.primfindlist.reserve(md.primdnssort.size());
    for (size_t k = 0; k < md.primdnssort.size(); ++k) {
        const std::string& zone = md.primdnssort[k];
        tree.TreeView1.push_back(TreeNode{zone, kZoneNodeImage, false, emptyCategories()});
        // Filled in the same loop as TreeView1, so entry k stands for tree row k; the zone at row
        // 4 gives "example.org 4".
        tree.primfindlist.push_back(zone + " " + std::to_string(k));
    }

    md.primfilename.clear();
    tree.numprim = int(md.primdns.size());
    if (tree.observer) tree.observer->endReset();
}

// Sorting is simply a rebuild, as FillPrimaryTree always sorts; it therefore also closes opened
// zones and forgets the clicked node.
void primtreesortClick(Workspace& ws, PrimaryTree& tree) {
    ws.prompter.setBusy(true);
    FillPrimaryTree(ws, tree);
    ws.prompter.setBusy(false);
}

void FindPrimary(Workspace& ws, PrimaryTree& tree) {
    ws.prompter.setBusy(true);
    // The rebuild comes before the search so that the list searched and the tree rows agree with
    // the present catalogue.
    FillPrimaryTree(ws, tree);

    const int found = findZoneEntry(tree.primfindlist, tree.searchPosition, tree.gotofield);
    if (found >= 0) {
        // The next search starts one entry further on: after a hit at row 4 it begins at 5, so
        // "Again" does not find the same zone twice.
        tree.searchPosition = found + 1;
        // The position in primfindlist serves directly as the zone row, since both lists are
        // filled in step.
        const NodeRef zone{found, -1, -1};
        TreeView1Expanding(ws, tree, zone);
        if (tree.observer) tree.observer->expandedByCommand(zone);
        tree.gotoprimCaption = "Again";
    } else {
        ws.prompter.message("No further entries could be found.", "Attention!");
        // Going back to 0 makes the next click search from the top again.
        tree.searchPosition = 0;
        tree.gotoprimCaption = "Find";
    }
    ws.prompter.setBusy(false);
}

void gotofieldChange(PrimaryTree& tree, std::string text) {
    tree.gotofield = std::move(text);
    // A position reached with the old text would skip earlier matches of the new one.
    tree.searchPosition = 0;
    tree.gotoprimCaption = "Find";
}

// --- mouse press and menu states ---

PopupMenu1 PopupStatesFor(const PrimaryTree& tree, NodeRef ref) {
    // The three values stand for New, Delete and Edit, in that order. Tested first because "Other
    // Records" and its entries have levels 2 and 3 and would otherwise get the states of ordinary
    // nodes.
    if (ref.readOnly()) return {false, false, false};
    switch (ref.level()) {
        // A zone node offers only Delete, and below it a category offers only New.
        case 1: return {false, true, false};
        case 2: {
            const TreeNode* n = tree.node(ref);
            if (n && n->text == kUpdateTiming) return {false, false, false};
            return {true, false, false};
        }
        default: {
            const TreeNode* parent = tree.node(ref.parent());
            // SOA values can be edited but not deleted; all other records allow both.
            if (parent && parent->text == kUpdateTiming) return {false, false, true};
            return {false, true, true};
        }
    }
}

void TreeView1MouseDown(Workspace& ws, PrimaryTree& tree, bool rightButton, int x, int y, std::optional<NodeRef> ref) {
    ws.maindata.xcoord = std::to_string(x);
    ws.maindata.ycoord = std::to_string(y);
    const TreeNode* n = ref ? tree.node(*ref) : nullptr;
    if (!n) {
        // A press beside the nodes forgets the earlier one, so that a menu command cannot act on a
        // node the user no longer points at. The pop-up states are left as they were.
        tree.clicked.reset();
        return;
    }
    tree.clicked = ref;
    const int i = primdnsExact(ws, n->text);
    if (i >= 0) SelectPrimaryZone(ws, i);
    if (rightButton) tree.popup = PopupStatesFor(tree, *ref);
}

// --- opening and closing nodes ---

void TreeView1Expanding(Workspace& ws, PrimaryTree& tree, NodeRef ref) {
    if (ref.level() != 1) return;
    TreeNode* n = tree.node(ref);
    if (!n) return;
    // The position may be -1 here; the result of SelectPrimaryZone decides whether to go on.
    const int i = primdnsExact(ws, n->text);
    // A zone without its file in the catalogue is not opened: the names
    // of the zone selected before would load another zone under this node.
    if (!SelectPrimaryZone(ws, i)) return;
    n->expanded = true;

    // Records from an earlier opening are taken away before loading, so they are not on show while
    // the file is read.
    replaceChildren(tree, ref, emptyCategories());
    // Unlike reloadZone, the result is not looked at: opening a node only displays, and New, Edit
    // and Delete load the zone again with the check before an editor works on it.
    LoadZone(ws, ws.maindata.primfilename, ws.maindata.primdnsname);
    RefreshZoneViews(ws);
    // Looked up again instead of reusing n, which would dangle if the tree had been changed during
    // the loading.
    if (!tree.node(ref)) return;
    const std::string zone = tree.node(ref)->text;
    replaceChildren(tree, ref, zoneChildren(ws, zone));
}

void TreeView1Collapsed(PrimaryTree& tree, NodeRef ref) {
    // The children stay in the tree; the next opening replaces them.
    if (TreeNode* n = tree.node(ref)) n->expanded = false;
}

// --- Edit, New, Delete ---

OpenedEditor TreeView1DblClick(Workspace& ws, PrimaryTree& tree, RecordEditors& editors) {
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref || ref->level() != 3 || ref->readOnly()) return OpenedEditor::None;
    // The position comes from the tree rows but is used on the list loaded afresh below, which
    // works because both follow the order of the record list.
    const int n = rememberRecord(ws, tree, *ref);
    auto& md = ws.maindata;

    const int i = primdnsIgnoreCase(ws, md.zoneclick);
    if (i < 0) {
        ws.prompter.ask(DialogKind::Information,
                        "There was a file/domain correlation error while trying to load " + md.zoneclick +
                            " data files. Please restore your server.",
                        {Button::OK});
        return OpenedEditor::None;
    }
    md.primdnsname = md.zoneclick;
    md.primfilename = md.primfiles[size_t(i)];
    SelectPrimaryZone(ws, i);
    // The zone is read again right before editing, so the editor does not start from lists that
    // belong to another zone opened in the meantime.
    if (!reloadZone(ws, md.primdnsname)) return OpenedEditor::None;

    const std::string& kind = md.typeclick;
    if (kind == kUpdateTiming) {
        // Only the six known value names open the SOA editor; any other caption gives None.
        for (std::string_view v : kSoaValueNodes) {
            if (md.fileclick == v) {
                OpenSoaField(ws, true, md.fileclick);
                return OpenedEditor::Soa;
            }
        }
        return OpenedEditor::None;
    }
    if (kind == kNameServers)
        return OpenNameServer(ws, editors.primnameadd, n, false) ? OpenedEditor::NameServer : OpenedEditor::None;
    if (kind == kMailServers)
        return OpenMailServer(ws, editors.primmailadd, n, false) ? OpenedEditor::MailServer : OpenedEditor::None;
    if (kind == kHostAddresses)
        return OpenHost(ws, editors.primhostadd, n, false) ? OpenedEditor::Host : OpenedEditor::None;
    if (kind == kAliases)
        return OpenAlias(ws, editors.primaliasaddform, n, false) ? OpenedEditor::Alias : OpenedEditor::None;
    if (kind == kResponsiblePersons)
        return OpenResponsible(ws, n, false) ? OpenedEditor::Responsible : OpenedEditor::None;
    return OpenedEditor::None;
}

OpenedEditor Edit2Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors) {
    return TreeView1DblClick(ws, tree, editors);
}

// Accepts only a category node outside "Other Records". The zone is looked up before the kind is
// tested, so New on "Update Timing" still makes the zone current and then opens nothing.
OpenedEditor Modify1Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors) {
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref || ref->level() != 2 || ref->readOnly()) return OpenedEditor::None;
    const std::string kind = tree.node(*ref)->text;
    ws.maindata.zoneclick = tree.node(ref->parent())->text;

    if (!lookUpZone(ws)) {
        ws.prompter.message(kSystemError, "Attention!");
        return OpenedEditor::None;
    }
    if (kind == kUpdateTiming) return OpenedEditor::None;
    if (!reloadZone(ws, ws.maindata.zoneclick)) return OpenedEditor::None;
    return showNew(ws, editors, kind);
}

// Record deletion checks in a fixed order: a kind that can be deleted, the zone found, the zone
// reloaded, the user's consent. Nothing is handed to an editor unless all four hold, and each way
// out before that leaves the tree unchanged.
void Delete1Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors) {
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref) return;
    const TreeNode* n = tree.node(*ref);
    if (ref->level() == 1 && !n->children.empty() && n->children.front().text == kUpdateTiming) {
        // Only the workspace is passed on, so the zone has to be the current one; the mouse press
        // on the node went through SelectPrimaryZone for that.
        deleteprimClick(ws);
        return;
    }
    if (ref->level() != 3 || ref->readOnly()) return;

    const int pos = rememberRecord(ws, tree, *ref);
    auto& md = ws.maindata;
    const std::string kind = md.typeclick;
    std::string_view question;
    if (kind == kNameServers) question = "Are you sure you want to delete this Name Server?";
    else if (kind == kMailServers) question = "Are you sure you want to delete this Mail Server?";
    else if (kind == kHostAddresses) question = "Are you sure you want to delete this Host Address?";
    else if (kind == kAliases) question = "Are you sure you want to delete this Alias?";
    else if (kind == kResponsiblePersons) question = "Are you sure you want to delete this Responsible Person entry?";
    else return;  // SOA values cannot be deleted

    if (!lookUpZone(ws)) {
        ws.prompter.message(kSystemError, "Attention!");
        return;
    }
    if (!reloadZone(ws, md.zoneclick)) return;

    if (ws.prompter.messageButtons(question, "Question!", {Button::OK, Button::Cancel}) != Button::OK) return;

    // The final true is what tells these calls apart from Edit, which passes false with the same
    // kind of position. The last branch needs no test, because the other kinds have already
    // returned above.
    if (kind == kNameServers) {
        OpenNameServer(ws, editors.primnameadd, pos, true);
    } else if (kind == kMailServers) {
        OpenMailServer(ws, editors.primmailadd, pos, true);
    } else if (kind == kHostAddresses) {
        editors.primhostadd.delebox = "YES";
        OpenHost(ws, editors.primhostadd, pos, true);
        // A record that was no longer there leaves the request behind; it must
        // not reach a later delete that should leave the tree alone.
        editors.primhostadd.delebox.clear();
    } else if (kind == kAliases) {
        OpenAlias(ws, editors.primaliasaddform, pos, true);
    } else {
        OpenResponsible(ws, pos, true);
    }
}

// --- the editors' node changes ---

void AddRecordNode(PrimaryTree& tree, const std::string& caption) {
    // Needs the clicked node to be a category, as it is after New; otherwise nothing is added.
    // clicked stays on the category, so several records can be added one after another.
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref || ref->level() != 2 || ref->readOnly()) return;
    TreeNode* category = tree.node(*ref);
    const std::string& zone = tree.node(ref->parent())->text;
    TreeNode child{recordCaption(category->text, caption, zone), kRecordNodeImage, false, {}};
    // The new node goes to the end, so the first and last inserted row both equal the present
    // number of children: with three records, row 3.
    const int row = int(category->children.size());
    if (tree.observer) tree.observer->beginInsert(*ref, row, row);
    category->children.push_back(std::move(child));
    if (tree.observer) tree.observer->endInsert();
}

void SetClickedNodeCaption(PrimaryTree& tree, const std::string& caption) {
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref || ref->level() != 3 || ref->readOnly()) return;
    const std::string& category = tree.node(ref->parent())->text;
    const std::string& zone = tree.node({ref->zone, -1, -1})->text;
    // Built before the assignment from the category and zone of the same branch. No row is added
    // or removed, so the observer gets a single call instead of a begin and end pair.
    std::string text = recordCaption(category, caption, zone);
    tree.node(*ref)->text = std::move(text);
    if (tree.observer) tree.observer->captionChanged(*ref);
}

void RemoveClickedNode(PrimaryTree& tree) {
    const std::optional<NodeRef> ref = clickedNode(tree);
    if (!ref || ref->level() != 3 || ref->readOnly()) return;
    // Only a level 3 place gets this far, so the parent is the category and the record row is a
    // valid position in its children.
    auto& siblings = tree.node(ref->parent())->children;
    if (tree.observer) tree.observer->beginRemove(ref->parent(), ref->record, ref->record);
    siblings.erase(siblings.begin() + ref->record);
    if (tree.observer) tree.observer->endRemove();
    // The same row would now name the next sibling: after record 2 is removed, the old record 3
    // sits there, and a second command would hit it.
    tree.clicked.reset();
}

void AddPrimaryZoneNode(PrimaryTree& tree, const std::string& zone) {
    // Appending leaves all existing row numbers as they are, so the clicked place stays right;
    // pointers to zone nodes may not survive the push_back.
    const int row = int(tree.TreeView1.size());
    if (tree.observer) tree.observer->beginInsert(NodeRef{}, row, row);
    tree.TreeView1.push_back(TreeNode{zone, kZoneNodeImage, false, emptyCategories()});
    if (tree.observer) tree.observer->endInsert();
}

std::vector<Subscription> FollowPrimaryTree(Workspace& ws, PrimaryTree& tree, const Relay& relay) {
    // The handlers keep references to the workspace and the tree, so both must outlive the
    // returned subscriptions. The record handlers read clicked when they run, not when the event
    // is raised, which matters with a relay that delays calls.
    auto& server = ws.notifications<ServerNotifications>();
    auto& zones = ws.notifications<ZoneNotifications>();
    std::vector<Subscription> follow;
    follow.push_back(server.primaryZonesChanged.subscribe([&ws, &tree] { FillPrimaryTree(ws, tree); }, relay));
    follow.push_back(
        zones.zoneCreated.subscribe([&tree](const std::string& zone) { AddPrimaryZoneNode(tree, zone); }, relay));
    follow.push_back(
        zones.recordAdded.subscribe([&tree](const std::string& caption) { AddRecordNode(tree, caption); }, relay));
    follow.push_back(zones.clickedRecordRenamed.subscribe(
        [&tree](const std::string& caption) { SetClickedNodeCaption(tree, caption); }, relay));
    follow.push_back(zones.clickedRecordRemoved.subscribe([&tree] { RemoveClickedNode(tree); }, relay));
    return follow;
}

void CloseBackgroundDataForm(Workspace& ws) {
    auto& z = ws.createprimary;
    // Swapping with an empty vector also gives the memory back, which clear() alone does not
    // promise.
    for (auto* v : {&z.sourceofauth, &z.soadisplay, &z.reversens, &z.reverseaddr}) std::vector<std::string>().swap(*v);
    for (auto* v : {&z.nameservers, &z.mailservers, &z.hostaddrs, &z.aliases, &z.responsible, &z.textfiles}) v->clear();
    for (auto* v : {&z.nameserversdisplay, &z.mailserversdisplay, &z.hostaddrsdisplay, &z.aliasesdisplay,
                    &z.responsibledisplay, &z.textfilesdisplay})
        v->clear();
}

}  // namespace vardolin
