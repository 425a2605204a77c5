// The server operations' windows and timers: the viewer after View Database,
// servertimer on a real timer, the FTP window during a download from a local
// FTP server, cachetimer, the automatic backup, and the FTP server edit.
//
// With VARDOLIN_SHOTS set to a folder, the windows are also saved there as PNG.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/ui/qtprompter.h"
#include "ops/ui/ftpclient.h"
#include "ops/ui/serverops.h"
#include "ops/ui/viewform.h"
#include "server/notifications.h"
#include "tests/ops/ops_support.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::ui::ServerOperations;
using vardolin::ui::Tviewform;
namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both end here, so an ordinary run writes nothing. The result
// of save() is not looked at, so a picture that can't be written fails no test.
void shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("VARDOLIN_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Members are built in the order they are declared: ws needs prompter, and path needs t. They go
// in reverse, so mainWindow and its children are destroyed while the workspace and the temporary
// folder still exist.
struct Fixture {
    Fixture() : ws(prompter), path(t / "bin") {
        testing::writeNdcStandIn(t / "bin", t / "calls.log");
        fs::create_directories(t / "c" / "WINNT" / "system32");
        fs::create_directories(t / "c" / "DNS");
        fs::create_directories(t / "start");
        t.write("c/WINNT/named.boot", "directory C:\\\\DNS\r\n");
        t.write("c/DNS/zone.tld.DNS", "zone\r\n");
        // Maps drive C to the folder c, so C:\WINNT\named.boot is the file c/WINNT/named.boot
        // written above.
        ws.drives.set('C', (t / "c").string());
        ws.main.servername = "NS1";
        ws.main.vertext = "Windows NT";
        ws.main.exepath = (t / "start").string();
        ws.main.inifile = "named.boot";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.datapath = "C:\\DNS";
        ws.maindata.defaultos = "Windows NT 4.X";
        ops = ui::installServerOperations(ws, &mainWindow);
    }
    testing::TempDir t;
    testing::ScriptedPrompter prompter;
    Workspace ws;
    testing::PathPrefix path;
    QWidget mainWindow;
    ServerOperations* ops = nullptr;
};

}  // namespace

class ServerOpsTest : public QObject {
    Q_OBJECT

private slots:
    void viewDatabaseShowsTheDumpInTheViewerUntilClosed() {
        Fixture f;
        testing::EnvVar write("NDC_WRITE", (f.t / "c" / "WINNT" / "system32" / "namdump.db").string());
        bool seen = false;
        connect(f.ops, &ServerOperations::viewerShowing, this, [&](Tviewform* v) {
            // The zero timer puts the checks off until the viewer's own event loop runs, when it
            // is visible and modal. With v as context, the timer is dropped should v go first. v
            // is copied because it is a parameter of the outer lambda, while the test's locals are
            // taken by reference.
            QTimer::singleShot(0, v, [&, v] {
                seen = true;
                QVERIFY(v->isVisible());
                QVERIFY(v->isModal());
                QCOMPARE(v->windowTitle(), QString("Vardolin Datafile Viewer"));
                QCOMPARE(ui::helpTopicOf(v), 1075);
                QCOMPARE(v->viewmemo->toPlainText(), QString("dump line 1\ndump line 2"));
                QVERIFY(!v->viewmemo->isReadOnly());
                QCOMPARE(v->viewmemo->font().family(), QString("Courier New"));
                QCOMPARE(v->CloseBtn->text(), QString("Close"));
                QVERIFY(v->CloseBtn->isDefault());
                QCOMPARE(f.ops->viewform(), v);
                shot(v, "viewform");
                // Closing comes last, because v is destroyed after it and ViewDataBaseBtnClick()
                // returns only once the viewer is closed.
                QTest::mouseClick(v->CloseBtn, Qt::LeftButton);
            });
        });
        f.ops->ViewDataBaseBtnClick();
        // Shows that the checks in the lambda were reached at all; without the signal they would
        // be passed over silently.
        QVERIFY(seen);
        QCOMPARE(f.ops->viewform(), nullptr);
        QCOMPARE(f.mainWindow.findChildren<Tviewform*>().size(), 0);  // destroyed after closing
        QCOMPARE(QString::fromStdString(f.prompter.status), QString("Now Displaying Database."));
        // The status line just set is temporary, so the timer that clears it must be running.
        QVERIFY(f.ops->servertimer->isActive());
    }

    void servertimerClearsTheStatusOnceAndIsNotRestarted() {
        Fixture f;
        QCOMPARE(f.ops->servertimer->interval(), 10000);
        QVERIFY(!f.ops->servertimer->isActive());
        f.ops->StartServerBtnClick();
        QCOMPARE(QString::fromStdString(f.prompter.status), QString("Server Started."));
        QVERIFY(f.ops->servertimer->isActive());
        // Lets the timer run down to about 9700 ms. A restart by the second click would bring it
        // back to 10000, above the value kept in left.
        QTest::qWait(300);
        const int left = f.ops->servertimer->remainingTime();
        f.ops->StartServerBtnClick();  // refused: enabling a running timer does not restart it
        QCOMPARE(QString::fromStdString(f.prompter.status), QString("Server already started."));
        QVERIFY(f.ops->servertimer->remainingTime() <= left);

        // "Update Changes" is "Restart Server".
        f.ops->updatechangesbtnClick();
        // The log holds one START although the button was clicked twice, so the refused click
        // never called the program. The server name NS1 is passed with two leading backslashes.
        QCOMPARE(QString::fromStdString(platform::readFile(f.t / "calls.log").value_or("")),
                 QString("call|START|\\\\NS1\ncall|restart|\\\\NS1\n"));

        // Raises the signal at once and spares the ten seconds. This runs the connected handlers
        // but doesn't stop the QTimer, so an inactive timer afterwards is the handler's doing.
        QMetaObject::invokeMethod(f.ops->servertimer, "timeout", Qt::DirectConnection);
        QCOMPARE(QString::fromStdString(f.prompter.status), QString());
        QVERIFY(!f.ops->servertimer->isActive());
        // The state in datamod has a timer of its own, which must be off together with the QTimer.
        QVERIFY(!f.ops->datamod.servertimer.enabled());
    }

    void getCacheFileShowsTheFtpWindowDuringTheDownload() {
        Fixture f;
        f.t.write("ftp/domain/named.root",
                  ".  3600000  NS  A.ROOT-SERVERS.NET.\nA.ROOT-SERVERS.NET.  3600000  A  198.41.0.4\n");
        testing::FtpServer server(f.t / "ftp");
        // A machine where the local FTP server can't run skips the test and doesn't fail it.
        if (!server.running()) QSKIP(("no FTP server on 127.0.0.1: " + server.error()).c_str());
        f.ws.main.cacheserver = server.address();

        auto* w = f.ops->ftpclientform;
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), QString("FTP Connection:  This may take a while."));
        QVERIFY(w->windowFlags() & Qt::Tool);
        QCOMPARE(w->lTrace->count(), 2);
        QCOMPARE(w->lTrace->item(0)->text(), QString("FTP Connection..."));
        QVERIFY(!w->lFiles->isVisible());

        bool shownDuring = false;
        QSize sizeDuring;
        // Takes over the handler for changes during the download, so it has to call showState()
        // itself or the window would not follow the state. The size is noted here because the
        // window is hidden again when the click returns.
        f.ops->rootcache.formChanged = [&] {
            w->showState();
            if (w->isVisible()) {
                shownDuring = true;
                sizeDuring = w->size();
                // The count is checked first, since an empty list has no last item to read. The
                // picture is taken only when the newest line tells that the transfer has begun.
                if (w->lTrace->count() && w->lTrace->item(w->lTrace->count() - 1)->text() == "TRANSFER BEGIN.")
                    shot(w, "ftpclientform");
            }
        };
        QSignalSpy cache(f.ops, &ServerOperations::cacheChanged);
        f.ops->GetCacheFile1Click();
        QVERIFY(shownDuring);
        QCOMPARE(sizeDuring, QSize(359, 286));
        QVERIFY(!w->isVisible());
        // The download started the list afresh: the line "FTP Connection..." seen at the top
        // before is gone.
        QCOMPARE(w->lTrace->item(0)->text(), QString("Loading Winsock"));
        QCOMPARE(w->lTrace->item(w->lTrace->count() - 1)->text(), QString("TRANSFER END."));
        QVERIFY(f.prompter.transcript.empty());
        // The first of two signals: one comes after the download, the second when cachetimer
        // fires.
        QCOMPARE(cache.count(), 1);
        QCOMPARE(QString::fromStdString(f.ws.main.whatis), QString("Processing InterNIC Download..."));
        QCOMPARE(f.ops->cachetimer->interval(), 3000);
        QVERIFY(f.ops->cachetimer->isActive());

        // Three seconds later (here: at once) the cache view and cache.dns.
        QMetaObject::invokeMethod(f.ops->cachetimer, "timeout", Qt::DirectConnection);
        QCOMPARE(cache.count(), 2);
        QCOMPARE(QString::fromStdString(f.ws.main.whatis), QString("Latest InterNIC Download: "));
        // The served file ends its lines with a bare LF, and cache.dns must have CR LF on both
        // lines.
        QCOMPARE(QString::fromStdString(f.t.read("c/DNS/cache.dns")),
                 QString(".  3600000  NS  A.ROOT-SERVERS.NET.\r\nA.ROOT-SERVERS.NET.  3600000  A  198.41.0.4\r\n"));
        QVERIFY(!f.ops->cachetimer->isActive());

        // Resizing keeps the hidden list 20 pixels from the right and 50 from the bottom.
        w->show();
        w->resize(500, 400);
        QCoreApplication::processEvents();
        // QRect::right() and bottom() give the last pixel inside, so 1 is added to get the edge:
        // 500 - 20 = 480 and 400 - 50 = 350.
        QCOMPARE(w->lFiles->geometry().right() + 1, 480);
        QCOMPARE(w->lFiles->geometry().bottom() + 1, 350);
    }

    void traceWindowAddsOnlyTheNewLines() {
        Fixture f;
        auto& state = f.ops->rootcache.ftpclientform;
        auto* w = f.ops->ftpclientform;
        state.lTrace.clear();
        // A new generation tells the window that the list was started again and not just made
        // longer, so it drops the lines it shows.
        ++state.traceGeneration;
        state.visible = true;
        for (int i = 0; i < 20000; ++i) {
            state.lTrace.push_back("TRANSFER: " + std::to_string(i) + " Bytes");
            w->showState();
        }
        // showState() may leave lines for later when called in quick succession, so the count is
        // awaited and not compared at once.
        QTRY_COMPARE(w->lTrace->count(), 20000);  // the last ones through the window's timer
        // The item's address serves as its identity: a list filled anew would have other items,
        // even with the same texts.
        QListWidgetItem* first = w->lTrace->item(0);
        state.lTrace.push_back("TRANSFER END.");
        w->showState();
        QTRY_COMPARE(w->lTrace->count(), 20001);
        QCOMPARE(w->lTrace->item(0), first);  // kept, not made again
        QCOMPARE(w->lTrace->item(20000)->text(), QString("TRANSFER END."));

        // A new download starts the list again, even with as many lines.
        state.lTrace.assign(20001, "Loading Winsock");
        ++state.traceGeneration;
        state.visible = false;
        w->showState();
        // Compared without waiting: when the state turns invisible, the window must have all lines
        // as soon as showState() returns.
        QCOMPARE(w->lTrace->count(), 20001);
        QCOMPARE(w->lTrace->item(20000)->text(), QString("Loading Winsock"));
        QVERIFY(!w->isVisible());
    }

    void backupFollowsTheLoadsWhileTheOperationsExist() {
        auto f = std::make_unique<Fixture>();
        auto& backupDue = f->ws.notifications<ServerNotifications>().backupDue;
        // Installing the operations has subscribed them to backupDue. The reference points into
        // the fixture's workspace, so the fixture has to outlive its use.
        QVERIFY(!backupDue.empty());
        f->ws.main.autoback = true;
        backupDue.notify();
        QVERIFY(fs::exists(f->t / "c" / "DNS" / "dnsbackup" / "zone.tld.DNS"));
        QVERIFY(fs::exists(f->t / "c" / "DNS" / "dnsbackup" / "named.boot"));
        // The automatic backup says nothing when it succeeds, whereas the one started by hand
        // below reports its success.
        QVERIFY(f->prompter.transcript.empty());

        f->ws.main.autoback = false;
        f->ops->BackupServer1Click();
        QCOMPARE(QString::fromStdString(f->prompter.transcript.back()),
                 QString("message|Attention!|Backup completed successfully."));
        f->prompter.button(Button::Yes);  // the restore asks before it replaces anything
        f->ops->RestoreServer1Click();
        QCOMPARE(QString::fromStdString(f->prompter.transcript.back()),
                 QString("message|Attention!|Restore completed successfully."));

        // Only the operations go; the workspace stays, so backupDue can still be asked whether
        // their subscription went with them.
        delete f->ops;
        QVERIFY(backupDue.empty());
    }

    void cacheServerEditChangesTheServer() {
        Fixture f;
        QWidget host;
        QLineEdit* edit = f.ops->makeCacheServerEdit(&host);
        // The fixture sets no cache server, so this is the workspace's default.
        QCOMPARE(edit->text(), QString("ftp.internic.net"));
        edit->clear();
        // The keys are typed with no Enter and no change of focus, so the edit has to pass on its
        // text while it is being changed.
        QTest::keyClicks(edit, "127.0.0.1:2121");
        QCOMPARE(QString::fromStdString(f.ws.main.cacheserver), QString("127.0.0.1:2121"));
    }
};

QTEST_MAIN(ServerOpsTest)
#include "serverops_qttest.moc"
