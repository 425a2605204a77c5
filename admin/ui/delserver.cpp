/*
 * Shows the managed servers in a modal list and deletes the one picked, with the decisions left to
 * the functions of `vardolin`. The window and those functions share `del_`: a click stores the
 * selected row there, the function works on it, and showState() redraws the list from the result.
 * run() fills the window through prepare() before showing it, so a reused window starts afresh.
 * While a deletion runs, it calls back through `del_.confirm` to ask about the files.
 */
#include "admin/ui/delserver.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tdeleteserverfrm::Tdeleteserverfrm(Workspace& ws, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ws_(ws) {
    setObjectName("deleteserverfrm");
    setWindowTitle("Delete Server");
    setModal(true);

    serverlist = new QListWidget(this);
    serverlist->setObjectName("serverlist");
    serverlist->setSelectionMode(QAbstractItemView::SingleSelection);
    serverlist->setMinimumSize(240, 160);
    deleteserver = new QPushButton("Delete", this);
    deleteserver->setObjectName("deleteserver");
    deleteserver->setToolTip("Delete the selected DNS Server.  This cannot be undone.");
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in the
    // list could press "Delete".
    deleteserver->setAutoDefault(false);
    cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(serverlist);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(deleteserver);
    row->addWidget(cancel);
    v->addLayout(row);

    connect(deleteserver, &QPushButton::clicked, this, &Tdeleteserverfrm::deleteserverClick);
    connect(cancel, &QPushButton::clicked, this, &Tdeleteserverfrm::cancelClick);
    connect(serverlist, &QListWidget::itemDoubleClicked, this, [this] { deleteserverClick(); });
    // The deletion runs as long work; the question is the window's.
    del_.confirm = [this](const vardolin::DeletionPlan& plan) {
        // The plan is taken by reference and the answer is returned to the deletion, so this call
        // has to wait until the question is closed.
        return callOnWindowThread([&] { return confirmFiles(plan); });
    };
}

bool Tdeleteserverfrm::confirmFiles(const vardolin::DeletionPlan& plan) {
    QDialog box(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setObjectName("deleteconfirm");
    box.setWindowTitle("Delete Server");
    box.setModal(true);
    auto* list = new QPlainTextEdit(qs(vardolin::DeletionPlanText(plan)), &box);
    list->setObjectName("deletelist");
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setMinimumSize(480, 260);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &box);
    // Enter answers No; Escape and the close box reject as well, so only an explicit Yes returns
    // true.
    buttons->button(QDialogButtonBox::No)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* v = new QVBoxLayout(&box);
    v->addWidget(list);
    v->addWidget(buttons);
    box.adjustSize();
    centerOnScreen(&box);
    return box.exec() == QDialog::Accepted;
}

void Tdeleteserverfrm::prepare() {
    vardolin::ShowDeleteServerDialog(ws_, del_);
    // Cleared for each showing, since an earlier run() may have left it true.
    deletedOne_ = false;
    showState();
}

bool Tdeleteserverfrm::run() {
    if (!vardolin::DeleteServerCommand(ws_)) return false;
    prepare();
    adjustSize();
    centerOnScreen(this);
    exec();
    // Not the dialog's result code: after one deletion this stays true even if the user then
    // leaves with "Cancel".
    return deletedOne_;
}

void Tdeleteserverfrm::showState() {
    serverlist->clear();
    for (const std::string& s : del_.serverlist) serverlist->addItem(qs(s));
    if (del_.selected >= 0) serverlist->setCurrentRow(del_.selected);
    else serverlist->setCurrentRow(-1);
}

void Tdeleteserverfrm::deleteserverClick() {
    const auto items = serverlist->selectedItems();
    // Row -1 stands for no selection, as in showState(); the third entry gives 2.
    del_.selected = items.isEmpty() ? -1 : serverlist->row(items.front());
    bool done = false;
    // Stopping half way would leave a server half deleted: no Cancel.
    LongWork::run(
        ws_, this, "Deleting the server...", [&] { done = vardolin::deleteserverClick(ws_, del_); }, false);
    // The list is redrawn whether or not anything was deleted, and before deleted() reaches its
    // listeners.
    showState();
    if (done) {
        deletedOne_ = true;
        emit deleted();
    }
    // The window stays open for another choice as long as `del_.visible` is true.
    if (!del_.visible) accept();
}

void Tdeleteserverfrm::cancelClick() {
    vardolin::cancelClick(ws_, del_);
    reject();
}

}  // namespace vardolin::ui
