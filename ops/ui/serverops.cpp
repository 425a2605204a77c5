/*
 * Ties the server commands, the root cache download and backup and restore to Qt. The command
 * slots pass to control and rootcache, which answer through hooks set in the constructor: these
 * refresh the FTP window, open the viewer or emit signals. Each logical timer is linked both ways
 * with a QTimer: its scheduler starts or stops the QTimer, whose timeout fires the logical one.
 * Backup, restore and reload run through LongWork, and timer work is held back while that is
 * active.
 */
#include "ops/ui/serverops.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "ops/backup.h"
#include "ops/ui/ftpclient.h"
#include "ops/ui/viewform.h"
#include "server/notifications.h"
#include "server/servers.h"

namespace vardolin::ui {

namespace {

// A timer's work waits while long work runs: the Workspace is the long
// work's until it ends.
void fireWhenIdle(Timer& logical, QObject* context) {
    // The firing is put off, not dropped: this looks again every 100 ms until the long work has
    // ended. With context as receiver, a retry still waiting when context is destroyed does not
    // run.
    if (LongWork::active()) {
        QTimer::singleShot(100, context, [&logical, context] { fireWhenIdle(logical, context); });
        return;
    }
    logical.fire();
}

QTimer* makeTimer(Timer& logical, QObject* parent, const char* name) {
    auto* t = new QTimer(parent);
    t->setObjectName(name);
    t->setSingleShot(true);
    // The interval is read once, here; the scheduler passes on only start and stop. Starting a
    // QTimer that is already counting begins the interval afresh.
    t->setInterval(logical.interval());
    logical.scheduler = [t](bool on) {
        if (on) t->start();
        else t->stop();
    };
    QObject::connect(t, &QTimer::timeout, parent, [&logical, parent] { fireWhenIdle(logical, parent); });
    return t;
}

}  // namespace

ServerOperations::ServerOperations(Workspace& ws, QWidget* mainWindow)
    : QObject(mainWindow),
      control(ws, datamod.servertimer),
      rootcache(ws, datamod.cachetimer),
      ws_(ws),
      mainWindow_(mainWindow) {
    setObjectName("ServerOperations");
    servertimer = makeTimer(datamod.servertimer, this, "servertimer");
    cachetimer = makeTimer(datamod.cachetimer, this, "cachetimer");

    ftpclientform = new Tftpclientform(rootcache.ftpclientform, mainWindow);
    rootcache.formChanged = [this] { ftpclientform->showState(); };
    rootcache.cacheChanged = [this] { emit cacheChanged(); };

    control.env.showViewer = [this](const std::vector<std::string>& lines) { showViewer(lines); };

    // The automatic backup after a load: off the window's thread (inside the
    // load's own long work when the load runs as one), so without a relay.
    backupDue_ = ws_.notifications<ServerNotifications>().backupDue.subscribe(
        [&ws, mainWindow] { LongWork::run(ws, mainWindow, "Backing up data files...", [&ws] { BackupServer(ws); }); });
}

// The FTP window reads rootcache.ftpclientform by reference, so it has to go before the members
// do. It is a child of the main window, not of this object, hence the explicit delete. With the
// schedulers cleared, the logical timers no longer reach the QTimers.
ServerOperations::~ServerOperations() {
    datamod.servertimer.scheduler = nullptr;
    datamod.cachetimer.scheduler = nullptr;
    delete ftpclientform;
}

void ServerOperations::showViewer(const std::vector<std::string>& lines) {
    Tviewform viewer(mainWindow_);
    viewform_ = &viewer;
    QCoreApplication::processEvents();
    viewer.setLines(lines);
    centerOnScreen(&viewer);
    // exec() blocks until the viewer is closed, so the signal has to come first. The viewer lives
    // on the stack, and viewform_ is reset before it goes.
    emit viewerShowing(&viewer);
    viewer.exec();
    viewform_ = nullptr;
}

QLineEdit* ServerOperations::makeCacheServerEdit(QWidget* parent) {
    auto* edit = new QLineEdit(qs(ws_.main.cacheserver), parent);
    edit->setObjectName("cacheserver");
    edit->setToolTip("The FTP server the root cache file is fetched from (host name or address, optionally :port).");
    // textEdited reports typing only; a setText() from code does not write to the workspace.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { ws_.main.cacheserver = ss(text); });
    return edit;
}

void ServerOperations::StopServerBtnClick() { control.StopServerBtnClick(); }
void ServerOperations::StartServerBtnClick() { control.StartServerBtnClick(); }
void ServerOperations::ReloadDBBtnClick() { control.ReloadDBBtnClick(); }
void ServerOperations::ServerStatusBtnClick() { control.ServerStatusBtnClick(); }
void ServerOperations::updatechangesbtnClick() { control.ServerStatusBtnClick(); }
void ServerOperations::ViewDataBaseBtnClick() { control.ViewDataBaseBtnClick(); }
void ServerOperations::ViewStatsBtnClick() { control.ViewStatsBtnClick(); }

void ServerOperations::retrieveClick() { rootcache.retrieveClick(); }
void ServerOperations::GetCacheFile1Click() { rootcache.GetCacheFile1Click(); }
void ServerOperations::BackupServer1Click() {
    LongWork::run(ws_, mainWindow_, "Backing up data files...", [this] { BackupServer(ws_); });
}

void ServerOperations::RestoreServer1Click() {
    // Whatever the restore brought back (all, part, or nothing), every view
    // shows the files as they now are.
    LongWork::run(ws_, mainWindow_, "Restoring data files...", [this] {
        // The reload follows in the same long work, so no timer fires between the restored files
        // and the state read from them.
        RestoreServer(ws_);
        ReloadServer(ws_);
    });
    emit viewsReloaded();
}

void ServerOperations::reloadViews() {
    LongWork::run(
        ws_, mainWindow_, "Loading Data Files...", [this] { ReloadServer(ws_); }, false);
    emit viewsReloaded();
}

// The main window deletes the result as its child. A second call would add a second backup
// subscription, so call it once per window.
ServerOperations* installServerOperations(Workspace& ws, QWidget* mainWindow) {
    return new ServerOperations(ws, mainWindow);
}

}  // namespace vardolin::ui
