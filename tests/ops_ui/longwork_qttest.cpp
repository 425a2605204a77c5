// Long work off the window's thread: questions and window refreshes of the
// work run on the window's thread, Cancel stops the work at its next step,
// and the backup stops between two files and copies no file twice.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "core/workstep.h"
#include "ops/backup.h"
#include "platform/files.h"
#include "server/notifications.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/stop_after.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using vardolin::testing::StopAfter;

namespace {

// Acts on the open modal window once `pick` accepts it.
void whenModalIs(std::function<bool(QWidget*)> pick, std::function<void(QWidget*)> act) {
    // Looks 10 ms from now and rearms itself while no accepted window is open, so it can be set up
    // before the blocking call that opens the window. The timer then fires in the event loop that
    // runs during that call. Both functions are captured by copy, because the parameters are gone
    // when the timer fires.
    QTimer::singleShot(10, [pick, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && pick(w)) act(w);
        else whenModalIs(pick, act);
    });
}

// A replaced file gets a new inode while an untouched one keeps its own, a difference that
// comparing contents can't show. A file that can't be read by stat gives 0.
ino_t inodeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    void questionsAndRefreshesOfTheWorkRunOnTheWindowThread() {
        ui::QtPrompter prompter;
        Workspace ws(prompter);
        const QThread* window = QThread::currentThread();
        const QThread* followerThread = nullptr;
        const QThread* workThread = nullptr;
        // A window follows a notification with the windows' relay.
        auto& changed = ws.notifications<ServerNotifications>().primaryZonesChanged;
        // The callback only records the thread it ran on. With runOnWindowThread as its relay, a
        // notify() from the work must still reach it on the window's thread.
        const Subscription follow =
            changed.subscribe([&] { followerThread = QThread::currentThread(); }, ui::runOnWindowThread);
        QString shown;
        // Set up before run(), which returns only when the work is over. Asking for a QMessageBox
        // passes over the progress window, which may be the modal one at first.
        whenModalIs([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                    [&](QWidget* w) {
                        // The text is copied out before accept(), since the box need not outlive
                        // its closing.
                        shown = static_cast<QMessageBox*>(w)->text();
                        static_cast<QMessageBox*>(w)->accept();
                    });
        // The work writes to locals of this test by reference. They are read only after run() has
        // returned, so no lock is needed.
        const bool ended = ui::LongWork::run(ws, nullptr, "Working...", [&] {
            workThread = QThread::currentThread();
            changed.notify();
            ws.prompter.message("Half way.", "Attention!");
            ws.prompter.showProgress(50);  // shows in the run's own window
        });
        QVERIFY(ended);
        QVERIFY(workThread != window);
        QCOMPARE(followerThread, window);
        QCOMPARE(shown, QString("Half way."));
        // The 50 went to the run's window, so the prompter's own bar must have stayed hidden.
        QVERIFY(!prompter.progbar().isVisible());
        // Raised on the window's thread, it is called there at once.
        followerThread = nullptr;
        // No events are handled between notify() and the comparison, so a call that was merely
        // queued would leave followerThread null and fail here.
        changed.notify();
        QCOMPARE(followerThread, window);
        QVERIFY(!ui::LongWork::active());
    }

    void cancelStopsTheWorkAtItsNextStep() {
        ScriptedPrompter p;
        Workspace ws(p);
        // At 1 ms or more a step, the whole count would take at least 100 seconds, so the click
        // comes long before the work could end by itself.
        constexpr size_t kSteps = 100000;
        size_t reached = 0;
        QString count;
        whenModalIs([](QWidget* w) { return w->objectName() == "longwork"; },
                    [&](QWidget* w) {
                        auto* dialog = static_cast<ui::LongWorkDialog*>(w);
                        // Let the window show a count first.
                        QTRY_VERIFY(dialog->count->text().endsWith(" of 100000"));
                        // A failed check in this lambda leaves only the lambda, not the test.
                        // count then stays empty, which the test looks at again after the run.
                        count = dialog->count->text();
                        QCOMPARE(dialog->caption->text(), QString("Counting..."));
                        QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                    });
        const bool ended = ui::LongWork::run(ws, nullptr, "Counting...", [&] {
            for (size_t i = 0; i < kSteps; ++i) {
                // Nothing interrupts the work from outside: WorkStep returns false once a stop was
                // asked for, and the work has to return by itself. If step 25 is refused, reached
                // stays 25, the number of steps done.
                if (!WorkStep(i, kSteps, "step " + std::to_string(i))) return;
                reached = i + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QVERIFY(!ended);
        QVERIFY2(!count.isEmpty(), "the progress window was not shown");
        QVERIFY(reached > 0 && reached < kSteps);
    }

    void workWithoutAStopPointOffersNoCancel() {
        ScriptedPrompter p;
        Workspace ws(p);
        // Starts as true, so the test also fails when the window never appears and the lambda
        // never runs.
        bool cancelShown = true;
        whenModalIs([](QWidget* w) { return w->objectName() == "longwork"; },
                    [&](QWidget* w) {
                        auto* dialog = static_cast<ui::LongWorkDialog*>(w);
                        cancelShown = dialog->cancel->isVisible();
                        QTest::keyClick(dialog, Qt::Key_Escape);  // asks nothing of the work
                    });
        bool stopSeen = false;
        // The closing argument, false, declares work that can't be stopped: the window must then
        // show no Cancel button, and run() must report that the work ended.
        const bool ended = ui::LongWork::run(
            ws, nullptr, "Deleting...",
            [&] {
                // 100 steps of at least 8 ms keep the window open for 800 ms or more, time enough
                // for the 10 ms poll to find it and press Escape.
                for (int i = 0; i < 100; ++i) {
                    // Once a step has been refused, stopSeen stays true and later steps can't hide
                    // it.
                    stopSeen = stopSeen || !WorkStep(size_t(i), 100);
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                }
            },
            false);
        QVERIFY(ended);
        QVERIFY(!stopSeen);
        QVERIFY(!cancelShown);
    }

    void backupStopsBetweenFilesAndCopiesNoFileTwice() {
        TempDir dir;
        ScriptedPrompter p;
        Workspace ws(p);
        // Drive C is the folder c below the temporary one, so C:\srv\zones stands for c/srv/zones
        // there.
        ws.drives.set('C', (dir.path() / "c").string());
        // The boot file itself holds doubled backslashes, while the paths set in the workspace
        // below hold single ones.
        dir.write("c/srv/named.boot", "directory C:\\\\srv\\\\zones\r\n");
        for (int i = 0; i < 10; ++i)
            dir.write("c/srv/zones/z" + std::to_string(i) + ".dns", "zone " + std::to_string(i));
        ws.maindata.datapath = "C:\\srv\\zones";
        ws.maindata.tobeloaded = "C:\\srv\\named.boot";
        ws.main.inifile = "named.boot";
        ws.main.autoback = true;
        const auto backup = dir.path() / "c/srv/zones/dnsbackup";
        // The copies in the backup, each whole (-1 when one is not).
        auto copies = [&]() -> int {
            int n = 0;
            for (const auto& e : std::filesystem::directory_iterator(backup)) {
                const auto name = e.path().filename().string();
                // The boot file lies one folder above the zones, so comparing it with a file of
                // that name among the zones would wrongly give -1.
                if (name == "named.boot") continue;
                if (platform::readFile(e.path()) != platform::readFile(dir.path() / "c/srv/zones" / name)) return -1;
                ++n;
            }
            return n;
        };

        {
            // The inner block ends the scope, and with it the monitor's hold on the work, before
            // the next backup. The monitor is declared first because the scope refers to it and
            // must end before it.
            StopAfter monitor(4);
            WorkScope scope(monitor);
            QVERIFY(!BackupServer(ws));
        }
        QCOMPARE(copies(), 4);
        QVERIFY(!std::filesystem::exists(backup / "named.boot"));
        QCOMPARE(p.transcript.back(),
                 "message|Attention!|The backup was stopped. The files copied into C:\\srv\\zones\\dnsbackup so far "
                 "are whole, but the backup is incomplete.");

        QVERIFY(BackupServer(ws));
        QCOMPARE(copies(), 10);
        QVERIFY(std::filesystem::exists(backup / "named.boot"));

        // Once more after two files changed, one of them keeping its length:
        // only those are copied anew.
        std::map<std::string, ino_t> before;
        // The inodes are taken after the full backup and before the two changes, as the state to
        // compare with.
        for (int i = 0; i < 10; ++i)
            before["z" + std::to_string(i)] = inodeOf(backup / ("z" + std::to_string(i) + ".dns"));
        dir.write("c/srv/zones/z3.dns", "zone 3, changed");
        // "zone X" has 6 bytes like the "zone 5" it replaces, so comparing lengths alone would
        // miss this change. z3 grows from 6 to 15 bytes.
        dir.write("c/srv/zones/z5.dns", "zone X");
        QVERIFY(BackupServer(ws));
        QCOMPARE(copies(), 10);
        for (int i = 0; i < 10; ++i) {
            const std::string z = "z" + std::to_string(i);
            // Equal inodes are expected for eight files and different ones for z3 and z5, so a
            // changed copy has to arrive as a new file and not be written over the old one.
            QCOMPARE(inodeOf(backup / (z + ".dns")) == before[z], i != 3 && i != 5);
        }
    }
};

QTEST_MAIN(LongWorkTest)
#include "longwork_qttest.moc"
