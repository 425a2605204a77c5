/*
 * Shows the secondary zones as a tree and starts the commands that work on them. The model `tree_`
 * is the authority: handlers let the logic change it, then showTree copies it to the widget and
 * showCommands sets what may be clicked. Logic and widget name a node by its absolute index,
 * counted from the top with children included, and nodeIndex and itemAtIndex convert between that
 * and items. Both dialogs work on the same model and report back by signal. A reverse mapping run
 * locks the panel until it ends.
 */
#include "reverse/ui/secondarypanel.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/text.h"
#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "reverse/revmap.h"
#include "reverse/ui/creasec.h"
#include "reverse/ui/newsecfile.h"
#include "server/notifications.h"

namespace vardolin::revui {

namespace {

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Any button other than right and middle counts as left, side buttons included.
MouseButton logicButton(Qt::MouseButton b) {
    if (b == Qt::RightButton) return MouseButton::Right;
    if (b == Qt::MiddleButton) return MouseButton::Middle;
    return MouseButton::Left;
}

}  // namespace

// Index 1 and unknown values fall to the default and get the file icon, the same as 3.
QIcon treeImage(int index) {
    QStyle* style = QApplication::style();
    switch (index) {
        case 0: return style->standardIcon(QStyle::SP_DriveNetIcon);
        case 2: return style->standardIcon(QStyle::SP_DirIcon);
        case 3: return style->standardIcon(QStyle::SP_FileIcon);
        default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

SecondaryZonesPanel::SecondaryZonesPanel(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws) {
    setObjectName("SecondaryZonesPanel");

    box = new QGroupBox("Secondary Zones", this);
    box->setObjectName("SecondaryZones");
    TreeView2 = new QTreeWidget(box);
    TreeView2->setObjectName("TreeView2");
    TreeView2->setHeaderHidden(true);
    TreeView2->setColumnCount(1);
    // Long zone names scroll sideways instead of being cut short.
    TreeView2->header()->setStretchLastSection(false);
    TreeView2->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeView2->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView2->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area receives mouse presses on its viewport, so a filter on the tree itself would
    // miss them.
    TreeView2->viewport()->installEventFilter(this);

    // Four digits hold counts up to 9999.
    numsec = new QLCDNumber(4, box);
    numsec->setObjectName("numsec");
    numsec->setSegmentStyle(QLCDNumber::Flat);
    numsec->setFixedSize(64, 26);
    sectreesort = makeButton("sectreesort", "Sort", box);
    gotosecfield = new QLineEdit(box);
    gotosecfield->setObjectName("gotosecfield");
    gotosec = makeButton("gotosec", "Find", box);
    // Wide enough for "Again" too.
    gotosec->setMinimumWidth(
        std::max(gotosec->sizeHint().width(), gotosec->fontMetrics().horizontalAdvance("Again") + 24));

    auto* row = new QHBoxLayout;
    row->addWidget(numsec);
    row->addWidget(sectreesort);
    row->addWidget(gotosecfield, 1);
    row->addWidget(gotosec);
    auto* v = new QVBoxLayout(box);
    v->addWidget(TreeView2, 1);
    v->addLayout(row);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    New1 = PopupMenu2->addAction("New");
    New1->setObjectName("New1");
    Delete2 = PopupMenu2->addAction("Delete");
    Delete2->setObjectName("Delete2");
    Edit3 = PopupMenu2->addAction("Edit");
    Edit3->setObjectName("Edit3");

    commandRow_ = new QWidget(this);
    commandRow_->setObjectName("commandRow");
    createsecwiz = makeButton("createsecwiz", "New Secondary", commandRow_);
    deletesecondarybtn = makeButton("deletesecondarybtn", "Del Secondary", commandRow_);
    revmap = makeButton("revmap", "Reverse Mapping", commandRow_);
    auto* commands = new QHBoxLayout(commandRow_);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addWidget(revmap);
    commands->addWidget(createsecwiz);
    commands->addWidget(deletesecondarybtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addWidget(commandRow_);

    // Both dialogs are children of the panel and keep references to `tree_`, so what they change
    // is what showTree draws next.
    createnewsec_ = new Tcreatenewsec(ws_, tree_, this);
    creasecform_ = new Tcreasecform(ws_, tree_, this);

    connect(sectreesort, &QPushButton::clicked, this, &SecondaryZonesPanel::sectreesortClick);
    connect(gotosec, &QPushButton::clicked, this, &SecondaryZonesPanel::gotosecClick);
    // The logic is told of each edit of the search text and may change the button's caption, which
    // is copied over at once.
    connect(gotosecfield, &QLineEdit::textChanged, this, [this](const QString& text) {
        gotosecfieldChange(tree_, ui::ss(text));
        gotosec->setText(ui::qs(tree_.gotosecCaption));
    });
    connect(TreeView2, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { creasecform_->TreeView2DblClick(nodeIndex(item)); });
    // Records in the model what the user opens and closes, so that showTree can restore it after a
    // rebuild. The expansion that showTree itself sets comes through here too and writes back the
    // value it was given.
    auto keepExpansion = [this](bool expanded) {
        return [this, expanded](QTreeWidgetItem* item) {
            if (TreeNode* n = tree_.nodeAt(nodeIndex(item))) n->expanded = expanded;
        };
    };
    connect(TreeView2, &QTreeWidget::itemExpanded, this, keepExpansion(true));
    connect(TreeView2, &QTreeWidget::itemCollapsed, this, keepExpansion(false));
    connect(TreeView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(TreeView2->viewport()->mapToGlobal(pos)); });
    // The menu presses the button instead of calling the handler, so a disabled button blocks the
    // menu entry as well. The member is read when the entry is chosen, so buttons attached later
    // are the ones pressed.
    connect(New1, &QAction::triggered, this, [this] { createsecwiz->click(); });
    connect(Delete2, &QAction::triggered, this, [this] { deletesecondarybtn->click(); });
    connect(Edit3, &QAction::triggered, this, &SecondaryZonesPanel::Edit3Click);

    connect(createsecwiz, &QPushButton::clicked, this, &SecondaryZonesPanel::createsecwizClick);
    connect(deletesecondarybtn, &QPushButton::clicked, this, &SecondaryZonesPanel::deletesecondarybtnClick);
    connect(revmap, &QPushButton::clicked, this, &SecondaryZonesPanel::revmapClick);

    // The model is already rebuilt when this signal arrives, so it is only drawn, not filled
    // again.
    connect(createnewsec_, &Tcreatenewsec::zoneCreated, this, [this] {
        showTree();
        showCommands();
        emit changed();
    });
    connect(creasecform_, &Tcreasecform::zoneSaved, this, &SecondaryZonesPanel::zoneSaved);

    // The working state may outlive the panel (or, inside the main window, be
    // gone before it): the subscription ends with the panel either way.
    secondaryZonesChanged_ = ws_.notifications<ServerNotifications>().secondaryZonesChanged.subscribe(
        [this] { FillSecondaryTree(); }, ui::runOnWindowThread);

    refresh();
}

SecondaryZonesPanel::~SecondaryZonesPanel() = default;

// Replaces the panel's command buttons with ones supplied from outside. Their parent is not
// changed, so the panel does not own them and they must stay alive while it uses them.
void SecondaryZonesPanel::attachCommandButtons(QPushButton* newSecondary, QPushButton* delSecondary,
                                               QPushButton* reverseMapping) {
    // Cuts the current buttons off before the pointers change. On a second call these are the ones
    // attached earlier; without this, a button passed twice would run its handler twice per click.
    for (QPushButton* own : {createsecwiz, deletesecondarybtn, revmap}) disconnect(own, nullptr, this, nullptr);
    commandRow_->hide();
    createsecwiz = newSecondary;
    deletesecondarybtn = delSecondary;
    revmap = reverseMapping;
    connect(createsecwiz, &QPushButton::clicked, this, &SecondaryZonesPanel::createsecwizClick);
    connect(deletesecondarybtn, &QPushButton::clicked, this, &SecondaryZonesPanel::deletesecondarybtnClick);
    connect(revmap, &QPushButton::clicked, this, &SecondaryZonesPanel::revmapClick);
    showCommands();
}

// --- nodes ---

int SecondaryZonesPanel::nodeIndex(const QTreeWidgetItem* item) const {
    // No item, as for a click on empty space, gives -1.
    if (!item) return -1;
    const QTreeWidgetItem* parent = item->parent();
    if (!parent) {
        const int r = TreeView2->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        if (r < 0) return -1;
        // Each earlier root counts once plus its children. With two children per zone the roots
        // lie at 0, 3 and 6.
        int at = 0;
        for (int i = 0; i < r; ++i) at += 1 + TreeView2->topLevelItem(i)->childCount();
        return at;
    }
    const int root = nodeIndex(parent);
    // A child follows its root directly: the second child of the root at 3 is 3 + 1 + 1 = 5.
    return root < 0 ? -1 : root + 1 + parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
}

// The reverse of nodeIndex. For 5 with two children per zone, the first root covers 0 to 2 and is
// passed over, the second starts at 3, and 5 - 3 - 1 = 1 picks its second child. An index beyond
// the last node gives null.
QTreeWidgetItem* SecondaryZonesPanel::itemAtIndex(int absolute) const {
    if (absolute < 0) return nullptr;
    int at = 0;
    for (int r = 0; r < TreeView2->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = TreeView2->topLevelItem(r);
        if (absolute == at) return root;
        if (absolute <= at + root->childCount()) return root->child(absolute - at - 1);
        at += 1 + root->childCount();
    }
    return nullptr;
}

// The point is in viewport coordinates, as itemAt expects and as the mouse events deliver it.
int SecondaryZonesPanel::nodeAtPoint(const QPoint& p) const { return nodeIndex(TreeView2->itemAt(p)); }

// --- showing the state ---

void SecondaryZonesPanel::showTree() {
    const auto& model = tree_.TreeView2;
    // Compares only the shape: the number of roots, then the children of each. The loop stops at
    // the first difference, so it does not ask for a root that the widget lacks.
    bool same = TreeView2->topLevelItemCount() == int(model.size());
    for (int r = 0; same && r < int(model.size()); ++r)
        same = TreeView2->topLevelItem(r)->childCount() == int(model[r].children.size());

    // Rebuilding loses selection and scroll position, so it is kept for a changed shape. A sort or
    // a rename that leaves the counts alone is handled by the text pass below.
    if (!same) {
        TreeView2->clear();
        for (const TreeNode& node : model) {
            auto* item = new QTreeWidgetItem(TreeView2, QStringList{ui::qs(node.text)});
            item->setIcon(0, treeImage(node.imageIndex));
            for (const TreeNode& child : node.children) {
                auto* c = new QTreeWidgetItem(item, QStringList{ui::qs(child.text)});
                c->setIcon(0, treeImage(child.imageIndex));
            }
        }
    }
    // By now widget and model have the same shape, so model positions are valid for items too.
    // Expansion is set here and not during the build because it needs an item that is in the tree
    // with its children.
    for (int r = 0; r < int(model.size()); ++r) {
        QTreeWidgetItem* item = TreeView2->topLevelItem(r);
        const TreeNode& node = model[r];
        if (item->text(0) != ui::qs(node.text)) item->setText(0, ui::qs(node.text));
        for (int c = 0; c < int(node.children.size()); ++c)
            if (item->child(c)->text(0) != ui::qs(node.children[c].text))
                item->child(c)->setText(0, ui::qs(node.children[c].text));
        if (item->isExpanded() != node.expanded) item->setExpanded(node.expanded);
    }
    numsec->display(tree_.numsec);
    gotosec->setText(ui::qs(tree_.gotosecCaption));
}

void SecondaryZonesPanel::showCommands() {
    // A running job overrides the separate permissions, so everything is disabled while busy is
    // set. Buttons attached from outside follow the same rule.
    const bool idle = !ws_.busy;
    const bool loaded = ws_.main.serverCommandsEnabled && idle;
    createsecwiz->setEnabled(loaded);
    revmap->setEnabled(loaded);
    deletesecondarybtn->setEnabled(ws_.main.deletesecondarybtnEnabled && idle);
    box->setEnabled(idle);
}

// Compares names without regard to case or order, so a tree the user has sorted still counts as up
// to date: "B.com", "a.com" matches "A.com", "b.com". Duplicates count, since both sorted lists
// must be equal entry by entry, and the displayed number must agree as well.
bool SecondaryZonesPanel::treeListsCatalogue() const {
    std::vector<std::string> shown, listed;
    for (const TreeNode& n : tree_.TreeView2) shown.push_back(toLowerAscii(n.text));
    for (const std::string& z : ws_.maindata.secdns) listed.push_back(toLowerAscii(z));
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    return shown == listed && tree_.numsec == int(listed.size());
}

// Refills the model only if it no longer lists the catalogue, so an order chosen with Sort
// survives a plain refresh.
void SecondaryZonesPanel::refresh() {
    if (!treeListsCatalogue()) vardolin::FillSecondaryTree(ws_, tree_);
    showTree();
    showCommands();
}

// Refills without that test. This is also what a secondaryZonesChanged notification runs, on the
// window's thread.
void SecondaryZonesPanel::FillSecondaryTree() {
    vardolin::FillSecondaryTree(ws_, tree_);
    showTree();
    showCommands();
}

// --- handlers ---

bool SecondaryZonesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView2->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        // Runs on the press, before the context menu opens, so the menu entries are already
        // enabled or disabled for the node under the pointer.
        TreeView2MouseDown(ws_, tree_, logicButton(e->button()), p.x(), p.y(), nodeAtPoint(p));
        New1->setEnabled(tree_.popup.New1);
        Delete2->setEnabled(tree_.popup.Delete2);
        Edit3->setEnabled(tree_.popup.Edit3);
        showCommands();
    }
    // The event is passed on, so the tree still selects and expands as usual.
    return QWidget::eventFilter(watched, event);
}

void SecondaryZonesPanel::sectreesortClick() {
    // Qualified because this member has the same name as the logic's function.
    vardolin::sectreesortClick(ws_, tree_);
    showTree();
    showCommands();
}

void SecondaryZonesPanel::gotosecClick() {
    // The search reads its text from the model, so the edit is copied there first.
    tree_.gotosecfield = ui::ss(gotosecfield->text());
    FindSecondary(ws_, tree_);
    showTree();
    showCommands();
    if (tree_.gotosecCaption == "Again") {
        // The caption "Again" is the sign of a hit, and searchPosition is then one more than the
        // row found: 3 means row 2. A position outside the tree gives null and nothing scrolls.
        QTreeWidgetItem* found = TreeView2->topLevelItem(tree_.searchPosition - 1);
        // Aiming at the first child makes Qt open a collapsed zone, and its itemExpanded signal
        // then records that in the model.
        if (found) TreeView2->scrollToItem(found->childCount() ? found->child(0) : found);
    }
}

void SecondaryZonesPanel::createsecwizClick() { createnewsec_->FormShow(); }

void SecondaryZonesPanel::deletesecondarybtnClick() {
    vardolin::deletesecondarybtnClick(ws_, tree_);
    showTree();
    showCommands();
    // Sent after each call whatever its outcome, so a listener should look at the working state to
    // learn whether a zone is gone.
    emit changed();
}

void SecondaryZonesPanel::Edit3Click() {
    // Uses the coordinates stored in the working state, since by now the pointer is over the menu
    // and not over the node.
    creasecform_->Edit3Click(nodeAtPoint(QPoint(ws_.maindata.xcoordsec, ws_.maindata.ycoordsec)));
}

// The root position is not needed: showTree compares every text with the model and updates those
// that differ.
void SecondaryZonesPanel::zoneSaved(int) {
    showTree();
    showCommands();
    emit changed();
}

void SecondaryZonesPanel::revmapClick() {
    // A second run must not start: the lines below set and then clear the busy mark, which would
    // wipe out the mark of a job already under way.
    if (ws_.busy) return;
    // Nothing else of the panel runs while the generator lets window events in.
    box->setEnabled(false);
    for (QPushButton* b : {createsecwiz, deletesecondarybtn, revmap}) b->setEnabled(false);
    // Whoever hears busyChanged(true) (the main window) shows its commands
    // from the working state: the run is marked in progress while they are
    // told. The generator marks it again itself for the length of the run,
    // and refuses to start while the mark is on.
    ws_.busy = true;
    emit busyChanged(true);
    ws_.busy = false;
    // Off the window's thread, with its progress and Cancel.
    ui::LongWork::run(ws_, this, "Reverse Mapping", [this] { GenerateReverseMapping(ws_); });
    // Comes before the signals, so listeners find the tree current. Its showCommands also undoes
    // the disabling above, as far as the working state allows.
    refresh();
    emit busyChanged(false);
    emit changed();
}

}  // namespace vardolin::revui
