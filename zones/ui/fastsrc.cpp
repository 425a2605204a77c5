/*
 * Puts a modal dialog on the logic's TfastaddFields: the user collects zone names with Add and has
 * them made with GO. The handlers copy the edit into the form, call the logic's function of the
 * same name and let showState bring the widgets in line with the result. During GO the work runs
 * on another thread, so label changes are passed back to the window's thread, and running_ turns
 * away every other command. The form must outlive the dialog, whose destructor removes the
 * callback it placed there.
 */
#include "zones/ui/fastsrc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"

namespace vardolin::ui {

namespace {

// Without autoDefault no button reacts to Enter in the name edit, so that key only adds the name
// through returnPressed.
QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(85);
    return b;
}

}  // namespace

Tfastadd::Tfastadd(Workspace& ws, vardolin::TfastaddFields& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ws_(ws),
      form_(form) {
    setObjectName("fastadd");
    setWindowTitle("Fast Add");
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setMinimumWidth(260);

    addthem = new QListWidget(this);
    addthem->setObjectName("addthem");
    addthem->setSelectionMode(QAbstractItemView::NoSelection);
    addthem->setMinimumSize(300, 180);

    newname = new QLineEdit(this);
    newname->setObjectName("newname");

    Add = makeButton("Add", "Add", this);
    GO = makeButton("GO", "GO", this);
    BitBtn1 = makeButton("BitBtn1", "Cancel", this);

    auto* grid = new QGridLayout;
    grid->addWidget(addthem, 0, 0, 1, 2);
    grid->addWidget(newname, 1, 0);
    grid->addWidget(Add, 1, 1);
    grid->setColumnStretch(0, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(GO);
    row->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(row);

    connect(Add, &QPushButton::clicked, this, &Tfastadd::AddClick);
    connect(newname, &QLineEdit::returnPressed, this, &Tfastadd::AddClick);
    connect(GO, &QPushButton::clicked, this, &Tfastadd::GOClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfastadd::reject);

    // The running number appears at once: the logic lets window events run
    // right after it changes the label.
    form_.onLabel1 = [this](const vardolin::TfastaddFields&) { runOnWindowThread([this] { showLabel(); }); };
    showState();
}

// The callback holds a pointer to this dialog; a label change after its destruction would
// otherwise call into a dead object.
Tfastadd::~Tfastadd() { form_.onLabel1 = nullptr; }

void Tfastadd::showLabel() {
    Label1->setText(qs(form_.Label1));
    // repaint draws at once, where update would wait for the event loop to get to it.
    Label1->repaint();
}

void Tfastadd::showState() {
    showLabel();
    QStringList items;
    for (const std::string& n : form_.addthem) items << qs(n);
    QStringList shown;
    for (int i = 0; i < addthem->count(); ++i) shown << addthem->item(i)->text();
    // The list is refilled only when the names differ, which avoids flicker and keeps the scroll
    // position; after a change it scrolls down to show the last name.
    if (shown != items) {
        addthem->clear();
        addthem->addItems(items);
        addthem->scrollToBottom();
    }
    // Setting the text moves the cursor to the end, so an edit that already matches is left alone.
    if (newname->text() != qs(form_.newname)) newname->setText(qs(form_.newname));
}

void Tfastadd::AddClick() {
    if (running_) return;
    form_.newname = ss(newname->text());
    vardolin::AddClick(ws_, form_);
    showState();
    newname->setFocus();
}

void Tfastadd::GOClick() {
    if (running_) return;
    // A name typed but not yet added is handed over too, so the logic sees it when the run starts.
    form_.newname = ss(newname->text());
    // The run lets window events through to repaint; a second GO, an Add or
    // closing the dialog must wait until it has ended.
    running_ = true;
    for (QWidget* w : {static_cast<QWidget*>(newname), static_cast<QWidget*>(Add), static_cast<QWidget*>(GO),
                       static_cast<QWidget*>(BitBtn1)})
        w->setEnabled(false);
    // The zones are made off the window's thread, with the count and Cancel;
    // a cancelled run keeps the zones made so far.
    LongWork::run(ws_, this, "Adding zones...", [this] { vardolin::GOClick(ws_, form_); });
    for (QWidget* w : {static_cast<QWidget*>(newname), static_cast<QWidget*>(Add), static_cast<QWidget*>(GO),
                       static_cast<QWidget*>(BitBtn1)})
        w->setEnabled(true);
    // Cleared only after the run has returned, and before the state is shown and the dialog
    // possibly closed.
    running_ = false;
    showState();
    // The logic decides whether the run finishes the dialog; if it does not set closed, the dialog
    // stays open for more input.
    if (form_.closed) accept();
}

// QDialog sends Escape and the close box through reject as well, so this one test keeps the dialog
// alive while the run still uses it and its form.
void Tfastadd::reject() {
    if (running_) return;
    QDialog::reject();
}

// The logic supplies the form and calls back to have it shown. The dialog is a local of that
// callback and exec blocks until it closes, so it is destroyed before control returns to the
// logic.
bool fastaddbtnClick(Workspace& ws, QWidget* parent) {
    return vardolin::fastaddbtnClick(ws, [&](vardolin::TfastaddFields& form) {
        Tfastadd dialog(ws, form, parent);
        dialog.adjustSize();
        centerOnScreen(&dialog);
        dialog.newname->setFocus();
        dialog.exec();
    });
}

}  // namespace vardolin::ui
