// The "Secondary Zones" half of the "Domain Edit" tab: the secondary zone tree
// TreeView2 with its pop-up menu, the zone counter numsec, "Sort" and the
// search field with "Find"; the commands "New Secondary", "Del Secondary" and
// "Reverse Mapping"; and the two secondary-zone dialogs it opens.
//
// The panel rebuilds the tree whenever the secondary zones change
// (ServerNotifications::secondaryZonesChanged), as after a server load. After a command that changed the catalogue it emits
// changed(); while the reverse mapping run is in progress it emits
// busyChanged(true), and busyChanged(false) when the run has ended.
#pragma once

#include <QWidget>

#include "core/workspace.h"
#include "reverse/secondary.h"

class QAction;
class QGroupBox;
class QLCDNumber;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vardolin::revui {

class Tcreatenewsec;
class Tcreasecform;

// The icon of an image index of the zone trees (0 zone, 2 category, 3 record).
QIcon treeImage(int index);

class SecondaryZonesPanel : public QWidget {
    Q_OBJECT
public:
    explicit SecondaryZonesPanel(Workspace& ws, QWidget* parent = nullptr);
    ~SecondaryZonesPanel() override;

    // Drives the given buttons (the main window's own, in its button row)
    // instead of the panel's: their clicks run the commands, refresh() sets
    // their enabled state, and the panel's own button row is hidden.
    void attachCommandButtons(QPushButton* createsecwiz, QPushButton* deletesecondarybtn, QPushButton* revmap);

    SecondaryTree& tree() { return tree_; }
    Tcreatenewsec& createnewsec() { return *createnewsec_; }
    Tcreasecform& creasecform() { return *creasecform_; }

    // The absolute index of a node (a root, then its children, counted in
    // tree order, expanded or not), -1 for none; and the item at one.
    int nodeIndex(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemAtIndex(int absolute) const;
    // The node under a point of TreeView2's viewport, -1 for none.
    int nodeAtPoint(const QPoint& p) const;

    QGroupBox* box;  // "Secondary Zones"
    QTreeWidget* TreeView2;
    QLCDNumber* numsec;
    QPushButton* sectreesort;
    QLineEdit* gotosecfield;
    QPushButton* gotosec;
    QMenu* PopupMenu2;
    QAction* New1;     // "New"
    QAction* Delete2;  // "Delete"
    QAction* Edit3;    // "Edit"

    // The commands: the panel's own buttons, or those attached.
    QPushButton* createsecwiz;        // "New Secondary"
    QPushButton* deletesecondarybtn;  // "Del Secondary"
    QPushButton* revmap;              // "Reverse Mapping"

public slots:
    // Shows the working state: the tree (rebuilt first when it no longer
    // lists the catalogue's secondary zones), counter, search caption and the
    // commands' enabled state.
    void refresh();
    // Rebuilds the tree from the catalogue.
    void FillSecondaryTree();

    void sectreesortClick();
    void gotosecClick();
    void createsecwizClick();
    void deletesecondarybtnClick();
    void revmapClick();
    void Edit3Click();

signals:
    void changed();
    void busyChanged(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTree();
    void showCommands();
    bool treeListsCatalogue() const;
    void zoneSaved(int root);

    Workspace& ws_;
    SecondaryTree tree_;
    Tcreatenewsec* createnewsec_;
    Tcreasecform* creasecform_;
    QWidget* commandRow_;
    Subscription secondaryZonesChanged_;
};

}  // namespace vardolin::revui
