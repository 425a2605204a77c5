/*
 * Runs a modal window over a list of top-level domains as a thin layer on the state in
 * ws_.tldform. A button that edits the list makes one round trip: readFields stores the typed text
 * and the chosen row, the logic function of the same name changes the state, and showState brings
 * the widgets in line with it. Closing skips the reading and leaves the decision to the logic.
 */
#include "zones/ui/toplevel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

namespace {

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Enter from the default button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Ttldform::Ttldform(Workspace& ws, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ws_(ws) {
    setObjectName("tldform");
    setWindowTitle("Top Level Domain and Country Support");
    setModal(true);

    Label1 = new QLabel("These are the top level domans and country extensions which Vardolin supports:", this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);

    toplist = new QListWidget(this);
    toplist->setObjectName("toplist");
    toplist->setSelectionMode(QAbstractItemView::SingleSelection);
    toplist->setFixedSize(200, 260);

    add = makeButton("add", "Add TLD / Extension", this);
    Label2 = new QLabel("Enter a new TLD/Ext. here.", this);
    Label2->setObjectName("Label2");
    toadd = new QLineEdit(this);
    toadd->setObjectName("toadd");
    Label2->setBuddy(toadd);
    BitBtn1 = makeButton("BitBtn1", "Delete TLD/Extension", this);
    BitBtn2 = makeButton("BitBtn2", "Close", this);

    auto* side = new QVBoxLayout;
    side->addWidget(Label2);
    side->addWidget(toadd);
    side->addWidget(add);
    side->addSpacing(16);
    side->addWidget(BitBtn1);
    side->addStretch(1);
    side->addWidget(BitBtn2);

    auto* row = new QHBoxLayout;
    row->addWidget(toplist);
    row->addSpacing(8);
    row->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addLayout(row);
    // The label wraps to the width of the list and the buttons below it.
    Label1->setFixedWidth(row->sizeHint().width());

    // Enter presses "Add TLD / Extension", the default button.
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &Ttldform::addClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Ttldform::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Ttldform::BitBtn2Click);
}

void Ttldform::readFields() {
    auto& t = ws_.tldform;
    t.toadd = ss(toadd->text());
    const auto chosen = toplist->selectedItems();
    // Row -1 stands for no selection. The selected items are asked rather than the current row,
    // since a list can have a current row that is not selected.
    t.toplistItemIndex = chosen.isEmpty() ? -1 : toplist->row(chosen.front());
}

void Ttldform::showState() {
    const auto& t = ws_.tldform;
    QStringList items;
    for (const std::string& e : t.toplist) items << qs(e);
    QStringList shown;
    for (int i = 0; i < toplist->count(); ++i) shown << toplist->item(i)->text();
    const QSignalBlocker block(toplist);
    // Refilled only when the texts or their order differ, so an unchanged list keeps its items and
    // scroll position.
    if (shown != items) {
        toplist->clear();
        toplist->addItems(items);
    }
    if (t.toplistItemIndex >= 0 && t.toplistItemIndex < toplist->count()) {
        toplist->setCurrentRow(t.toplistItemIndex);
    } else {
        toplist->setCurrentRow(-1, QItemSelectionModel::Clear);
        toplist->clearSelection();
    }
    if (toadd->text() != qs(t.toadd)) toadd->setText(qs(t.toadd));
}

// The logic prepares the state before the widgets copy it, and the window takes its final size
// before it is centred.
void Ttldform::FormShow() {
    ShowTldForm(ws_);
    showState();
    adjustSize();
    centerOnScreen(this);
}

void Ttldform::ModifyTLD1Click() {
    FormShow();
    toadd->setFocus();
    exec();
}

void Ttldform::addClick() {
    readFields();
    // The namespace is spelled out because the plain name would find this member function, which
    // takes no arguments.
    vardolin::addClick(ws_);
    showState();
    toadd->setFocus();
}

void Ttldform::BitBtn1Click() {
    readFields();
    vardolin::BitBtn1Click(ws_);
    showState();
}

// Also reached through reject(), so Escape comes here too. The window goes only once the logic has
// cleared visible; the base class's reject is named outright, as the override would call this
// method again without end.
void Ttldform::BitBtn2Click() {
    vardolin::BitBtn2Click(ws_);
    if (!ws_.tldform.visible) QDialog::reject();
}

}  // namespace vardolin::ui
