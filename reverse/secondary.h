// Secondary zones: the secondary zone tree (TreeView2) with its search and
// pop-up menu, the "Create a new Secondary Zone" dialog (TcreatenewsecFields), the
// "Modify Secondary" dialog (TcreasecformFields) and the deletion of a secondary zone.
//
// A secondary zone is only a line of the boot file; every change goes through
// the catalogue lists (seclines with secdns / secfiles) and ends by writing the
// boot file. The windows hold one instance of each struct below, show its
// fields, and call these functions from their handlers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/treenode.h"
#include "core/workspace.h"

namespace vardolin {

inline constexpr std::string_view kSecondaryRecord = "Secondary Record";
inline constexpr int kSecondaryZoneImage = 0;    // image of a zone node (shared image list)
inline constexpr int kSecondaryRecordImage = 3;  // image of the "Secondary Record" child

// Enabled state of the items of PopupMenu2.
struct PopupMenu2 {
    bool New1 = true;     // "New"
    bool Delete2 = true;  // "Delete"
    bool Edit3 = true;    // "Edit"
};

// TreeView2 and the controls beside it on the "Domain Edit" tab.
struct SecondaryTree {
    std::vector<TreeNode> TreeView2;       // one root per secondary zone, sorted
    std::vector<std::string> secfindlist;  // zone name + " " + sorted position
    int numsec = 0;                        // zone counter
    std::string gotosecfield;              // search text
    std::string gotosecCaption = "Find";   // "Find" or "Again"
    int searchPosition = 0;                // next secfindlist entry to look at
    PopupMenu2 popup;

    // Nodes are addressed by their absolute index, counting every node in
    // tree order (a root, then its children), expanded or not: the zone at
    // sorted position n is node 2n, its "Secondary Record" node 2n + 1.
    int nodeCount() const;
    const TreeNode* nodeAt(int absolute) const;
    TreeNode* nodeAt(int absolute);
    // Root position of the node's zone (the node itself or its parent); -1 when
    // there is no such node.
    int rootOf(int absolute) const;
    bool isRoot(int absolute) const;
};

enum class MouseButton { Left, Right, Middle };

// Rebuilds TreeView2, secfindlist and numsec from secdns (and makes each zone
// current in turn, so the last zone of the tree is current afterwards).
void FillSecondaryTree(Workspace& ws, SecondaryTree& tree);

// "Sort" (sectreesort).
void sectreesortClick(Workspace& ws, SecondaryTree& tree);

// "Find" / "Again" (gotosec).
void FindSecondary(Workspace& ws, SecondaryTree& tree);

// A change of the search text (gotosecfield).
void gotosecfieldChange(SecondaryTree& tree, std::string text);

// Mouse press on TreeView2 at (x, y); `node` is the absolute index of the node
// under the pointer, -1 when there is none.
void TreeView2MouseDown(Workspace& ws, SecondaryTree& tree, MouseButton button, int x, int y, int node);

// --- New secondary ---

struct TcreatenewsecFields {
    static constexpr std::string_view kCaption = "Create a new Secondary Zone";
    static constexpr std::string_view kPageOneText = "Please Enter a New Domain Name: (Zone)";
    static constexpr std::string_view kPageOneExample = "Example: zone.tld";
    static constexpr std::string_view kPageTwoText = "Enter the IP# of the Primary DNS Server for this zone:";
    static constexpr std::string_view kIponeHint =
        "This is the IP address of the server that serves PRIMARY DNS for this zone.";

    enum class Page { One, Two };

    std::string newname;
    std::string ipone;
    Page page = Page::One;
    bool visible = false;

    // Showing the dialog: clears the name, offers defaultsecondary, page "One".
    void Show(Workspace& ws);
    // "Next" on page One: the name checks, then page Two.
    void Button1Click(Workspace& ws);
    // "Cancel" on page One: hides the dialog.
    void Button3Click();
    // "Cancel" on page Two: back to page One.
    void Button2Click();
    // "Done" on page Two: the address checks, then the zone is added to the boot
    // file, the catalogue reloaded and the tree rebuilt.
    void OKBtnClick(Workspace& ws, SecondaryTree& tree);
};

// "New Secondary" (createsecwiz) and "New" of the pop-up menu.
void createsecwizClick(Workspace& ws, TcreatenewsecFields& dlg);

// --- Modify secondary ---

struct TcreasecformFields {
    static constexpr std::string_view kCaption = "Modify Secondary";

    std::string name;
    std::string ipaddress;
    std::vector<std::string> secondaryips;  // master list
    int selected = -1;                      // chosen entry of secondaryips, -1 none
    bool visible = false;

    int editedRow = -1;   // the secondarygrid row being edited
    int editedRoot = -1;  // its zone node in TreeView2 (root position)

    // "Add": appends the address to the master list.
    void addsecClick(Workspace& ws);
    // "Delete": removes the chosen master.
    void deletesecClick(Workspace& ws);
    // "Save": writes the zone's new line; false while the dialog stays open.
    bool BitBtn1Click(Workspace& ws, SecondaryTree& tree);
    // "Cancel": closes without changes.
    void Button1Click();
    // Hiding or closing: clears name and ipaddress.
    void FormHide();
};

// Double-click on node `node` of TreeView2 (absolute index, -1 for none); on a
// "Secondary Record" node it opens "Modify Secondary" for its zone.
void TreeView2DblClick(Workspace& ws, SecondaryTree& tree, TcreasecformFields& form, int node);

// "Edit" of the pop-up menu: a double-click on the node at the last mouse
// position (which the window looks up from xcoordsec, ycoordsec).
void Edit3Click(Workspace& ws, SecondaryTree& tree, TcreasecformFields& form, int nodeAtLastPosition);

// --- Delete secondary ---

// "Del Secondary" (deletesecondarybtn) and "Delete" of the pop-up menu.
void deletesecondarybtnClick(Workspace& ws, SecondaryTree& tree);

// Removes the current secondary zone (secdnsname) from the boot file and
// reloads it. The zone's file stays in the data directory. False when the boot
// file could not be written (the catalogue is then left as it was).
bool DeleteSecondary(Workspace& ws);

}  // namespace vardolin
