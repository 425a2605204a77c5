// The primary half of the "Domain Edit" tab: the zone tree TreeView1 with its
// pop-up menu, the zone counter, "Sort" and the Find box, together with the
// record editor windows the tree opens and the two background data forms.
//
// The main window hosts one PrimaryZonesPanel built on its Workspace; while it
// exists its tree follows the logic's notifications (FollowPrimaryTree).
#pragma once

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QTreeView>

#include <functional>
#include <vector>

#include "zones/records.h"
#include "zones/zonetree.h"

class QAction;
class QLCDNumber;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vardolin::ui {

class Tprimnameadd;
class Tprimmailadd;
class Tprimhostadd;
class Tprimaliasaddform;
class Tsourceofauthority;
class Tprimperson;
class Tcreateprimary;
class Tmaindata;

// TreeView1 as a model: the nodes of PrimaryTree::TreeView1 with their
// captions and icons. It follows the tree's changes as its observer.
class PrimaryTreeModel : public QAbstractItemModel, public PrimaryTreeObserver {
    Q_OBJECT
public:
    explicit PrimaryTreeModel(PrimaryTree& tree, QObject* parent = nullptr);
    ~PrimaryTreeModel() override;

    NodeRef refOf(const QModelIndex& index) const;
    QModelIndex indexOf(NodeRef ref) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // PrimaryTreeObserver
    void beginReset() override;
    void endReset() override;
    void beginInsert(NodeRef parent, int first, int last) override;
    void endInsert() override;
    void beginRemove(NodeRef parent, int first, int last) override;
    void endRemove() override;
    void captionChanged(NodeRef node) override;
    void expandedByCommand(NodeRef node) override;

signals:
    // The logic opened a node by itself (Find).
    void nodeExpandedByCommand(const QModelIndex& index);

private:
    PrimaryTree& tree_;
};

// The tree view: reports every mouse press (with the node under the
// pointer) before the view acts on it, double-clicks, and the pop-up request.
class PrimaryTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit PrimaryTreeView(QWidget* parent = nullptr);

signals:
    void mousePressed(const QPoint& pos, bool rightButton);
    void doubleClicked();
    void popupRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

class PrimaryZonesPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit PrimaryZonesPanel(Workspace& ws, QWidget* parent = nullptr);
    ~PrimaryZonesPanel() override;

    PrimaryTree& tree() { return tree_; }
    RecordEditors& editors() { return editors_; }
    PrimaryTreeModel* model() { return model_; }

    // "Domain Edit" controls.
    PrimaryTreeView* TreeView1;
    QLCDNumber* numprim;
    QPushButton* primtreesort;
    QLineEdit* gotofield;
    QPushButton* gotoprim;
    QMenu* PopupMenu1;
    QAction *Modify1, *Delete1, *Edit2;

    // The editors the tree opens, and the background data forms.
    Tprimnameadd* primnameadd;
    Tprimmailadd* primmailadd;
    Tprimhostadd* primhostadd;
    Tprimaliasaddform* primaliasaddform;
    Tsourceofauthority* sourceofauthority;
    Tprimperson* primperson;
    Tcreateprimary* createprimary;
    Tmaindata* maindata;

public slots:
    // Shows the counter and the Find button's caption from the working state.
    // The tree itself follows the logic's changes as they happen; the
    // catalogue is shown anew when the primary zones change.
    void refresh();

    // The "X" button: shows both background data forms.
    void showBackgroundForms();

    void primtreesortClick();
    void gotoprimClick();
    void Modify1Click();
    void Delete1Click();
    void Edit2Click();

signals:
    // A command may have changed the working state (current zone, the
    // "Delete Primary" state, zone files): the main window shows it anew.
    void changed();

private:
    void mousePressed(const QPoint& pos, bool rightButton);
    void doubleClicked();
    void popupRequested(const QPoint& globalPos);
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);
    void expandedByCommand(const QModelIndex& index);
    void openEditor(OpenedEditor editor);

    Workspace& ws_;
    PrimaryTree tree_;
    RecordEditors editors_;
    PrimaryTreeModel* model_;
    bool syncing_ = false;  // the view is being brought in line with the logic
    std::vector<Subscription> follow_;
};

}  // namespace vardolin::ui
