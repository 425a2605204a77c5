// "Delete Server": the list of managed servers, "Delete" and "Cancel"; a small
// tool window shown modally.
//
// The main window creates one and reuses it:
//   "Delete Server" and "Server" > "Delete Selected"  ->  run()
//   deleted()  ->  refresh the main window (the server list, and the active
//                  server when it was the one deleted, have changed)
// Before a server's files go, confirmFiles() shows them in a window of its own
// ("deletelist", with Yes and No), scrolling however long the list is.
#pragma once

#include <QDialog>

#include "admin/delserver.h"

class QListWidget;
class QPushButton;

namespace vardolin::ui {

class Tdeleteserverfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tdeleteserverfrm(Workspace& ws, QWidget* parent = nullptr);

    vardolin::TdeleteserverfrmFields& state() { return del_; }

    // The command: "There are no servers to delete!" when the selector lists
    // none, otherwise the dialog, modally. True when a server was deleted.
    bool run();

    // Fills the list from the selector (the first half of run(), without
    // showing the window).
    void prepare();

    QListWidget* serverlist;
    QPushButton* deleteserver;
    QPushButton* cancel;

    void deleteserverClick();
    void cancelClick();

    // The boot file, the data directory and its files that are about to be
    // deleted, with Yes and No; true for Yes.
    bool confirmFiles(const vardolin::DeletionPlan& plan);

signals:
    void deleted();

private:
    void showState();

    Workspace& ws_;
    vardolin::TdeleteserverfrmFields del_;
    bool deletedOne_ = false;
};

}  // namespace vardolin::ui
