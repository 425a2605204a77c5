#include "ops/ui/serverops.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include "core/ui/qtprompter.h"
#include "ops/backup.h"
#include "ops/ui/ftpclient.h"
#include "ops/ui/viewform.h"

namespace vardolin::ui {

namespace {

QTimer* makeTimer(Timer& logical, QObject* parent, const char* name) {
    auto* t = new QTimer(parent);
    t->setObjectName(name);
    t->setSingleShot(true);
    t->setInterval(logical.interval());
    logical.scheduler = [t](bool on) {
        if (on) t->start();
        else t->stop();
    };
    QObject::connect(t, &QTimer::timeout, parent, [&logical] { logical.fire(); });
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

    ws_.hooks.backupServer = [&ws] { BackupServer(ws); };
}

ServerOperations::~ServerOperations() {
    ws_.hooks.backupServer = nullptr;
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
    emit viewerShowing(&viewer);
    viewer.exec();
    viewform_ = nullptr;
}

QLineEdit* ServerOperations::makeCacheServerEdit(QWidget* parent) {
    auto* edit = new QLineEdit(qs(ws_.main.cacheserver), parent);
    edit->setObjectName("cacheserver");
    edit->setToolTip("The FTP server the root cache file is fetched from (host name or address, optionally :port).");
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
void ServerOperations::BackupServer1Click() { BackupServer(ws_); }
void ServerOperations::RestoreServer1Click() { RestoreServer(ws_); }

ServerOperations* installServerOperations(Workspace& ws, QWidget* mainWindow) {
    return new ServerOperations(ws, mainWindow);
}

}  // namespace vardolin::ui
