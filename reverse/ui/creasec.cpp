/*
 * Passes user actions between the widgets and a toolkit-free copy of the dialog, `state`, whose
 * methods do the work on the workspace and the zone tree. A button handler that needs the input
 * runs readFields, then the state's method, then showState. Keep that order: showState writes the
 * state back over the widgets, so text typed since the last read would be lost without readFields
 * first. The dialog appears only when the logic has set state.visible.
 */
#include "reverse/ui/creasec.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "reverse/ui/dialogparts.h"

namespace vardolin::revui {

Tcreasecform::Tcreasecform(Workspace& ws, SecondaryTree& tree, QWidget* parent)
    : QDialog(parent), ws_(ws), tree_(tree) {
    setObjectName("creasecform");
    setWindowTitle(ui::qs(vardolin::TcreasecformFields::kCaption));
    setWindowModality(Qt::ApplicationModal);

    Label1 = new QLabel("Name", this);
    Label1->setObjectName("Label1");
    name = makeEdit("name", kNameHint, this, Label1);

    Label2 = new QLabel(ui::qs(kIpCaption), this);
    Label2->setObjectName("Label2");
    ipaddress = makeEdit("ipaddress", kIpHint, this, Label2);

    secondaryips = new QListWidget(this);
    secondaryips->setObjectName("secondaryips");
    secondaryips->setToolTip(ui::qs(kListHint));
    secondaryips->setSelectionMode(QAbstractItemView::SingleSelection);
    secondaryips->setMinimumHeight(110);

    addsec = makeButton("addsec", "Add", this);
    addsec->setToolTip(ui::qs(kAddHint));
    deletesec = makeButton("deletesec", "Delete", this);
    deletesec->setToolTip(ui::qs(kDeleteHint));
    Button1 = makeButton("Button1", "Cancel", this);
    BitBtn1 = makeButton("BitBtn1", "Save", this);
    // makeButton switches autoDefault off, so Enter presses Save even while Add or Delete has the
    // focus.
    BitBtn1->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(name, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(ipaddress, 3, 0);
    grid->addWidget(addsec, 3, 1);
    // The list spans rows 4 and 5 and only row 5 stretches, so Delete keeps its place at the top
    // while the list grows.
    grid->addWidget(secondaryips, 4, 0, 2, 1);
    grid->addWidget(deletesec, 4, 1, Qt::AlignTop);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttonRow({BitBtn1, Button1}));
    setMinimumWidth(400);

    connect(addsec, &QPushButton::clicked, this, &Tcreasecform::addsecClick);
    connect(deletesec, &QPushButton::clicked, this, &Tcreasecform::deletesecClick);
    connect(Button1, &QPushButton::clicked, this, &Tcreasecform::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tcreasecform::BitBtn1Click);
}

void Tcreasecform::readFields() {
    state.name = ui::ss(name->text());
    state.ipaddress = ui::ss(ipaddress->text());
    const auto chosen = secondaryips->selectedItems();
    // Single selection allows one row at most, so the first entry is the whole selection. The
    // second master in the list gives 1, no selection gives -1.
    state.selected = chosen.isEmpty() ? -1 : secondaryips->row(chosen.front());
}

void Tcreasecform::showState() {
    showText(name, state.name);
    showText(ipaddress, state.ipaddress);
    // Items go in before the selection: a refill clears the list and would drop a row selected
    // earlier.
    showItems(secondaryips, state.secondaryips);
    showSelection(secondaryips, state.selected);
}

void Tcreasecform::present() {
    showState();
    ui::showInFront(this);
}

void Tcreasecform::TreeView2DblClick(int node) {
    // The namespace is needed here, as the plain name would find this member function instead of
    // the logic's.
    vardolin::TreeView2DblClick(ws_, tree_, state, node);
    if (state.visible) present();
}

void Tcreasecform::Edit3Click(int nodeAtLastPosition) {
    vardolin::Edit3Click(ws_, tree_, state, nodeAtLastPosition);
    if (state.visible) present();
}

void Tcreasecform::addsecClick() {
    readFields();
    state.addsecClick(ws_);
    showState();
}

void Tcreasecform::deletesecClick() {
    readFields();
    state.deletesecClick(ws_);
    showState();
}

void Tcreasecform::BitBtn1Click() {
    readFields();
    // Copied before the save, so the signal names the zone that was edited whatever the save and
    // the hide event do to the state.
    const int root = state.editedRoot;
    if (state.BitBtn1Click(ws_, tree_)) {
        hide();
        emit zoneSaved(root);
    } else {
        showState();
    }
}

// Escape arrives here as well, through reject. The edits are not read, since their text is being
// dropped.
void Tcreasecform::Button1Click() {
    state.Button1Click();
    hide();
}

void Tcreasecform::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // A spontaneous hide comes from the window system, as when the window is minimised; the
    // entries must survive that.
    if (e->spontaneous()) return;
    state.visible = false;
    state.FormHide();
    const QSignalBlocker b1(name), b2(ipaddress);
    name->clear();
    ipaddress->clear();
}

}  // namespace vardolin::revui
