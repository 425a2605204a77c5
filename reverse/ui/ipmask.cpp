/*
 * Collects address entries in `state` and hands them to the workspace on Save. Handlers copy the
 * three edits into the state, let it act, and show the result, including whether Delete is
 * enabled. The list and its chosen row travel only from state to widget; a click reports its row
 * to the logic through displayClick. Every hide that the program or the user causes ends in
 * hideEvent, which resets the state.
 */
#include "reverse/ui/ipmask.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "reverse/ui/dialogparts.h"

namespace vardolin::revui {

namespace {

QLabel* caption(const char* name, std::string_view text, QWidget* parent) {
    auto* l = new QLabel(ui::qs(text), parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

}  // namespace

Treverseip::Treverseip(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    using Logic = vardolin::TreverseipFields;
    setObjectName("reverseip");
    setWindowTitle(ui::qs(Logic::kCaption));
    setWindowModality(Qt::ApplicationModal);

    display = new QListWidget(this);
    display->setObjectName("display");
    display->setSelectionMode(QAbstractItemView::SingleSelection);
    display->setMinimumHeight(100);

    Label1 = caption("Label1", Logic::kFromCaption, this);
    fromip = makeEdit("fromip", Logic::kFromHint, this, Label1);
    Label2 = caption("Label2", Logic::kToCaption, this);
    toip = makeEdit("toip", Logic::kToHint, this, Label2);
    Label3 = caption("Label3", Logic::kPrimCaption, this);
    primip = makeEdit("primip", Logic::kPrimHint, this, Label3);

    Button1 = makeButton("Button1", "Add", this);
    Delete = makeButton("delete", "Delete", this);
    Button2 = makeButton("Button2", "Save", this);
    Button2->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display, 1);
    layout->addSpacing(4);
    // Pairing label and edit keeps each caption directly above its own field.
    for (auto [label, edit] : {std::pair{Label1, fromip}, std::pair{Label2, toip}, std::pair{Label3, primip}}) {
        layout->addWidget(label);
        layout->addWidget(edit);
    }
    layout->addSpacing(4);
    layout->addLayout(buttonRow({Button1, Delete, Button2}));
    setMinimumWidth(460);

    // itemClicked comes from the mouse alone, so the row that showState selects does not call back
    // into displayClick.
    connect(display, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { displayClick(display->row(item)); });
    connect(Button1, &QPushButton::clicked, this, &Treverseip::Button1Click);
    connect(Delete, &QPushButton::clicked, this, &Treverseip::deleteClick);
    connect(Button2, &QPushButton::clicked, this, &Treverseip::Button2Click);
}

// Neither the list nor its selected row is read: state.display and state.displayIndex are the
// authority for both.
void Treverseip::readFields() {
    state.fromip = ui::ss(fromip->text());
    state.toip = ui::ss(toip->text());
    state.primip = ui::ss(primip->text());
}

void Treverseip::showState() {
    showText(fromip, state.fromip);
    showText(toip, state.toip);
    showText(primip, state.primip);
    showItems(display, state.display);
    showSelection(display, state.displayIndex);
    Delete->setEnabled(state.deleteEnabled);
}

// The state is reset and shown before the window comes up, so text from an earlier use does not
// appear. The focus is set last, on the first field to fill in.
void Treverseip::FormShow() {
    state.Show();
    showState();
    ui::showInFront(this);
    fromip->setFocus();
}

void Treverseip::displayClick(int index) {
    // Takes over half-typed text first; otherwise a click on the list would make showState put the
    // older text back.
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
    // On success hide() runs hideEvent at once, so the state has already been through FormHide
    // when saved() is emitted. On failure the dialog stays open with whatever the logic left in
    // the fields.
    if (state.Button2Click(ws_)) {
        hide();
        emit saved();
    } else {
        showState();
    }
}

void Treverseip::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Minimising also hides the window, but spontaneously, and must not cost the user the entries.
    if (e->spontaneous()) return;
    // Closing any way but "Save" discards the entries.
    state.FormHide();
    // Brings the hidden widgets into line with the reset state.
    showState();
}

}  // namespace vardolin::revui
