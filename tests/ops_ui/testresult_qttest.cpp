// The Test Server window: the test runs while the window keeps handling its
// events, the zones are listed with their results, a refused zone's details
// hold the name server's words, and Cancel (or closing the window) stops the
// throwaway server and removes its folder.
//
// With VARDOLIN_SHOTS set to a folder, the window is also saved there as PNG.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <signal.h>

#include <cerrno>

#include "ops/ui/testresult.h"
#include "platform/process.h"
#include "tests/support/server_fixture.h"

using namespace vardolin;
using vardolin::ui::TestResultWindow;
namespace fs = std::filesystem;

namespace {

void shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("VARDOLIN_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means gone; EPERM
// would mean it is there but belongs to another user. A child that ended but was not waited for
// still counts as existing. A pid of 0 or less would address process groups, so it is never taken
// as gone.
bool processGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// The window works on server.ws, so server is declared before mainWindow and outlives it and its
// children.
struct Fixture {
    explicit Fixture(bool broken = false) {
        testing::Lines main = {
            "@     IN     SOA     ns1.example.tld. hostmaster.example.tld. 2024010101 10800 3600 604800 86400",
            "@     IN     NS     ns1.example.tld.",
            "@     IN     MX     10     mail.example.tld.",
            "ns1     IN     A     192.168.1.1",
            "www     IN     A     192.168.1.10",
            "mail     IN     A     192.168.1.25",
            "ftp     IN     CNAME     www.example.tld.",
        };
        // ftp is already a CNAME, and a name with a CNAME may have no other data, so this address
        // makes the name server refuse the whole zone. The reverse zone stays valid in both cases.
        if (broken) main.push_back("ftp     IN     A     192.168.1.99");
        server.dir.write("c/dns/example.tld.dns", testing::crlf(main));
        server.dir.write("c/dns/192.168.1.rev",
                         testing::crlf({"@ IN SOA ns1.example.tld. hostmaster.example.tld. 1 10800 3600 604800 86400",
                                        "@ IN NS ns1.example.tld.", "10 IN PTR www.example.tld."}));
        // A failed QVERIFY here would leave only the constructor, so the result is kept and each
        // test checks it first.
        loaded =
            server.loadServer({"primary example.tld example.tld.dns", "primary 1.168.192.in-addr.arpa 192.168.1.rev"});
        server.ws.main.servername = "alpha";
        window = new TestResultWindow(server.ws, &mainWindow);
    }
    testing::ZoneServer server;
    bool loaded = false;
    QWidget mainWindow;
    TestResultWindow* window = nullptr;
};

}  // namespace

class TestResultTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init() before every test function, and a skip here skips that function. The two
    // extra folders are named because sbin is often not on an ordinary user's PATH.
    void init() {
        if (!platform::findProgram("named", {"/usr/sbin", "/usr/local/sbin"})) QSKIP("named is not installed");
    }

    void theTestRunsBesideTheWindowAndListsEveryZonePassed() {
        Fixture f;
        QVERIFY(f.loaded);
        // The spy is connected before start(), so the end of the test can't be missed.
        QSignalSpy ended(f.window, &TestResultWindow::testEnded);
        f.window->show();
        f.window->start();
        // start() returns at once: the test goes on while the window runs.
        QVERIFY(f.window->running());
        QVERIFY(f.window->cancelbtn->isEnabled());
        QVERIFY(!f.window->againbtn->isEnabled());
        // Waiting runs the event loop, so the window goes on handling its events. It gives up with
        // false after 30 seconds.
        QVERIFY(ended.wait(30000));
        QVERIFY(!f.window->running());
        QVERIFY(!f.window->cancelbtn->isEnabled());
        QVERIFY(f.window->againbtn->isEnabled());
        QVERIFY(f.window->report().allPassed());
        QCOMPARE(f.window->zonelist->topLevelItemCount(), 2);
        QCOMPARE(f.window->zonelist->topLevelItem(0)->text(0), QString("example.tld."));
        QCOMPARE(f.window->zonelist->topLevelItem(0)->text(1), QString("passed"));
        // The third column counts the zone's records: SOA, NS, MX, three A and one CNAME make 7.
        QCOMPARE(f.window->zonelist->topLevelItem(0)->text(2), QString("7"));
        QCOMPARE(f.window->zonelist->topLevelItem(1)->text(0), QString("1.168.192.in-addr.arpa."));
        QCOMPARE(f.window->zonelist->topLevelItem(1)->text(1), QString("passed"));
        QVERIFY(f.window->status->text().startsWith("Every zone passed: 2 zones"));
        // The report outlasts the test, so the pid and the folder of the ended server can still be
        // looked up here.
        QVERIFY(processGone(f.window->report().pid));
        QVERIFY(!fs::exists(f.window->report().folder));
        shot(f.window, "testresult-passed");
    }

    void aRefusedZoneIsShownFailedWithTheServersWords() {
        Fixture f(true);
        QVERIFY(f.loaded);
        QSignalSpy ended(f.window, &TestResultWindow::testEnded);
        f.window->show();
        f.window->start();
        QVERIFY(ended.wait(30000));
        QCOMPARE(f.window->zonelist->topLevelItem(0)->text(1), QString("FAILED (not loaded)"));
        QCOMPARE(f.window->zonelist->topLevelItem(1)->text(1), QString("passed"));
        QCOMPARE(f.window->status->text(), QString("1 of 2 zones failed."));
        // The failed zone is the one shown.
        QCOMPARE(f.window->zonelist->currentItem(), f.window->zonelist->topLevelItem(0));
        const QString details = f.window->details->toPlainText();
        QVERIFY2(details.contains("ftp.example.tld: CNAME and other data"), qPrintable(details));
        // Choosing another zone must change the details at once, since no events are handled
        // before the next check.
        f.window->zonelist->setCurrentItem(f.window->zonelist->topLevelItem(1));
        QVERIFY(f.window->details->toPlainText().contains("1.168.192.in-addr.arpa.  passed"));
        f.window->zonelist->setCurrentItem(f.window->zonelist->topLevelItem(0));
        shot(f.window, "testresult-failed");
        // Test Again runs it once more.
        QTest::mouseClick(f.window->againbtn, Qt::LeftButton);
        // The click is delivered directly, so the second test is already running when mouseClick()
        // returns.
        QVERIFY(f.window->running());
        QVERIFY(ended.wait(30000));
        // The same spy counts both runs, so 2 means one signal for each.
        QCOMPARE(ended.count(), 2);
        QVERIFY(processGone(f.window->report().pid));
    }

    void cancelAndClosingStopTheServerAndRemoveItsFolder() {
        for (bool byClosing : {false, true}) {
            // Each round gets a fresh fixture, so the closed window of one can't affect the other.
            Fixture f;
            QVERIFY(f.loaded);
            QSignalSpy ended(f.window, &TestResultWindow::testEnded);
            f.window->show();
            f.window->start();
            // The stop follows start() with no event handling between, so it can come before the
            // name server was even started.
            if (byClosing) f.window->close();
            else QTest::mouseClick(f.window->cancelbtn, Qt::LeftButton);
            QVERIFY(ended.wait(30000));
            // Closing ends the test but doesn't destroy the window, so its report and widgets can
            // still be read.
            const TestReport& r = f.window->report();
            QVERIFY(r.cancelled);
            QVERIFY(!r.completed);
            QCOMPARE(f.window->status->text(), QString("The test was cancelled."));
            // A cancelled test lists no zones at all, not even those already checked.
            QCOMPARE(f.window->zonelist->topLevelItemCount(), 0);
            QVERIFY(!fs::exists(r.folder));
            // The pid is checked only if a server was started; the folder must be gone in either
            // case.
            if (r.pid > 0) QVERIFY(processGone(r.pid));
        }
    }
};

QTEST_MAIN(TestResultTest)
#include "testresult_qttest.moc"
