// Fast Add and the top-level-domain list on screen: a Fast Add run through its
// dialog (made for the one use, the running number shown while GO works), and
// the list's Add and Delete with the limit of 40 added domains.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/text.h"
#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "tests/support/server_fixture.h"
#include "zones/notifications.h"
#include "zones/ui/fastsrc.h"
#include "zones/ui/newprimfile.h"
#include "zones/ui/toplevel.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;

namespace {

// Reads the rows in display order, so a comparison with an expected list checks order as well as
// content.
QStringList itemsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// Each test gets a fresh server fixture and window from init, drives the real widgets with key and
// mouse events, then compares widget text, the fixture's transcript of messages and questions, and
// the files written. Dialogs that block their caller go through whileModal; the TLD form is shown
// and used directly.
class LifecycleWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ZoneServer> f;
    // Declared after the fixture and reset before it, so the widgets working on f->ws go first.
    std::unique_ptr<QWidget> mainWindow;
    ui::PrimaryZoneCommands* commands = nullptr;

    // Runs `drive` once the next modal dialog is up, then `command`, which
    // shows it. Returns what `drive` found.
    template <class Dialog>
    QPointer<Dialog> whileModal(const std::function<void(Dialog*)>& drive, const std::function<void()>& command) {
        // A guarded pointer, so it turns null by itself when the dialog is deleted. The caller can
        // test the returned value to learn whether the dialog outlived its command. It is declared
        // before the timer because the timer's handler writes to it.
        QPointer<Dialog> seen;
        // Its own timer, gone with this call when no dialog came.
        QTimer timer;
        timer.setSingleShot(true);
        // A zero timeout is delivered only by a running event loop. Here that is the loop the
        // modal dialog starts inside command(), so the handler finds the dialog already up.
        // Connecting after the start therefore loses nothing.
        timer.start(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            // The cast gives null for a dialog of another type, and then drive is not called.
            seen = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (seen) drive(seen);
            // Whatever happened, the dialog does not stay open.
            if (QWidget* w = QApplication::activeModalWidget(); w && w == seen && seen->isVisible())
                static_cast<QDialog*>(seen.data())->reject();
        });
        // Blocks until the dialog closes, with drive running inside this call. A failed QCOMPARE
        // in drive returns from that lambda only; the test is marked failed but goes on from here.
        command();
        return seen;
    }

    void type(QLineEdit* e, const QString& text) {
        // Cleared first because a refused entry stays in the edit, and the keys would otherwise be
        // added to it: "com" then "COM" would give "comCOM".
        e->clear();
        QTest::keyClicks(e, text);
    }

private slots:
    // Qt Test calls this before each test and cleanup after each. The defaults must be set before
    // a Fast Add, which refuses to start without defaultns1.
    void init() {
        f = std::make_unique<testing::ZoneServer>();
        f->ws.main.emailaddr = "admin@zone.tld";
        f->ws.main.defaultns1 = "ns1.isp.tld";
        f->ws.main.defaultserial = "1997010101";
        f->ws.main.defaultrefresh = "10800";
        f->ws.main.defaultretry = "3600";
        f->ws.main.defaultexpire = "604800";
        f->ws.main.defaultminimum = "86400";
        f->dir.write("c/dns/zone.tld.DNS",
                     crlf({"zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "2", "3", "4", "5 )"}));
        QVERIFY(f->loadServer({"primary zone.tld zone.tld.DNS"}));
        // Drops what loading recorded, so tests can compare the whole transcript from empty.
        f->p.transcript.clear();

        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(500, 400);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        commands = ui::installLifecycleCommands(f->ws, mainWindow.get());
    }

    void cleanup() {
        // An answer queued with button() but never asked for fails the test, so a question that
        // did not appear is noticed.
        QVERIFY(f->p.allAnswersUsed());
        mainWindow.reset();
        f.reset();
    }

    // ------------------------------------------------------------ Fast Add

    void fastAddRunsThroughItsDialog() {
        int treeFills = 0;
        const Subscription follow =
            f->ws.notifications<ServerNotifications>().primaryZonesChanged.subscribe([&] { ++treeFills; });
        // What the dialog shows as each zone is made.
        QStringList labels;
        bool controlsOffDuringGo = true;
        // Null until the dialog is up; the subscriber below needs it to read the dialog's state at
        // the moment a zone is made.
        ui::Tfastadd* running = nullptr;
        const Subscription created =
            f->ws.notifications<ZoneNotifications>().zoneCreated.subscribe([&](const std::string&) {
                if (!running) return;
                labels << running->Label1->text();
                // Accumulates over the zones, so one zone made with a control still enabled leaves
                // it false for good.
                controlsOffDuringGo = controlsOffDuringGo && !running->GO->isEnabled() && !running->Add->isEnabled() &&
                                      !running->BitBtn1->isEnabled() && running->running();
            });

        QStringList listed;
        const auto seen = whileModal<ui::Tfastadd>(
            [&](ui::Tfastadd* d) {
                running = d;
                QCOMPARE(d->windowTitle(), QString("Fast Add"));
                QCOMPARE(d->Label1->text(), QString("Adding Server "));
                QCOMPARE(d->addthem->count(), 0);
                type(d->newname, "b.tld");
                QTest::mouseClick(d->Add, Qt::LeftButton);
                QCOMPARE(d->newname->text(), QString());
                // Already listed, without regard to case: refused, kept as typed.
                type(d->newname, "B.TLD");
                QTest::keyClick(d->newname, Qt::Key_Return);
                QCOMPARE(d->newname->text(), QString("B.TLD"));
                type(d->newname, "A.tld");
                QTest::keyClick(d->newname, Qt::Key_Return);
                listed = itemsOf(d->addthem);
                // Queued before the click, because mouseClick returns only after GO's handler has
                // finished, and the box is asked within it.
                f->p.button(Button::OK);  // the count box
                QTest::mouseClick(d->GO, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            [&] { commands->fastaddbtnClick(); });

        QVERIFY(seen.isNull());  // made for this use, gone afterwards
        // The dialog keeps the order and case of entry. The boot lines expected below have a.tld
        // ahead of b.tld and in lower case, as do the file names.
        QCOMPARE(listed, QStringList({"b.tld", "A.tld"}));
        QCOMPARE(labels, QStringList({"Adding Server 1", "Adding Server 2"}));
        QVERIFY(controlsOffDuringGo);
        QCOMPARE(f->p.transcript, Lines({"message|Attention!|A Zone by that name already exists.",
                                         "ask|Information|2 zones have been added to your server.|OK"}));
        // Two zones were made but the change is announced once, so listeners refill once per run
        // and not once per zone.
        QCOMPARE(treeFills, 1);
        QCOMPARE(f->primaryBootLines(), Lines({"primary     a.tld     a.tld.DNS", "primary     b.tld     b.tld.DNS",
                                               "primary     zone.tld     zone.tld.DNS"}));
        QVERIFY(fs::exists(f->dir / "c/dns/a.tld.DNS"));
        QVERIFY(fs::exists(f->dir / "c/dns/b.tld.DNS"));
    }

    void fastAddCancelWritesNothingAndNeedsANameServer() {
        const std::string bootBefore = f->boot();
        whileModal<ui::Tfastadd>(
            [&](ui::Tfastadd* d) {
                type(d->newname, "b.tld");
                QTest::mouseClick(d->Add, Qt::LeftButton);
                QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            [&] { commands->fastaddbtnClick(); });
        QCOMPARE(f->p.transcript, Lines{});
        QCOMPARE(f->boot(), bootBefore);
        QVERIFY(!fs::exists(f->dir / "c/dns/b.tld.DNS"));

        // Without a default name server no dialog opens.
        f->ws.main.defaultns1.clear();
        // Stays false unless a dialog of this type comes up, since drive is the only place that
        // sets it.
        bool opened = false;
        whileModal<ui::Tfastadd>([&](ui::Tfastadd*) { opened = true; }, [&] { commands->fastaddbtnClick(); });
        QVERIFY(!opened);
        QCOMPARE(f->p.transcript, Lines{"message|Vardolin|You must at least have a default name server entered in the "
                                        "Setup area of Vardolin in order to use the Fast Add feature."});
    }

    // ------------------------------------------------------------ TLD list

    void tldAddRespectsTheLimit() {
        ui::Ttldform* form = commands->tldform;
        // 39 of the 40 already added.
        for (int i = 0; i < 38; ++i) f->ws.tldform.mylist.push_back("x" + std::to_string(i));
        // The names were pushed straight into mylist, so toplist has to be rebuilt before FormShow
        // for the form to show them.
        RebuildTopList(f->ws.tldform);
        form->FormShow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->windowTitle(), QString("Top Level Domain and Country Support"));
        QCOMPARE(form->toplist->count(), int(f->ws.tldform.toplist.size()));

        // The 40th: shown in the list at its sorted place, the edit cleared.
        type(form->toadd, "biz");
        QTest::mouseClick(form->add, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{});
        QCOMPARE(form->toadd->text(), QString());
        // The fixture's own "tld", then x0 to x37, then biz: 1 + 38 + 1 = 40.
        QCOMPARE(f->ws.tldform.mylist.size(), size_t(40));
        const QStringList shown = itemsOf(form->toplist);
        QVERIFY(shown.contains("biz"));
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        // Plain string order, not numeric: x10 comes before x2.
        QCOMPARE(shown, sorted);
        // The new entry counts in name checks at once, with no reload.
        QVERIFY(EndsWithTld("host.biz", f->ws.tldform.toplist));

        // Already there (case-sensitive), then the 41st.
        type(form->toadd, "com");
        // The list is full by now, yet "com" gets the duplicate message, so that check comes
        // before the limit. "COM" differs in case, passes it and meets the limit.
        QTest::keyClick(form->toadd, Qt::Key_Return);
        type(form->toadd, "COM");
        QTest::mouseClick(form->add, Qt::LeftButton);
        QCOMPARE(f->p.transcript,
                 Lines({"message|Attention!|This TLD / Country Extension has already been entered.",
                        "message|Attention!|Vardolin can support a maximum of 40 new TLDs/Extensions. You have "
                        "reached the limit."}));
        QCOMPARE(form->toadd->text(), QString("COM"));
        QCOMPARE(itemsOf(form->toplist), shown);
        QCOMPARE(f->ws.tldform.mylist.size(), size_t(40));
    }

    void tldDeleteOnlyTheUsersOwnAfterAsking() {
        ui::Ttldform* form = commands->tldform;
        f->ws.tldform.mylist.push_back("biz");
        RebuildTopList(f->ws.tldform);
        form->FormShow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto select = [&](const QString& entry) {
            const auto found = form->toplist->findItems(entry, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            form->toplist->setCurrentItem(found.front());
        };

        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);  // nothing selected
        // In the list but not in mylist, so it is refused without a question.
        select("com");
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        select("biz");
        f->p.button(Button::Cancel);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QVERIFY(itemsOf(form->toplist).contains("biz"));
        // Cancel left biz selected, so the second click needs no new selection.
        f->p.button(Button::OK);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        const std::string ask = "ask|Information|Are you sure you want to delete extension/country biz? |OK,Cancel";
        QCOMPARE(f->p.transcript,
                 Lines({"message|Attention!|You must first select a TLD or country extension to delete.",
                        "message|Attention!|You can only delete TLDs and country extensions which you have "
                        "created.",
                        ask, ask}));
        QVERIFY(!itemsOf(form->toplist).contains("biz"));
        QVERIFY(itemsOf(form->toplist).contains("com"));
        // What remains is the entry the fixture began with.
        QCOMPARE(f->ws.tldform.mylist, Lines{"tld"});
        // With no row selected after a delete, a further click cannot act on a neighbouring entry.
        QVERIFY(form->toplist->selectedItems().isEmpty());

        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        // The form's closing must also reach the flag in the shared state, not just the widget.
        QVERIFY(!f->ws.tldform.visible);
    }
};

// Supplies main with a QApplication and runs the private slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(LifecycleWindowsTest)
#include "lifecycle_qttest.moc"
