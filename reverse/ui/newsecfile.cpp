/*
 * Runs a two-page wizard in which `state` decides both the page and whether the dialog is
 * finished. Handlers read both edits, whichever page is up, call the state's method and usually
 * let showState turn to state.page. The last step closes the dialog only if the logic has cleared
 * state.visible; hideEvent clears the same flag when the dialog is closed another way, so window
 * and state agree.
 */
#include "reverse/ui/newsecfile.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "reverse/ui/dialogparts.h"

namespace vardolin::revui {

Tcreatenewsec::Tcreatenewsec(Workspace& ws, SecondaryTree& tree, QWidget* parent)
    : QDialog(parent), ws_(ws), tree_(tree) {
    setObjectName("createnewsec");
    setWindowTitle(ui::qs(vardolin::TcreatenewsecFields::kCaption));
    // The main window takes no input while the dialog is shown.
    setWindowModality(Qt::ApplicationModal);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");

    // Created without a parent; the stacked widget takes ownership when the page is added below.
    auto* one = new QWidget;
    one->setObjectName("One");
    Label1 = new QLabel(ui::qs(vardolin::TcreatenewsecFields::kPageOneText), one);
    Label1->setObjectName("Label1");
    newname = makeEdit("newname", {}, one);
    Label3 = new QLabel(ui::qs(vardolin::TcreatenewsecFields::kPageOneExample), one);
    Label3->setObjectName("Label3");
    // Passing true leaves Qt's autoDefault in force on both pages, so a button that has the focus
    // answers to Enter itself.
    Button1 = makeButton("Button1", "Next", one, true);
    Button3 = makeButton("Button3", "Cancel", one, true);
    {
        auto* v = new QVBoxLayout(one);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(Label1);
        v->addWidget(newname);
        v->addWidget(Label3);
        v->addStretch(1);
        v->addLayout(buttonRow({Button1, Button3}));
    }

    auto* two = new QWidget;
    two->setObjectName("Two");
    Label2 = new QLabel(ui::qs(vardolin::TcreatenewsecFields::kPageTwoText), two);
    Label2->setObjectName("Label2");
    ipone = makeEdit("ipone", vardolin::TcreatenewsecFields::kIponeHint, two);
    OKBtn = makeButton("OKBtn", "Done", two, true);
    Button2 = makeButton("Button2", "Cancel", two, true);
    {
        auto* v = new QVBoxLayout(two);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(Label2);
        v->addWidget(ipone);
        v->addStretch(1);
        v->addLayout(buttonRow({OKBtn, Button2}));
    }

    // The order matters: showState addresses page One as index 0 and page Two as index 1.
    Notebook1->addWidget(one);
    Notebook1->addWidget(two);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1);
    setMinimumWidth(400);

    connect(Button1, &QPushButton::clicked, this, &Tcreatenewsec::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tcreatenewsec::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tcreatenewsec::Button2Click);
    connect(OKBtn, &QPushButton::clicked, this, &Tcreatenewsec::OKBtnClick);
}

void Tcreatenewsec::readFields() {
    state.newname = ui::ss(newname->text());
    state.ipone = ui::ss(ipone->text());
}

void Tcreatenewsec::showState() {
    showText(newname, state.newname);
    showText(ipone, state.ipone);
    const bool two = state.page == vardolin::TcreatenewsecFields::Page::Two;
    Notebook1->setCurrentIndex(two ? 1 : 0);
    // Enter presses the forward button of the page shown.
    (two ? OKBtn : Button1)->setDefault(true);
    (two ? Button1 : OKBtn)->setDefault(false);
    (two ? ipone : newname)->setFocus();
}

// The logic prepares its fields first and showState picks the page from them, so the window opens
// on the right page with the focus already in its edit.
void Tcreatenewsec::FormShow() {
    state.Show(ws_);
    showState();
    ui::showInFront(this);
}

// Does not turn the page itself. The dialog moves on only if the logic changed state.page, and
// otherwise shows the same page again.
void Tcreatenewsec::Button1Click() {
    readFields();
    state.Button1Click(ws_);
    showState();
}

// Also the way out for Escape on either page, through reject.
void Tcreatenewsec::Button3Click() {
    readFields();
    state.Button3Click();
    hide();
}

// Unlike the Cancel of page One this does not hide the dialog; it shows whatever page the logic
// has chosen.
void Tcreatenewsec::Button2Click() {
    readFields();
    state.Button2Click();
    showState();
}

void Tcreatenewsec::OKBtnClick() {
    readFields();
    state.OKBtnClick(ws_, tree_);
    showState();
    // A state that is still visible means the logic did not finish, so the dialog stays open for
    // another try and nothing is announced.
    if (!state.visible) {
        hide();
        emit zoneCreated();
    }
}

void Tcreatenewsec::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // A window that is merely minimised still counts as visible to the logic.
    if (!e->spontaneous()) state.visible = false;
}

}  // namespace vardolin::revui
