#include "reverse/ui/ipmask.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reverse/ui/uitext.h"

namespace vardolin::revui {

namespace {

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

QLabel* caption(const char* name, std::string_view text, QWidget* parent) {
    auto* l = new QLabel(toQ(text), parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

}  // namespace

Treverseip::Treverseip(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    using Logic = vardolin::Treverseip;
    setObjectName("reverseip");
    setWindowTitle(toQ(Logic::kCaption));
    setWindowModality(Qt::ApplicationModal);

    display = new QListWidget(this);
    display->setObjectName("display");
    display->setSelectionMode(QAbstractItemView::SingleSelection);
    display->setMinimumHeight(100);

    Label1 = caption("Label1", Logic::kFromCaption, this);
    fromip = new QLineEdit(this);
    fromip->setObjectName("fromip");
    fromip->setToolTip(toQ(Logic::kFromHint));
    Label1->setBuddy(fromip);
    Label2 = caption("Label2", Logic::kToCaption, this);
    toip = new QLineEdit(this);
    toip->setObjectName("toip");
    toip->setToolTip(toQ(Logic::kToHint));
    Label2->setBuddy(toip);
    Label3 = caption("Label3", Logic::kPrimCaption, this);
    primip = new QLineEdit(this);
    primip->setObjectName("primip");
    primip->setToolTip(toQ(Logic::kPrimHint));
    Label3->setBuddy(primip);

    Button1 = makeButton("Button1", "Add", this);
    Delete = makeButton("delete", "Delete", this);
    Button2 = makeButton("Button2", "Save", this);
    Button2->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display, 1);
    layout->addSpacing(4);
    for (auto [label, edit] : {std::pair{Label1, fromip}, std::pair{Label2, toip}, std::pair{Label3, primip}}) {
        layout->addWidget(label);
        layout->addWidget(edit);
    }
    layout->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Delete);
    row->addWidget(Button2);
    layout->addLayout(row);
    setMinimumWidth(460);

    connect(display, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { displayClick(display->row(item)); });
    connect(Button1, &QPushButton::clicked, this, &Treverseip::Button1Click);
    connect(Delete, &QPushButton::clicked, this, &Treverseip::deleteClick);
    connect(Button2, &QPushButton::clicked, this, &Treverseip::Button2Click);
}

void Treverseip::readFields() {
    state.fromip = fromQ(fromip->text());
    state.toip = fromQ(toip->text());
    state.primip = fromQ(primip->text());
}

void Treverseip::showState() {
    if (fromip->text() != toQ(state.fromip)) fromip->setText(toQ(state.fromip));
    if (toip->text() != toQ(state.toip)) toip->setText(toQ(state.toip));
    if (primip->text() != toQ(state.primip)) primip->setText(toQ(state.primip));
    QStringList items;
    for (const std::string& d : state.display) items << toQ(d);
    QStringList shown;
    for (int i = 0; i < display->count(); ++i) shown << display->item(i)->text();
    if (shown != items) {
        display->clear();
        display->addItems(items);
    }
    if (state.displayIndex >= 0 && state.displayIndex < display->count())
        display->setCurrentRow(state.displayIndex);
    else {
        display->setCurrentRow(-1, QItemSelectionModel::Clear);
        display->clearSelection();
    }
    Delete->setEnabled(state.deleteEnabled);
}

void Treverseip::FormShow() {
    state.Show();
    showState();
    if (!isVisible()) {
        adjustSize();
        centreOnScreen(this);
    }
    show();
    raise();
    activateWindow();
    fromip->setFocus();
}

void Treverseip::displayClick(int index) {
    readFields();
    state.displayClick(index);
    showState();
}

void Treverseip::Button1Click() {
    readFields();
    state.Button1Click(ws_);
    showState();
}

void Treverseip::deleteClick() {
    readFields();
    state.deleteClick(ws_);
    showState();
}

void Treverseip::Button2Click() {
    readFields();
    if (state.Button2Click(ws_)) {
        hide();
        emit saved();
    } else {
        showState();
    }
}

void Treverseip::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (e->spontaneous()) return;
    // Closing any way but "Save" discards the entries.
    state.FormHide();
    showState();
}

}  // namespace vardolin::revui
