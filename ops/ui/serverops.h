// The server operations on screen: the six server commands (buttons of the
// "Server Info" tab, "Update Changes" of the "Domain Edit" tab and the "Server"
// menu), the root cache download ("Get Latest Cache File" and "Utilities" >
// "Get Cache File"), and "Utilities" > "Backup Server" / "Restore Server".
//
// The main window makes one with installServerOperations(ws, mainWindow): it
// owns the data module's two timers, the FTP window and the viewer, and runs
// the backup whenever a load asks for it (ServerNotifications::backupDue)
// while it exists.
// The main window connects its buttons and menu entries to the slots, and
// `cacheChanged` to a refresh of the cache view (ws.main.richedit1) and its
// caption (ws.main.whatis), `viewsReloaded` to a refresh of every view.
#pragma once

#include <QObject>

#include "ops/datamod.h"
#include "ops/rootcache.h"
#include "ops/servercontrol.h"

class QLineEdit;
class QTimer;
class QWidget;

namespace vardolin::ui {

class Tftpclientform;
class Tviewform;

class ServerOperations : public QObject {
    Q_OBJECT
public:
    ServerOperations(Workspace& ws, QWidget* mainWindow);
    ~ServerOperations() override;

    Workspace& workspace() { return ws_; }

    Tdatamod datamod;
    ServerControl control;
    RootCache rootcache;

    // The timers behind datamod.servertimer and datamod.cachetimer.
    QTimer* servertimer;
    QTimer* cachetimer;

    Tftpclientform* ftpclientform;

    // The viewer while it is shown, else null.
    Tviewform* viewform() const { return viewform_; }

    // An edit for the FTP server the root cache comes from (ws.main.cacheserver),
    // for the main window to place where the user can change it.
    QLineEdit* makeCacheServerEdit(QWidget* parent);

public slots:
    void StopServerBtnClick();
    void StartServerBtnClick();
    void ReloadDBBtnClick();
    void ServerStatusBtnClick();   // "Restart Server"
    void updatechangesbtnClick();  // "Update Changes": as "Restart Server"
    void ViewDataBaseBtnClick();
    void ViewStatsBtnClick();

    void retrieveClick();       // "Get Latest Cache File"
    void GetCacheFile1Click();  // "Utilities" > "Get Cache File"
    void BackupServer1Click();
    void RestoreServer1Click();  // then every view shows the files restored

    // The active server shown anew from its files (boot file, catalogue,
    // trees) after a command that changed them; then viewsReloaded().
    void reloadViews();

signals:
    // ws.main.richedit1 or ws.main.whatis changed.
    void cacheChanged();
    // The working state was read anew from the files: every view is to
    // show it.
    void viewsReloaded();
    // The viewer has been made and filled, just before it is shown modally.
    void viewerShowing(Tviewform* viewer);

private:
    void showViewer(const std::vector<std::string>& lines);

    Workspace& ws_;
    QWidget* mainWindow_;
    Tviewform* viewform_ = nullptr;
    Subscription backupDue_;
};

// Makes the server operations for the main window (a child of it), which
// follow the loads' automatic backup.
ServerOperations* installServerOperations(Workspace& ws, QWidget* mainWindow);

}  // namespace vardolin::ui
