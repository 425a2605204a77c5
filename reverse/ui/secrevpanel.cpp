/*
 * Keeps no list data of its own: clicks are handed to the workspace logic as row numbers, and
 * refresh() then redraws the list and button states from ws_.main. A plain selection ends there,
 * while a deletion or a save in the dialog also emits changed() so that listeners can follow.
 */
#include "reverse/ui/secrevpanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reverse/ipmask.h"
#include "reverse/ui/dialogparts.h"
#include "reverse/ui/ipmask.h"

namespace vardolin::revui {

SecondaryReversePanel::SecondaryReversePanel(Workspace& ws, QWidget* parent)
    : QGroupBox("Secondary Reverse Mapping Only:", parent), ws_(ws) {
    setObjectName("SecondaryReverseMapping");

    secrevdisplay = new QListWidget(this);
    secrevdisplay->setObjectName("secrevdisplay");
    secrevdisplay->setSelectionMode(QAbstractItemView::SingleSelection);
    addreversebtn = new QPushButton("Add", this);
    addreversebtn->setObjectName("addreversebtn");
    deletereversebtn = new QPushButton("Delete ", this);
    deletereversebtn->setObjectName("deletereversebtn");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(secrevdisplay, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(addreversebtn);
    row->addWidget(deletereversebtn);
    layout->addLayout(row);

    // Parented to the panel, so Qt deletes the dialog together with it.
    reverseip_ = new Treverseip(ws_, this);

    connect(addreversebtn, &QPushButton::clicked, this, &SecondaryReversePanel::addreversebtnClick);
    connect(deletereversebtn, &QPushButton::clicked, this, &SecondaryReversePanel::deletereversebtnClick);
    connect(secrevdisplay, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { secrevdisplayClick(secrevdisplay->row(item)); });
    // Redraws before emitting, so listeners find the panel already up to date.
    connect(reverseip_, &Treverseip::saved, this, [this] {
        refresh();
        emit changed();
    });

    refresh();
}

// While ws_.busy is set both buttons stay disabled, whatever their own flags say.
void SecondaryReversePanel::refresh() {
    showItems(secrevdisplay, ws_.main.secrevdisplay);
    addreversebtn->setEnabled(ws_.main.serverCommandsEnabled && !ws_.busy);
    deletereversebtn->setEnabled(ws_.main.deletereversebtnEnabled && !ws_.busy);
}

void SecondaryReversePanel::addreversebtnClick() {
    // Shows the dialog with both lists empty (addreversebtnClick of the logic).
    reverseip_->FormShow();
}

void SecondaryReversePanel::secrevdisplayClick(int index) {
    // The qualifier is needed: inside the class the bare name finds this one-argument slot, not
    // the logic's function.
    vardolin::secrevdisplayClick(ws_, index);
    refresh();
}

void SecondaryReversePanel::deletereversebtnClick() {
    const auto chosen = secrevdisplay->selectedItems();
    // Rows count from 0, so the third entry gives 2; -1 stands for no selection.
    const int selected = chosen.isEmpty() ? -1 : secrevdisplay->row(chosen.front());
    vardolin::deletereversebtnClick(ws_, selected);
    refresh();
    emit changed();
}

void ResetReverseMapping1Click(Workspace& ws, QWidget* mainWindow) {
    // The reset runs even when mainWindow is null; the window closes only if the reset returns
    // true.
    if (resetrevmapClick(ws) && mainWindow) mainWindow->close();
}

}  // namespace vardolin::revui
