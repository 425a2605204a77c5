// The primary zone tree (TreeView1) of the "Domain Edit" tab and its commands:
// building it from the catalogue, the mouse press with the pop-up menu states,
// opening a zone, double-click and the menu items New, Edit and Delete (which
// drive the record editors), Find / Again and Sort.
//
// The tree has three levels: one node per primary zone (sorted); under each the
// six category nodes; under "Update Timing" the six SOA value names, under the
// other categories one node per record, in the order of the record list, so
// that the k-th child of a category is record k of its list.
//
// An opened zone whose file holds entries the editors do not manage (other
// record types, directives, comments: TcreateprimaryFields::otherlines) shows them
// after the six categories in a seventh, read-only node "Other Records", one
// child per entry. The commands neither create, edit nor delete anything
// there. A zone without such entries has no seventh node.
//
// The window shows PrimaryTree::TreeView1 and reports the user's actions to
// the functions below, naming nodes by NodeRef. Structural changes are
// announced through PrimaryTree::observer so that a view model can follow.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/treenode.h"
#include "core/workspace.h"
#include "zones/records.h"

namespace vardolin {

// Image indexes of the image list shared with the secondary tree.
inline constexpr int kZoneNodeImage = 0;
inline constexpr int kCategoryNodeImage = 2;
inline constexpr int kRecordNodeImage = 3;
// An entry under "Other Records", shown but not edited.
inline constexpr int kOtherLineNodeImage = 4;

inline constexpr std::string_view kUpdateTiming = "Update Timing";
inline constexpr std::string_view kNameServers = "Name Servers";
inline constexpr std::string_view kMailServers = "Mail Servers";
inline constexpr std::string_view kHostAddresses = "Host Addresses";
inline constexpr std::string_view kAliases = "Aliases";
inline constexpr std::string_view kResponsiblePersons = "Responsible Persons";

// The category nodes of a zone, in tree order.
inline constexpr std::array<std::string_view, 6> kZoneCategories = {kUpdateTiming,  kNameServers, kMailServers,
                                                                    kHostAddresses, kAliases,     kResponsiblePersons};
// The read-only node of an opened zone that lists the entries the editors do
// not manage; when present it follows the six categories.
inline constexpr std::string_view kOtherRecords = "Other Records";
inline constexpr int kOtherRecordsRow = int(kZoneCategories.size());

// The caption of an entry under "Other Records": its first line with tabs
// shown as blanks, without blanks at the end; " (...)" follows when the entry
// goes on over further lines.
std::string OtherLineCaption(std::string_view entry);

// The SOA value nodes under "Update Timing".
inline constexpr std::array<std::string_view, 6> kSoaValueNodes = {"User",  "Serial", "Refresh",
                                                                   "Retry", "Expire", "Minimum"};

// A node's place in the tree: zone row; category row under the zone (-1 for
// the zone node itself); record row under the category (-1 for the category
// node itself).
struct NodeRef {
    int zone = -1;
    int category = -1;
    int record = -1;

    // 1 zone, 2 category, 3 record or SOA value.
    int level() const { return category < 0 ? 1 : (record < 0 ? 2 : 3); }
    NodeRef parent() const {
        if (record >= 0) return {zone, category, -1};
        return {zone, -1, -1};
    }
    // "Other Records" or one of its entries: nothing is created, edited or
    // deleted there.
    bool readOnly() const { return category >= kOtherRecordsRow; }
    bool operator==(const NodeRef&) const = default;
};

// Enabled state of the items of PopupMenu1.
struct PopupMenu1 {
    bool Modify1 = true;  // "New"
    bool Delete1 = true;  // "Delete"
    bool Edit2 = true;    // "Edit"
};

// What a view of the tree is told. Every structural change comes as a begin /
// end pair around the change of PrimaryTree::TreeView1; NodeRef{} (zone -1)
// names the invisible root.
class PrimaryTreeObserver {
public:
    virtual ~PrimaryTreeObserver() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsert(NodeRef parent, int first, int last) {}
    virtual void endInsert() {}
    virtual void beginRemove(NodeRef parent, int first, int last) {}
    virtual void endRemove() {}
    virtual void captionChanged(NodeRef node) {}
    // The logic expanded a node by itself (Find); the view shows it open.
    virtual void expandedByCommand(NodeRef node) {}
};

// The editor a command showed.
enum class OpenedEditor { None, NameServer, MailServer, Host, Alias, Soa, Responsible };

// TreeView1 and the controls beside it.
struct PrimaryTree {
    std::vector<TreeNode> TreeView1;        // one root per primary zone, sorted
    std::vector<std::string> primfindlist;  // zone name + " " + tree position
    int numprim = 0;                        // zone counter
    std::string gotofield;                  // search text
    std::string gotoprimCaption = "Find";   // "Find" or "Again"
    int searchPosition = 0;                 // next primfindlist entry to look at
    PopupMenu1 popup;

    // The node under the pointer at the last mouse press (the node at xcoord,
    // ycoord); nullopt when the press was not on a node.
    std::optional<NodeRef> clicked;

    PrimaryTreeObserver* observer = nullptr;

    const TreeNode* node(NodeRef ref) const;
    TreeNode* node(NodeRef ref);
    // The children of a node; of the root for NodeRef{}. nullptr when there is
    // no such node.
    const std::vector<TreeNode>* childrenOf(NodeRef parent) const;
};

// Rebuilds TreeView1, primfindlist and numprim from the catalogue (primdns is
// cleaned with StripToNameChars first); no zone is current afterwards.
void FillPrimaryTree(Workspace& ws, PrimaryTree& tree);

// "Sort" (primtreesort).
void primtreesortClick(Workspace& ws, PrimaryTree& tree);

// "Find" / "Again" (gotoprim): rebuilds the tree and opens the next zone whose
// name contains the search text.
void FindPrimary(Workspace& ws, PrimaryTree& tree);

// A change of the search text (gotofield).
void gotofieldChange(PrimaryTree& tree, std::string text);

// Mouse press on TreeView1 at (x, y) of any button; `node` is the node under
// the pointer. Remembers the point and the node, makes a zone node's zone
// current, and for the right button sets the pop-up menu's states.
void TreeView1MouseDown(Workspace& ws, PrimaryTree& tree, bool rightButton, int x, int y, std::optional<NodeRef> node);

// The enabled state of the pop-up menu for a node.
PopupMenu1 PopupStatesFor(const PrimaryTree& tree, NodeRef node);

// A node was opened. On a zone node: the zone becomes current and is loaded,
// and its children are built anew from the loaded zone. Other nodes: nothing.
void TreeView1Expanding(Workspace& ws, PrimaryTree& tree, NodeRef node);

// A node was closed (the view only records it).
void TreeView1Collapsed(PrimaryTree& tree, NodeRef node);

// Double-click, and "Edit" (Edit2): opens the editor of the record (or SOA
// value) at the remembered node.
OpenedEditor TreeView1DblClick(Workspace& ws, PrimaryTree& tree, RecordEditors& editors);
OpenedEditor Edit2Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors);

// "New" (Modify1) on a category node: an empty editor of the kind.
OpenedEditor Modify1Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors);

// "Delete" (Delete1): the Delete Primary command on a zone node; on a record
// node the kind's confirmation, then the record is deleted through its editor.
void Delete1Click(Workspace& ws, PrimaryTree& tree, RecordEditors& editors);

// The record nodes the editors change, at the remembered node: a new record
// under the clicked category node, the clicked record node renamed or removed.
// "@" as the caption of a name-server, mail-server or host record shows the
// zone name, as when the zone is opened.
void AddRecordNode(PrimaryTree& tree, const std::string& caption);
void SetClickedNodeCaption(PrimaryTree& tree, const std::string& caption);
void RemoveClickedNode(PrimaryTree& tree);

// A zone node with its six category nodes appended to the tree (fast add; the
// tree is rebuilt sorted afterwards).
void AddPrimaryZoneNode(PrimaryTree& tree, const std::string& zone);

// The tree follows the logic while the subscriptions live: it is filled anew
// when the primary zones change, a zone fast add created is appended, and the
// records added, renamed and removed at the clicked place change the node
// there. `relay` runs each of these calls (empty: at once, on the thread that
// raised it).
std::vector<Subscription> FollowPrimaryTree(Workspace& ws, PrimaryTree& tree, const Relay& relay = {});

// Closing the background data form: empties every list of the loaded zone and
// the reverse generator's working lists reversens and reverseaddr.
void CloseBackgroundDataForm(Workspace& ws);

}  // namespace vardolin
