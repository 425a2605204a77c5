/*
 * Shows the primary zones as a tree of zones, categories and records. The model turns tree nodes
 * into Qt indexes and passes the tree's change notices on to the view. The view turns presses,
 * double-clicks and menu requests into signals, with the press first, so the logic knows the node
 * before it acts on it. The panel answers those signals by calling the logic, then shows the
 * editor the logic names and emits `changed` for the main window.
 */
#include "zones/ui/primtree.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "zones/ui/bgdata.h"
#include "zones/ui/primaliasadd.h"
#include "zones/ui/primhost.h"
#include "zones/ui/primmailsv.h"
#include "zones/ui/primnamsv.h"
#include "zones/ui/primresppers.h"
#include "zones/ui/primsoa.h"
#include "zones/ui/treeicons.h"

namespace vardolin::ui {

// --- model ---
//
// An index carries its parent in its internal id: 0 for a zone (the parent is
// the root), otherwise 1 + 8 * zone + slot, slot 0 for a category (the parent
// is the zone) and 1 + category for a record.

namespace {

// The six categories and "Other Records" take slots 1 to 7.
static_assert(kOtherRecordsRow + 1 < 8);

// For example, the children of zone 2 get 1 + 16 + 0 = 17, and the records of its category 3 get 1
// + 16 + 4 = 21. A slot of 8 would read as slot 0 of the next zone, hence the assertion above.
quintptr parentKey(NodeRef parent) {
    if (parent.zone < 0) return 0;
    return 1 + quintptr(parent.zone) * 8 + quintptr(parent.category + 1);
}

// Undoes parentKey: 21 gives k = 20, so zone 20 / 8 = 2 and category 20 % 8 - 1 = 3. For 17 the
// category comes out as -1, which means the zone itself.
NodeRef parentOfKey(quintptr key) {
    if (key == 0) return NodeRef{};
    const quintptr k = key - 1;
    return NodeRef{int(k / 8), int(k % 8) - 1, -1};
}

}  // namespace

PrimaryTreeModel::PrimaryTreeModel(PrimaryTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
    tree_.observer = this;
}

PrimaryTreeModel::~PrimaryTreeModel() {
    if (tree_.observer == this) tree_.observer = nullptr;
}

// The key names the parent and the row names the child: row 4 under key 21 is record 4 of category
// 3 in zone 2. An invalid index stands for the root.
NodeRef PrimaryTreeModel::refOf(const QModelIndex& index) const {
    if (!index.isValid()) return NodeRef{};
    NodeRef p = parentOfKey(index.internalId());
    if (p.zone < 0) return NodeRef{index.row(), -1, -1};
    if (p.category < 0) return NodeRef{p.zone, index.row(), -1};
    return NodeRef{p.zone, p.category, index.row()};
}

QModelIndex PrimaryTreeModel::indexOf(NodeRef ref) const {
    // A reference to a node that is not in the tree gives an invalid index, so callers must allow
    // for one.
    if (!tree_.node(ref)) return {};
    if (ref.category < 0) return createIndex(ref.zone, 0, parentKey(NodeRef{}));
    if (ref.record < 0) return createIndex(ref.category, 0, parentKey(NodeRef{ref.zone, -1, -1}));
    return createIndex(ref.record, 0, parentKey(NodeRef{ref.zone, ref.category, -1}));
}

QModelIndex PrimaryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const NodeRef p = refOf(parent);
    // Records are the deepest level and have no children.
    if (parent.isValid() && p.level() == 3) return {};
    const auto* children = tree_.childrenOf(p);
    // The row is known not to be negative here, so the cast to an unsigned type cannot wrap.
    if (!children || size_t(row) >= children->size()) return {};
    return createIndex(row, 0, parentKey(p));
}

// Works from the internal id alone. The key can name only the root, a zone or a category, so a
// record is never returned as a parent.
QModelIndex PrimaryTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const NodeRef p = parentOfKey(child.internalId());
    if (p.zone < 0) return {};
    return indexOf(p);
}

int PrimaryTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    const NodeRef p = refOf(parent);
    if (parent.isValid() && p.level() == 3) return 0;
    const auto* children = tree_.childrenOf(p);
    return children ? int(children->size()) : 0;
}

int PrimaryTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool PrimaryTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant PrimaryTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* n = tree_.node(refOf(index));
    if (!n) return {};
    if (role == Qt::DisplayRole) return qs(n->text);
    if (role == Qt::DecorationRole) return zoneTreeImage(n->imageIndex);
    const NodeRef ref = refOf(index);
    // Nodes that can be edited use the view's own colours and have no tooltip.
    if (!ref.readOnly()) return {};
    // "Other Records" and its entries: shown as the file has them, not edited.
    if (role == Qt::ToolTipRole) {
        if (ref.level() == 2)
            return QString("Lines of the zone file that are kept as they stand; they are not edited here.");
        // As written, also where the entry holds something that looks like a tag.
        return QString("<p style='white-space:pre'>%1</p>").arg(qs(n->detail).toHtmlEscaped());
    }
    if (role == Qt::ForegroundRole && ref.level() == 3) {
        // Between the text and the background: plainly readable, plainly not
        // one of the editors' records.
        const QPalette pal = QApplication::palette();
        const QColor t = pal.color(QPalette::Text), b = pal.color(QPalette::Base);
        // Two parts text to one part background in each channel: text 30 on base 240 gives (60 +
        // 240) / 3 = 100.
        return QColor((2 * t.red() + b.red()) / 3, (2 * t.green() + b.green()) / 3, (2 * t.blue() + b.blue()) / 3);
    }
    return {};
}

void PrimaryTreeModel::beginReset() { beginResetModel(); }
void PrimaryTreeModel::endReset() { endResetModel(); }

// Qt needs the begin call before the rows change and the matching end call after. `first` and
// `last` are both inclusive, and the root is passed as an invalid index.
void PrimaryTreeModel::beginInsert(NodeRef parent, int first, int last) {
    beginInsertRows(parent.zone < 0 ? QModelIndex() : indexOf(parent), first, last);
}
void PrimaryTreeModel::endInsert() { endInsertRows(); }

void PrimaryTreeModel::beginRemove(NodeRef parent, int first, int last) {
    beginRemoveRows(parent.zone < 0 ? QModelIndex() : indexOf(parent), first, last);
}
void PrimaryTreeModel::endRemove() { endRemoveRows(); }

// Announces a new text only; the row keeps its place, so selection and expansion are not disturbed
// as they would be by a reset.
void PrimaryTreeModel::captionChanged(NodeRef node) {
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// The model knows no view, so the request goes out as a signal and the panel does the expanding.
void PrimaryTreeModel::expandedByCommand(NodeRef node) { emit nodeExpandedByCommand(indexOf(node)); }

// --- view ---

PrimaryTreeView::PrimaryTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    // Lets the view measure one row for all of them, which holds only while every row has the same
    // height.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void PrimaryTreeView::mousePressEvent(QMouseEvent* e) {
    // Sent before the base class handles the press, so the logic hears of it before the view
    // changes its selection.
    emit mousePressed(e->position().toPoint(), e->button() == Qt::RightButton);
    QTreeView::mousePressEvent(e);
}

void PrimaryTreeView::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double-click arrives as this event alone; it is a
    // press like the first.
    emit mousePressed(e->position().toPoint(), e->button() == Qt::RightButton);
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    QTreeView::mouseDoubleClickEvent(e);
}

void PrimaryTreeView::contextMenuEvent(QContextMenuEvent* e) {
    QPoint pos = e->pos();
    if (e->reason() != QContextMenuEvent::Mouse) {
        // From the keyboard: as a right press on the current node.
        const QRect r = visualRect(currentIndex());
        pos = r.isValid() ? r.center() : QPoint(0, 0);
        // No mouse press comes before a menu opened by key, so one is reported here; without it
        // the menu would act on the node pressed earlier.
        emit mousePressed(pos, true);
    }
    // The position is relative to the viewport, not to the whole widget, so the viewport has to
    // convert it.
    emit popupRequested(viewport()->mapToGlobal(pos));
}

// --- panel ---

PrimaryZonesPanel::PrimaryZonesPanel(Workspace& ws, QWidget* parent) : QGroupBox("Primary Zones", parent), ws_(ws) {
    setObjectName("PrimaryZones");

    model_ = new PrimaryTreeModel(tree_, this);
    TreeView1 = new PrimaryTreeView(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setModel(model_);

    numprim = new QLCDNumber(4, this);
    numprim->setObjectName("numprim");
    numprim->setSegmentStyle(QLCDNumber::Flat);
    numprim->setFixedSize(64, 26);
    primtreesort = new QPushButton("Sort", this);
    primtreesort->setObjectName("primtreesort");
    gotofield = new QLineEdit(this);
    gotofield->setObjectName("gotofield");
    gotoprim = new QPushButton("Find", this);
    gotoprim->setObjectName("gotoprim");

    auto* row = new QHBoxLayout;
    row->addWidget(numprim);
    row->addWidget(primtreesort);
    row->addWidget(gotofield, 1);
    row->addWidget(gotoprim);
    auto* v = new QVBoxLayout(this);
    v->addWidget(TreeView1, 1);
    v->addLayout(row);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Modify1 = PopupMenu1->addAction("New");
    Modify1->setObjectName("Modify1");
    Delete1 = PopupMenu1->addAction("Delete");
    Delete1->setObjectName("Delete1");
    Edit2 = PopupMenu1->addAction("Edit");
    Edit2->setObjectName("Edit2");

    // The four record editors work on parts of editors_, the same struct the logic functions fill
    // before openEditor shows a window.
    primnameadd = new Tprimnameadd(ws_, editors_.primnameadd, this);
    primmailadd = new Tprimmailadd(ws_, editors_.primmailadd, this);
    primhostadd = new Tprimhostadd(ws_, editors_.primhostadd, this);
    primaliasaddform = new Tprimaliasaddform(ws_, editors_.primaliasaddform, this);
    sourceofauthority = new Tsourceofauthority(ws_, this);
    primperson = new Tprimperson(ws_, this);
    createprimary = new Tcreateprimary(ws_, this);
    maindata = new Tmaindata(ws_, this);
    for (EditorFrame* w : std::initializer_list<EditorFrame*>{primnameadd, primmailadd, primhostadd, primaliasaddform,
                                                              sourceofauthority, primperson}) {
        connect(w, &EditorFrame::changed, this, &PrimaryZonesPanel::changed);
        // `finished` is forwarded as well, so closing an editor without saving also makes the main
        // window refresh.
        connect(w, &QDialog::finished, this, &PrimaryZonesPanel::changed);
    }

    connect(TreeView1, &PrimaryTreeView::mousePressed, this, &PrimaryZonesPanel::mousePressed);
    connect(TreeView1, &PrimaryTreeView::doubleClicked, this, &PrimaryZonesPanel::doubleClicked);
    connect(TreeView1, &PrimaryTreeView::popupRequested, this, &PrimaryZonesPanel::popupRequested);
    connect(TreeView1, &QTreeView::expanded, this, &PrimaryZonesPanel::expanded);
    connect(TreeView1, &QTreeView::collapsed, this, &PrimaryZonesPanel::collapsed);
    connect(model_, &PrimaryTreeModel::nodeExpandedByCommand, this, &PrimaryZonesPanel::expandedByCommand);
    // A reset can replace the whole list, so the zone count is shown anew after it.
    connect(model_, &QAbstractItemModel::modelReset, this, &PrimaryZonesPanel::refresh);
    connect(primtreesort, &QPushButton::clicked, this, &PrimaryZonesPanel::primtreesortClick);
    connect(gotoprim, &QPushButton::clicked, this, &PrimaryZonesPanel::gotoprimClick);
    connect(gotofield, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The logic sets the button's caption, so the caption is read only after this call.
        gotofieldChange(tree_, ss(t));
        gotoprim->setText(qs(tree_.gotoprimCaption));
    });
    connect(Modify1, &QAction::triggered, this, &PrimaryZonesPanel::Modify1Click);
    connect(Delete1, &QAction::triggered, this, &PrimaryZonesPanel::Delete1Click);
    connect(Edit2, &QAction::triggered, this, &PrimaryZonesPanel::Edit2Click);

    // Started once the model and the connections are in place, so that changes to the tree reach
    // the view and the counter.
    follow_ = FollowPrimaryTree(ws_, tree_, runOnWindowThread);
    refresh();
}

PrimaryZonesPanel::~PrimaryZonesPanel() {
    // The tree follows the workspace, which may outlive the panel.
    follow_.clear();
    tree_.observer = nullptr;
}

void PrimaryZonesPanel::refresh() {
    // The display has four digits, so 12000 zones would show as 9999.
    numprim->display(std::min(tree_.numprim, 9999));
    gotoprim->setText(qs(tree_.gotoprimCaption));
}

void PrimaryZonesPanel::showBackgroundForms() {
    for (QWidget* w : {static_cast<QWidget*>(createprimary), static_cast<QWidget*>(maindata)}) {
        w->show();
        w->raise();
    }
}

void PrimaryZonesPanel::primtreesortClick() {
    vardolin::primtreesortClick(ws_, tree_);
    refresh();
    emit changed();
}

void PrimaryZonesPanel::gotoprimClick() {
    FindPrimary(ws_, tree_);
    refresh();
    emit changed();
}

// A press on empty space passes an empty `ref`. `changed` is emitted only if the loaded file, the
// zone name or the delete button's state differs afterwards, so a press that alters none of them
// causes no refresh.
void PrimaryZonesPanel::mousePressed(const QPoint& pos, bool rightButton) {
    const QModelIndex i = TreeView1->indexAt(pos);
    std::optional<NodeRef> ref;
    if (i.isValid()) ref = model_->refOf(i);
    const auto& md = ws_.maindata;
    // Real copies are needed: `md` is a reference and shows the new values after the call.
    const std::string file = md.primfilename, zone = md.primdnsname;
    const bool deleteEnabled = ws_.main.deleteprimEnabled;
    TreeView1MouseDown(ws_, tree_, rightButton, pos.x(), pos.y(), ref);
    if (file != md.primfilename || zone != md.primdnsname || deleteEnabled != ws_.main.deleteprimEnabled)
        emit changed();
}

void PrimaryZonesPanel::popupRequested(const QPoint& globalPos) {
    // With no clicked node there is nothing for the entries to act on, so no menu opens.
    if (!tree_.clicked) return;
    Modify1->setEnabled(tree_.popup.Modify1);
    Delete1->setEnabled(tree_.popup.Delete1);
    Edit2->setEnabled(tree_.popup.Edit2);
    PopupMenu1->popup(globalPos);
}

// The logic prepares the state and returns which editor to show; openEditor only brings up that
// window.
void PrimaryZonesPanel::doubleClicked() { openEditor(TreeView1DblClick(ws_, tree_, editors_)); }

void PrimaryZonesPanel::Modify1Click() { openEditor(vardolin::Modify1Click(ws_, tree_, editors_)); }

void PrimaryZonesPanel::Edit2Click() { openEditor(vardolin::Edit2Click(ws_, tree_, editors_)); }

void PrimaryZonesPanel::Delete1Click() {
    vardolin::Delete1Click(ws_, tree_, editors_);
    refresh();
    emit changed();
}

// `changed` is emitted for None too, since the call that chose the editor had the workspace to
// work on.
void PrimaryZonesPanel::openEditor(OpenedEditor editor) {
    switch (editor) {
        case OpenedEditor::None: break;
        case OpenedEditor::NameServer: primnameadd->showEditor(); break;
        case OpenedEditor::MailServer: primmailadd->showEditor(); break;
        case OpenedEditor::Host: primhostadd->showEditor(); break;
        case OpenedEditor::Alias: primaliasaddform->showEditor(); break;
        case OpenedEditor::Soa: sourceofauthority->showEditor(); break;
        case OpenedEditor::Responsible: primperson->showEditor(); break;
    }
    emit changed();
}

void PrimaryZonesPanel::expanded(const QModelIndex& index) {
    // An expansion made by expandedByCommand comes from the logic and must not be reported back to
    // it as the user's.
    if (syncing_) return;
    TreeView1Expanding(ws_, tree_, model_->refOf(index));
    emit changed();
}

void PrimaryZonesPanel::collapsed(const QModelIndex& index) { TreeView1Collapsed(tree_, model_->refOf(index)); }

void PrimaryZonesPanel::expandedByCommand(const QModelIndex& index) {
    // The index is invalid if the node is not in the tree.
    if (!index.isValid()) return;
    // QTreeView::expand emits `expanded` before it returns, so the flag needs to cover just this
    // one call.
    syncing_ = true;
    TreeView1->expand(index);
    syncing_ = false;
    TreeView1->setCurrentIndex(index);
    // Comes last, because setting the current index can scroll the view by itself. With the node
    // at the top, its children have the most room below it.
    TreeView1->scrollTo(index, QAbstractItemView::PositionAtTop);
}

}  // namespace vardolin::ui
