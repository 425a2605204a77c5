#include "reverse/ui/newsecfile.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "reverse/ui/uitext.h"

namespace vardolin::revui {

namespace {

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(90);
    return b;
}

}  // namespace

Tcreatenewsec::Tcreatenewsec(Workspace& ws, SecondaryTree& tree, QWidget* parent)
    : QDialog(parent), ws_(ws), tree_(tree) {
    setObjectName("createnewsec");
    setWindowTitle(toQ(vardolin::Tcreatenewsec::kCaption));
    // The main window takes no input while the dialog is shown.
    setWindowModality(Qt::ApplicationModal);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");

    auto* one = new QWidget;
    one->setObjectName("One");
    Label1 = new QLabel(toQ(vardolin::Tcreatenewsec::kPageOneText), one);
    Label1->setObjectName("Label1");
    newname = new QLineEdit(one);
    newname->setObjectName("newname");
    Label3 = new QLabel(toQ(vardolin::Tcreatenewsec::kPageOneExample), one);
    Label3->setObjectName("Label3");
    Button1 = makeButton("Button1", "Next", one);
    Button3 = makeButton("Button3", "Cancel", one);
    {
        auto* v = new QVBoxLayout(one);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(Label1);
        v->addWidget(newname);
        v->addWidget(Label3);
        v->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(Button1);
        row->addWidget(Button3);
        v->addLayout(row);
    }

    auto* two = new QWidget;
    two->setObjectName("Two");
    Label2 = new QLabel(toQ(vardolin::Tcreatenewsec::kPageTwoText), two);
    Label2->setObjectName("Label2");
    ipone = new QLineEdit(two);
    ipone->setObjectName("ipone");
    ipone->setToolTip(toQ(vardolin::Tcreatenewsec::kIponeHint));
    OKBtn = makeButton("OKBtn", "Done", two);
    Button2 = makeButton("Button2", "Cancel", two);
    {
        auto* v = new QVBoxLayout(two);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(Label2);
        v->addWidget(ipone);
        v->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(OKBtn);
        row->addWidget(Button2);
        v->addLayout(row);
    }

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
    state.newname = fromQ(newname->text());
    state.ipone = fromQ(ipone->text());
}

void Tcreatenewsec::showState() {
    if (newname->text() != toQ(state.newname)) newname->setText(toQ(state.newname));
    if (ipone->text() != toQ(state.ipone)) ipone->setText(toQ(state.ipone));
    const bool two = state.page == vardolin::Tcreatenewsec::Page::Two;
    Notebook1->setCurrentIndex(two ? 1 : 0);
    // Enter presses the forward button of the page shown.
    (two ? OKBtn : Button1)->setDefault(true);
    (two ? Button1 : OKBtn)->setDefault(false);
    (two ? ipone : newname)->setFocus();
}

void Tcreatenewsec::FormShow() {
    state.Show(ws_);
    showState();
    if (!isVisible()) {
        adjustSize();
        centreOnScreen(this);
    }
    show();
    raise();
    activateWindow();
}

void Tcreatenewsec::Button1Click() {
    readFields();
    state.Button1Click(ws_);
    showState();
}

void Tcreatenewsec::Button3Click() {
    readFields();
    state.Button3Click();
    hide();
}

void Tcreatenewsec::Button2Click() {
    readFields();
    state.Button2Click();
    showState();
}

void Tcreatenewsec::OKBtnClick() {
    readFields();
    state.OKBtnClick(ws_, tree_);
    showState();
    if (!state.visible) {
        hide();
        emit zoneCreated();
    }
}

void Tcreatenewsec::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!e->spontaneous()) state.visible = false;
}

}  // namespace vardolin::revui
