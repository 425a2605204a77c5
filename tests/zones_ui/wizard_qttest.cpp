// The new-zone dialog and the primary zone wizard on screen: "Start Wizard"
// shows the wizard modal to the main window; Next and Back move through the
// pages with what was typed (and what the checks made of it); every way of
// leaving before Finish deletes the zone made for it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <memory>

#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "tests/support/server_fixture.h"
#include "zones/notifications.h"
#include "zones/ui/newprimfile.h"
#include "zones/ui/wizprimzone.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;

namespace {

// Relative to the fixture's folder. The name is in lower case although startWizard() types
// "NewZone.tld".
const std::string kZoneFile = "c/dns/newzone.tld.DNS";

}  // namespace

// Drives the dialog and the wizard that installLifecycleCommands() puts under a plain main window.
// startWizard() brings a test to the first page with the zone already made; the test then finishes
// or leaves, and checks the zone file, the boot file, the catalogue and the recorded messages.
class WizardWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ZoneServer> f;
    // Owns the commands and their windows. The three raw pointers below are valid from init()
    // until this window is reset in cleanup().
    std::unique_ptr<QWidget> mainWindow;
    ui::PrimaryZoneCommands* commands = nullptr;
    ui::Tprimarywiz* wizard = nullptr;
    ui::Tcreatenewprim* create = nullptr;
    // Counts the primaryZonesChanged notifications, which stand for a refill of the tree. init()
    // sets it back to 0 after loading, so a test sees just its own.
    int treeFills = 0;
    Subscription follow;

    // The column spacing of the boot file is part of the text looked for, so a change of that
    // layout needs a change here.
    bool bootNamesZone() const { return f->boot().find("primary     newzone.tld     ") != std::string::npos; }
    // The catalogue is the list of zones in memory; it is checked apart from the boot file, since
    // a zone could leave one and stay in the other.
    bool inCatalogue() const {
        for (const auto& z : f->ws.maindata.primdns)
            if (z == "newzone.tld") return true;
        return false;
    }
    // Counts from 0, while the remarks in the tests call the first page "page 1". The order is
    // start of authority, hosts, name servers, aliases, mail servers.
    int page() const { return wizard->Notebook1->currentIndex(); }
    // The page's fields are on screen only while it is the page shown.
    static void type(QLineEdit* e, const QString& text) {
        // A stacked widget hides the pages that are not current, so this also catches a test that
        // types on the wrong page.
        QVERIFY(e->isVisible());
        // Fields may come prefilled, such as the default host name; without this the keys would be
        // added to the old text.
        e->clear();
        QTest::keyClicks(e, text);
    }
    // Compares window handles, because Qt reports the modal window as a QWindow and not as a
    // widget.
    bool mainBlocked() const { return QGuiApplication::modalWindow() == wizard->windowHandle(); }

    // "New Primary", the name typed, "Start Wizard".
    void startWizard() {
        // Leaves the wizard on its first page with an empty transcript. The zone file and its boot
        // file line exist from this point on, which is why leaving the wizard has a zone to
        // delete.
        commands->createprimwizClick();
        QVERIFY(create->isVisible());
        // Typed in mixed case; the file and the boot file line checked below are in lower case, so
        // the name was converted on the way.
        type(create->newname, "NewZone.tld");
        QTest::mouseClick(create->OKBtn, Qt::LeftButton);
        QVERIFY(!create->isVisible());
        QVERIFY(wizard->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(wizard));
        QCOMPARE(wizard->windowTitle(), QString("Primary Zone Wizard "));
        QCOMPARE(page(), 0);
        QVERIFY(mainBlocked());
        QVERIFY(fs::exists(f->dir / kZoneFile));
        QVERIFY(bootNamesZone());
        // Drops what was said while the zone was made, so that later checks see just their own
        // messages.
        f->p.transcript.clear();
    }

    // The zone made for the wizard has gone, without a question.
    void expectZoneDeleted() {
        // A zone leaves traces in three places, its file, the boot file and the catalogue, and
        // each is checked.
        QVERIFY(!wizard->isVisible());
        QVERIFY(!mainBlocked());
        QVERIFY(!fs::exists(f->dir / kZoneFile));
        QVERIFY(!bootNamesZone());
        QVERIFY(!inCatalogue());
        // This setting holds back the delete question. It must be off again afterwards, or the
        // next deletion would go through unasked.
        QCOMPARE(f->ws.maindata.stealth, std::string("OFF"));
        QCOMPARE(f->p.transcript, Lines{});
    }

private slots:
    // The zone file is written before loadServer() is given the boot line that names it. Values
    // set on f->ws.main here are defaults that a test may still change before it starts the
    // wizard.
    void init() {
        f = std::make_unique<testing::ZoneServer>();
        f->dir.write("c/dns/other.tld.DNS",
                     crlf({";[SOA]", "other.tld. IN     SOA     ns.other.tld. a.other.tld. (", "1", "2", "3", "4",
                           "5 )", "other.tld.     IN     NS     ns.other.tld."}));
        f->ws.main.servername = "alpha";
        f->ws.main.emailaddr = "admin@newzone.tld";
        // Fills the serial on the first page. The tests that just click Next need it, since an
        // empty serial keeps the wizard on that page.
        f->ws.main.defaultserial = "2026010105";
        f->ws.createprimary.nameall = "YES";  // the suppressible name questions are answered OK
        follow = f->ws.notifications<ServerNotifications>().primaryZonesChanged.subscribe([this] { ++treeFills; });
        QVERIFY(f->loadServer({"primary other.tld other.tld.DNS"}, "; root hints\r\n"));
        f->p.transcript.clear();
        // The subscription was made before the load, so whatever the load announced is dropped
        // here.
        treeFills = 0;

        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(500, 400);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        commands = ui::installLifecycleCommands(f->ws, mainWindow.get());
        wizard = commands->primarywiz;
        create = commands->createnewprim;
    }

    // The windows go first, then the check that no subscriber to zoneAwaitsWizard is left behind,
    // and the server last, because that check still reads its workspace.
    void cleanup() {
        QVERIFY(f->p.allAnswersUsed());
        mainWindow.reset();  // takes the commands and their windows along
        QVERIFY(f->ws.notifications<ZoneNotifications>().zoneAwaitsWizard.empty());
        f.reset();
    }

    // Goes through all five pages and back. The Next buttons of pages 0 to 3 are BitBtn10, 5, 3
    // and 7, and BitBtn9 finishes; Back on pages 1 to 4 is BitBtn2, 4, 6 and 8.
    void pagesKeepWhatWasTypedAndFinishWritesTheZone() {
        // Both defaults are set before the wizard starts, because it fills its fields from them
        // when it opens: an empty serial and "www" as the first host.
        f->ws.main.defaultserial.clear();
        f->ws.main.defaulthost1 = "www";
        startWizard();
        QCOMPARE(wizard->headings[0]->text(), QString("Start of Authority"));
        QCOMPARE(wizard->serial->text(), QString());
        QCOMPARE(wizard->refresh->text(), QString("1080"));
        QCOMPARE(wizard->names[0]->text(), QString("www"));

        // An empty serial keeps the page.
        QTest::mouseClick(wizard->BitBtn10, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{"message|Attention!|You must enter all values before proceeding."});
        QCOMPARE(page(), 0);
        f->p.transcript.clear();

        // The zone is saved with the serial counter, whatever page 1 holds.
        f->ws.main.defaultserial = "41";
        // Typed to differ from the counter. The file ends up with 42, that is 41 + 1, and not with
        // 7 or 8.
        type(wizard->serial, "7");
        QTest::mouseClick(wizard->BitBtn10, Qt::LeftButton);
        QCOMPARE(page(), 1);
        QCOMPARE(wizard->headings[1]->text(), QString("Host Addresses"));
        QCOMPARE(wizard->pages[1]->objectName(), QString("Host Addresses"));

        // Back shows page 1 as it was left; Next again.
        QTest::mouseClick(wizard->BitBtn2, Qt::LeftButton);
        QCOMPARE(page(), 0);
        QCOMPARE(wizard->serial->text(), QString("7"));
        QTest::mouseClick(wizard->BitBtn10, Qt::LeftButton);
        QCOMPARE(page(), 1);

        // The host row is made absolute against the zone.
        type(wizard->ips[0], "10.0.0.1");
        QTest::mouseClick(wizard->BitBtn5, Qt::LeftButton);
        QCOMPARE(page(), 2);
        QCOMPARE(f->p.transcript, Lines{});
        QTest::mouseClick(wizard->BitBtn4, Qt::LeftButton);
        QCOMPARE(page(), 1);
        QCOMPARE(wizard->names[0]->text(), QString("www.newzone.tld."));
        QTest::mouseClick(wizard->BitBtn5, Qt::LeftButton);
        QCOMPARE(page(), 2);

        // A name server without a host record: Yes opens the picker, whose
        // choice is what the page then shows.
        type(wizard->nameservers[0], "ns1.other.tld");
        f->p.button(Button::Yes).pick(0);
        QTest::mouseClick(wizard->BitBtn3, Qt::LeftButton);
        QCOMPARE(page(), 3);
        // Entry 0 is the question, entry 1 the picker checked next.
        QCOMPARE(f->p.transcript.size(), size_t(2));
        QCOMPARE(f->p.transcript[1], std::string("pick|Name Server Selection...|Select a host address for your "
                                                 "alias.|www.newzone.tld.||||"));
        f->p.transcript.clear();
        QTest::mouseClick(wizard->BitBtn6, Qt::LeftButton);
        QCOMPARE(page(), 2);
        QCOMPARE(wizard->nameservers[0]->text(), QString("www.newzone.tld."));
        QTest::mouseClick(wizard->BitBtn3, Qt::LeftButton);  // now one of the host names: nothing asked
        QCOMPARE(page(), 3);

        QTest::mouseClick(wizard->BitBtn7, Qt::LeftButton);  // no aliases
        QCOMPARE(page(), 4);
        QCOMPARE(wizard->headings[4]->text(), QString("Mail Servers"));
        QTest::mouseClick(wizard->BitBtn8, Qt::LeftButton);
        QCOMPARE(page(), 3);
        QTest::mouseClick(wizard->BitBtn7, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{});

        // Made this late so that it counts just the signal that Finish sends.
        QSignalSpy changed(commands, &ui::PrimaryZoneCommands::changed);
        // Fills the second row and leaves the first empty. The record is written with preference
        // 20, so the number goes with the row and not with the count of servers entered.
        type(wizard->mailservers[1], "www");
        QTest::mouseClick(wizard->BitBtn9, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{});
        QVERIFY(!wizard->isVisible());
        QVERIFY(!mainBlocked());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(treeFills, 1);
        QVERIFY(bootNamesZone());
        const Lines lines = platform::splitLines(f->dir.read(kZoneFile));
        // Compares whole lines, blanks at the end included, so "42" must stand on a line by itself
        // and cannot be found inside another number.
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        QVERIFY(has("www.newzone.tld.     IN     A     10.0.0.1 "));
        QVERIFY(has("newzone.tld.     IN     NS     www.newzone.tld. "));
        QVERIFY(has("newzone.tld.     IN     MX 20     www.newzone.tld. "));
        QVERIFY(has("42"));
        // The counter itself moved on to the serial that was written, ready for the next zone.
        QCOMPARE(f->ws.main.defaultserial, std::string("42"));
        // The page fields were cleared with the wizard, except the serial.
        QCOMPARE(wizard->names[0]->text(), QString());
        QCOMPARE(wizard->serial->text(), QString("7"));
    }

    // The second column is the page to leave from, which is also the number of clicks on Next
    // needed to get there.
    void leavingBeforeFinishDeletesTheZone_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("onPage");
        QTest::newRow("Cancel on the first page") << "cancel" << 0;
        QTest::newRow("Back on the first page") << "back" << 0;
        QTest::newRow("close box on the name servers") << "close" << 2;
        QTest::newRow("Escape on the mail servers") << "escape" << 4;
    }

    void leavingBeforeFinishDeletesTheZone() {
        QFETCH(QString, how);
        QFETCH(int, onPage);
        startWizard();
        // next[i] is the Next button of page i. Page 4 has none in the list, as its button
        // finishes the wizard.
        QPushButton* next[] = {wizard->BitBtn10, wizard->BitBtn5, wizard->BitBtn3, wizard->BitBtn7};
        for (int i = 0; i < onPage; ++i) QTest::mouseClick(next[i], Qt::LeftButton);
        // Shows that empty host, server and alias pages let the wizard pass, so the way out is
        // tried on the intended page.
        QCOMPARE(page(), onPage);
        f->p.transcript.clear();

        if (how == "cancel") QTest::mouseClick(wizard->BitBtn1, Qt::LeftButton);
        if (how == "back") QTest::mouseClick(wizard->BitBtn11, Qt::LeftButton);
        // close() returns whether the window accepted the closing, so a refusal fails here.
        if (how == "close") QVERIFY(wizard->close());
        // The key goes to a field of the page and has to reach the wizard from there.
        if (how == "escape") QTest::keyClick(wizard->mailservers[0], Qt::Key_Escape);
        expectZoneDeleted();
        QCOMPARE(treeFills, 0);  // the zone never reached the tree
        // Back on the first page returns to the name dialog, with the name emptied; the other ways
        // out leave both windows closed.
        QCOMPARE(create->isVisible(), how == "back");
        if (how == "back") QCOMPARE(create->newname->text(), QString());

        // The silent mode was for that one deletion: the next one asks.
        f->ws.maindata.primdnsname = "other.tld";
        // Cancel is queued for the question that must come now. The box in the transcript and the
        // file still on disk show that the deletion asked and obeyed the answer.
        f->p.button(Button::Cancel);
        commands->deleteprimClick();
        QCOMPARE(f->p.transcript, Lines{"box|Question!|Are you sure you want to delete other.tld?|OK,Cancel"});
        QVERIFY(fs::exists(f->dir / "c/dns/other.tld.DNS"));
    }

    // Tries three names that start no wizard. After each the dialog stays open, so the next can be
    // typed without opening it again.
    void refusedNamesKeepTheDialogOpen() {
        commands->createprimwizClick();
        type(create->newname, "newzone.nowhere");
        QTest::mouseClick(create->OKBtn, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{"message|Attention!|You have entered an invalid name for a zone.\n\n"
                                        "\"nowhere\" is not in the list of top-level domains. "
                                        "Utilities > \"Modify TLD/Extensions\" adds it."});
        QVERIFY(create->isVisible());
        // The refused name stays in the field to be corrected.
        QCOMPARE(create->newname->text(), QString("newzone.nowhere"));
        QVERIFY(!wizard->isVisible());
        f->p.transcript.clear();

        // Enter is "Start Wizard".
        type(create->newname, "OTHER.TLD");
        // "OTHER.TLD" is refused because init() loaded other.tld: the comparison does not depend
        // on case.
        QTest::keyClick(create->newname, Qt::Key_Return);
        QCOMPARE(f->p.transcript, Lines{"message|Attention!|A Zone by that name already exists."});
        QVERIFY(create->isVisible());
        f->p.transcript.clear();

        // The hidden name reveals the "X" button and writes nothing.
        QSignalSpy changed(commands, &ui::PrimaryZoneCommands::changed);
        type(create->newname, "LET US SEE BELOW");
        QTest::mouseClick(create->OKBtn, Qt::LeftButton);
        QCOMPARE(f->p.transcript, Lines{"message|Attention!|Background Form Now Accessable."});
        QVERIFY(f->ws.main.Button1Visible);
        // One change signal, though no zone was made: what changed is the flag checked above.
        QCOMPARE(changed.count(), 1);
        QVERIFY(create->isVisible());
        // The path is in lower case because that is how the dialog would have named a zone file.
        QVERIFY(!fs::exists(f->dir / "c/dns/let us see below.DNS"));

        // Cancel hides it.
        QTest::mouseClick(create->CancelBtn, Qt::LeftButton);
        QVERIFY(!create->isVisible());
        // The dialog's stored state must agree with the window, which was checked by itself above.
        QVERIFY(!create->state().visible);
    }
};

// As the class is declared in this source file, its .moc file has to be included after it.
QTEST_MAIN(WizardWindowTest)
#include "wizard_qttest.moc"
