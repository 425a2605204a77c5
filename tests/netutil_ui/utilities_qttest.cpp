// The "Utilities" pages driven through their controls, against peers on
// 127.0.0.1 only.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <memory>

#include "netutil/ui/utilitiespanel.h"
#include "server/namedconf.h"
#include "tests/netutil/peers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::netui::UtilitiesPanel;

namespace {

// Opens the utilities panel in a window for each test, works it with key presses and mouse clicks,
// and reads the controls back. Finger and WHOIS requests go to small peers on loopback whose ports
// are set on the pages directly, and the NS LookUp launch is replaced by a function that only
// records the call. Answers from a socket arrive through the event loop, so those tests wait with
// the QTRY macros; pings to a dotted address and the NS LookUp steps are checked right after the
// event that causes them. The function below decides whether the ping test can run on this
// machine.
bool icmpAvailable() {
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

// An empty memo gives one empty string, not an empty list, so a count of 1 can mean no text at
// all.
QStringList lines(QPlainTextEdit* m) { return m->toPlainText().split('\n'); }

}  // namespace

// Qt Test runs each private slot as a test, apart from init() and cleanup(), which it calls before
// and after each one. Every test therefore starts with a new panel and workspace, and none can
// rely on what another left behind.
class UtilitiesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDir> tmp;
    std::unique_ptr<testing::ScriptedPrompter> p;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<UtilitiesPanel> panel;

private slots:
    void init() {
        tmp = std::make_unique<testing::TempDir>();
        p = std::make_unique<testing::ScriptedPrompter>();
        ws = std::make_unique<Workspace>(*p);
        // Both paths point into the temporary directory, which is why the NS LookUp test finds
        // command.txt there and can put output.txt beside it.
        ws->main.exepath = ws->cwd = tmp->path().string();
        panel = std::make_unique<UtilitiesPanel>(*ws);
        panel->resize(760, 460);
        panel->show();
        // The tests send key and mouse events and ask which controls are visible, so the window
        // has to be on screen first. If this fails, Qt Test does not run the test itself.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    void cleanup() {
        // Goes in the reverse of the order in init(): the panel was built on the workspace, and
        // the workspace on the prompter, so each is destroyed before what it was given.
        panel.reset();
        ws.reset();
        p.reset();
        tmp.reset();
    }

    // Where the pages connect: typed into the fields, kept in the working
    // state's settings, handed to the pages; NS LookUp follows the active
    // server when that server listens on an address of its own.
    void connectionSettingsFollowTheFieldsAndTheActiveServer() {
        // Keeps whatever is saved during the test inside the temporary directory, which goes away
        // in cleanup().
        ws->settingsFile = tmp->path() / "settings.ini";
        QCOMPARE(panel->whoisserver->text(), QString("whois.internic.net"));
        QCOMPARE(panel->whoisport->text(), QString("43"));
        QCOMPARE(panel->fingerport->text(), QString("79"));
        QCOMPARE(panel->nslookport->text(), QString("53"));

        // The last two members are functions because the values have to be read after the typing;
        // plain integers would hold the ports from before it.
        struct Field {
            QLineEdit* edit;
            const char* typed;
            std::function<int()> page, stored;
        } fields[] = {
            {panel->fingerport, "7979", [&] { return panel->fingerPage().port; },
             [&] { return ws->network.fingerPort; }},
            {panel->whoisport, "4343", [&] { return panel->whoisPage().port; }, [&] { return ws->network.whoisPort; }},
            {panel->nslookport, "5353", [&] { return panel->nslookPage().nslookport; },
             [&] { return ws->network.nsLookupPort; }},
        };
        for (const Field& f : fields) {
            f.edit->clear();
            // Typed rather than set with setText(), which passes by the field's validator and does
            // not emit textEdited. Real key presses take the same way as a user's.
            QTest::keyClicks(f.edit, f.typed);
            QCOMPARE(f.page(), QString(f.typed).toInt());
            QCOMPARE(f.stored(), QString(f.typed).toInt());
            // Not a port: refused by the field, the last port stays.
            f.edit->clear();
            // After 7979 was typed into the finger field, clearing it and pressing 0 must leave
            // the page at 7979.
            QTest::keyClicks(f.edit, "0");
            QCOMPARE(f.page(), QString(f.typed).toInt());
        }
        panel->whoisserver->clear();
        QTest::keyClicks(panel->whoisserver, "whois.example.net");
        QCOMPARE(panel->whoisPage().server, std::string("whois.example.net"));
        panel->whoisserver->clear();
        // A lone space counts as an empty server name, so the default comes back.
        QTest::keyClicks(panel->whoisserver, " ");
        QCOMPARE(panel->whoisPage().server, std::string("whois.internic.net"));  // emptied: the registry's again

        struct Server {
            const char* key;
            std::string address;
            int port;
            QString shown;
            QString shownPort;
        } servers[] = {
            {"alpha@alpha.zone.tld.", "127.0.0.2", 5300, "127.0.0.2", "5300"},
            // Listening everywhere names no one address: the field stays.
            {"beta@beta.zone.tld.", "0.0.0.0", 5400, "127.0.0.2", "5300"},
            {"gamma@gamma.zone.tld.", "", 53, "127.0.0.2", "5300"},
        };
        for (const Server& s : servers) {
            Bind9Settings own;
            own.listenAddress = s.address;
            own.listenPort = s.port;
            QVERIFY(SaveBind9Settings(*ws, s.key, own));
            // Makes this server the active one. Its settings are saved beforehand, so that
            // showSettings() can find them.
            ws->maindata.tobelname = s.key;
            panel->showSettings();
            QCOMPARE(panel->nslooknameserver->text(), s.shown);
            QCOMPARE(panel->nslookport->text(), s.shownPort);
            QCOMPARE(panel->nslookPage().nslookport, s.shownPort.toInt());
        }
        // What the user types afterwards stays while the server stays.
        panel->nslooknameserver->clear();
        // The last server of the loop is still active, so calling showSettings() again must not
        // write over the typed address.
        QTest::keyClicks(panel->nslooknameserver, "10.9.9.9");
        panel->showSettings();
        QCOMPARE(panel->nslooknameserver->text(), QString("10.9.9.9"));
        QCOMPARE(ws->network.nsLookupServer, std::string("10.9.9.9"));
    }

    void pagesAndControls() {
        QTabWidget* tabs = panel->utilityTabs;
        QCOMPARE(tabs->objectName(), QString("UtilityTabs"));
        QCOMPARE(tabs->count(), 4);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"Finger", "NS LookUp", "Ping", "Who IS?"}));

        QCOMPARE(panel->fingerlabel->text(), QString("Username@Host:"));
        QCOMPARE(panel->tHost->toolTip(), QString("Enter an address for finger."));
        QCOMPARE(panel->finger->text(), QString("Find"));
        QCOMPARE(panel->whoislabel->text(), QString("Name to Lookup"));
        QCOMPARE(panel->tDomain->toolTip(),
                 QString("Enter the name to look up.  The Internic's WHOIS database will be searched, and the "
                         "results will be displayed below."));
        QCOMPARE(panel->bLookUp->text(), QString("Find"));
        QVERIFY(panel->mResponse->isReadOnly());
        QVERIFY(panel->pingdisplay->isReadOnly());
        for (QPlainTextEdit* m : {panel->lresponse, panel->mResponse, panel->nslookmemo, panel->pingdisplay}) {
            QCOMPARE(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        // A font reports the family that was asked for even where the machine lacks it, so the
        // name alone proves little; equal widths for i and M show that the font really in use has
        // a fixed pitch.
        for (QPlainTextEdit* m : {panel->mResponse, panel->nslookmemo, panel->pingdisplay}) {
            QCOMPARE(m->font().family(), QString("Courier New"));
            const QFontMetrics fm(m->font());  // whatever stands in for it has a fixed pitch
            QVERIFY2(fm.horizontalAdvance('i') == fm.horizontalAdvance('M'), qPrintable(m->objectName()));
        }

        // The order of the entries matters as well as their number: nsLookupFromTheWindow picks MX
        // by its index, 4.
        QCOMPARE(panel->nslookrecords->count(), 10);
        QCOMPARE(panel->nslookrecords->itemText(0), QString("A - Host Addresses"));
        QCOMPARE(panel->nslookrecords->itemText(9), QString("WKS - Well Known Services"));
        QCOMPARE(panel->nslookrecords->currentText(), QString("ANY - All records"));
        QVERIFY(panel->nslookrecords->isEditable());
        QCOMPARE(panel->nstimeout->text(), QString("15"));
        QCOMPARE(panel->nslookcaption->text(), QString("Timeout in Seconds"));
        QCOMPARE(panel->nslookgo->text(), QString("Lookup"));
        QVERIFY(!panel->nslooktimer->isActive());

        QCOMPARE(panel->lbl_host->text(), QString("Enter an address to ping."));
        QCOMPARE(panel->numpings->text(), QString("3"));
        QCOMPARE(panel->pingstart->text(), QString("Ping"));
        QCOMPARE(panel->pingstop->text(), QString("Stop"));
    }

    // Every label, button and edit gets at least the room it asks for, on
    // every page; with VARDOLIN_SHOTS set, each page is also saved as a PNG.
    void nothingIsClipped() {
        // Empty when the variable is not set, and then no pictures are written.
        const QString shots = qEnvironmentVariable("VARDOLIN_SHOTS");
        for (int i = 0; i < panel->utilityTabs->count(); ++i) {
            // Only the current tab's page is visible, so each one is brought to the front and its
            // pending layout events are handled before anything is measured.
            panel->utilityTabs->setCurrentIndex(i);
            QWidget* page = panel->utilityTabs->widget(i);
            QApplication::processEvents();
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (!w->isVisible() ||
                    !(qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w)))
                    continue;
                // Width is held to the full size hint, since a narrower control would cut its
                // text, but height only to the minimum hint. A button 80 wide that asks for 95
                // fails, and the message names the tab and the control and ends in "80 < 95".
                QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                         qPrintable(panel->utilityTabs->tabText(i) + ": " + w->objectName() + " " +
                                    QString::number(w->width()) + " < " + QString::number(w->sizeHint().width())));
            }
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                panel->grab().save(shots + "/utilities-" + QString::number(i) + ".png");
            }
        }
    }

    void fingerFromTheWindow() {
        testing::LinePeer peer(testing::LinePeer::Mode::Answer, "Login: alice\r\nName: Alice\r\n");
        // The peer listens on a port the system picked, so the page's usual 79 has to be replaced
        // before the request starts.
        panel->fingerPage().port = peer.port();
        panel->utilityTabs->setCurrentIndex(0);
        panel->tHost->setText("alice@127.0.0.1");
        QTest::keyClick(panel->tHost, Qt::Key_Return);  // the page's default button
        // Return only starts the request. The comparison is repeated while the event loop runs,
        // until the whole answer is in or the macro's time limit passes.
        QTRY_COMPARE(lines(panel->lresponse),
                     (QStringList{"Connected. Waiting for data...", "", "Login: alice", "Name: Alice"}));
        QCOMPARE(panel->fingerlabel->text(), QString("Username@Host:"));
        // The address is split at the @: the host part chooses the peer, and only the user name
        // goes over the wire, ended by CR LF.
        QCOMPARE(peer.requests(), std::vector<std::string>{"alice\r\n"});

        // An empty address changes nothing on the page.
        panel->tHost->clear();
        QTest::mouseClick(panel->finger, Qt::LeftButton);
        // Still the 4 lines of the first answer: the click neither cleared the memo nor started a
        // request, and the next check shows that it raised no message.
        QCOMPARE(lines(panel->lresponse).size(), 4);
        QVERIFY(p->transcript.empty());
    }

    void whoisFromTheWindow() {
        testing::LinePeer peer(testing::LinePeer::Mode::Answer, "Domain Name: ZONE.TLD\r\nStatus: active\r\n");
        // Set on the page and not through the fields, so the lookup goes to the local peer instead
        // of the default server.
        panel->whoisPage().server = "127.0.0.1";
        panel->whoisPage().port = peer.port();
        panel->utilityTabs->setCurrentIndex(3);
        panel->tDomain->setText("zone.tld");
        QTest::mouseClick(panel->bLookUp, Qt::LeftButton);
        QTRY_COMPARE(lines(panel->mResponse),
                     (QStringList{"Looking up host 127.0.0.1...", "Connecting to 127.0.0.1 ...",
                                  "Domain Name: ZONE.TLD", "Status: active"}));
        QCOMPARE(peer.requests(), std::vector<std::string>{"zone.tld\r\n"});
    }

    void endlessWhoisAnswerIsCutOffInTheWindow() {
        // Each piece is one complete line of 23 bytes, so 10000 lines are reached after about
        // 230,000 bytes, although the peer itself would never stop.
        testing::EndlessPeer peer("Domain Name: ZONE.TLD\r\n");
        panel->whoisPage().server = "127.0.0.1";
        panel->whoisPage().port = peer.port();
        panel->utilityTabs->setCurrentIndex(3);
        panel->tDomain->setText("zone.tld");
        // A timer of the window keeps running while the answer pours in.
        int ticks = 0;
        QTimer other;
        connect(&other, &QTimer::timeout, [&] { ++ticks; });
        // Fires only if the event loop gets a turn between the blocks of data. A page that read
        // the whole answer in one go would leave ticks at 0.
        other.start(50);
        QTest::mouseClick(panel->bLookUp, Qt::LeftButton);
        // Waits for the page to end the connection on its own; 20 seconds leaves room for adding
        // thousands of lines on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->whoisPage().ipwIPPort2.active(), 20000);
        const QStringList shown = lines(panel->mResponse);
        // Two progress lines, the 10000 lines that were kept, and the closing note: 10003 in all.
        // The answer therefore begins at index 2.
        QCOMPARE(shown.size(), 2 + 10000 + 1);
        QCOMPARE(shown.back(), QString("--- The answer was cut off after 10000 lines; the connection was closed. ---"));
        QCOMPARE(shown[2], QString("Domain Name: ZONE.TLD"));
        QVERIFY(ticks > 0);
        // The peer learns of the close only when one of its sends fails, which can be a little
        // after the page has stopped, so this check is repeated too.
        QTRY_VERIFY(peer.closedByClient());
    }

    void nsLookupFromTheWindow() {
        std::vector<std::filesystem::path> launched;
        // Stands in for starting the real lookup program. Returning true reports a successful
        // start, after which the page begins to wait for the listing.
        panel->nslookPage().launch = [&](const std::filesystem::path& batch, const std::filesystem::path&) {
            launched.push_back(batch);
            return true;
        };
        panel->utilityTabs->setCurrentIndex(1);
        // Server and domain are still empty, so this click must end in the message. The later
        // count of one launch confirms that it started nothing.
        QTest::mouseClick(panel->nslookgo, Qt::LeftButton);
        QCOMPARE(p->transcript,
                 std::vector<std::string>{"message|Attention!|You must enter a server and a domain to look up."});

        panel->nslooknameserver->setText("ns1.zone.tld");
        panel->nslookdomain->setText("zone.tld");
        panel->nslookrecords->setCurrentIndex(4);  // MX
        panel->nstimeout->setText("3");
        QTest::mouseClick(panel->nslookgo, Qt::LeftButton);
        QCOMPARE(launched.size(), size_t(1));
        // The listing is redirected to output.txt, the file this test writes itself further down
        // to play the part of the program.
        QCOMPARE(QString::fromStdString(tmp->read("command.txt")),
                 QString("server ns1.zone.tld\r\nls -t MX zone.tld > output.txt\r\nexit\r\n"));
        QVERIFY(panel->nslooktimer->isActive());
        // The first wait is 2 seconds; after the first tick the timer goes on in steps of one
        // second, checked below.
        QCOMPARE(panel->nslooktimer->interval(), 2000);

        // A tick without a listing counts down; one with a listing shows it.
        panel->nslooktimerTimer();
        QCOMPARE(panel->nslookcaption->text(), QString("Seconds before Timeout: 2"));
        QCOMPARE(panel->nslooktimer->interval(), 1000);
        tmp->write("output.txt", "[ns1.zone.tld]\r\n zone.tld.    MX    10 mail.zone.tld.\r\n");
        panel->nslooktimerTimer();
        // The bracketed server line of the listing is not shown. The memo holds an empty line and
        // then the record with its leading space kept.
        QCOMPARE(lines(panel->nslookmemo), (QStringList{"", " zone.tld.    MX    10 mail.zone.tld."}));
        QCOMPARE(panel->nslookcaption->text(), QString("Timeout in Seconds"));
        QVERIFY(!panel->nslooktimer->isActive());
    }

    void pingFromTheWindow() {
        if (!icmpAvailable()) QSKIP("ICMP sockets are refused here (neither datagram nor raw)");
        panel->pingPage().pauseMs = 0;
        panel->utilityTabs->setCurrentIndex(2);
        panel->pingname->setText("127.0.0.1");
        panel->numpings->setText("1");
        QTest::keyClick(panel->pingname, Qt::Key_Return);
        // No waiting here: a dotted address needs no lookup, so the whole run is over when the key
        // press returns. Two headings and one reply make the 3 lines.
        const QStringList shown = lines(panel->pingdisplay);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1], QString("Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data"));
        // The time differs from run to run, so only the text before and after it is compared.
        QVERIFY2(shown[2].startsWith("Reply from 127.0.0.1: bytes=32 time=") && shown[2].endsWith("ms TTL=64"),
                 qPrintable(shown[2]));
        QVERIFY(panel->pingstart->isEnabled());
        QVERIFY(!panel->pingstop->isEnabled());
    }

    void pingStopWithEscape() {
        // A name service that answers only after a while, so Stop finds the
        // lookup still pending.
        panel->pingPage().Ping1.resolver = [](const std::string&) -> std::optional<std::string> {
            ::usleep(300000);
            // Escape has cancelled the lookup long before this is returned. The function captures
            // nothing of the test, so it does not depend on the panel still being there when it
            // wakes.
            return std::string("127.0.0.1");
        };
        panel->utilityTabs->setCurrentIndex(2);
        panel->pingname->setText("slow.zone.tld");
        QTest::mouseClick(panel->pingstart, Qt::LeftButton);
        // Already visible right after the click, although the resolver sleeps for 300 ms: the
        // lookup does not hold up the window.
        QCOMPARE(panel->lbl_host->text(), QString("Processing..."));
        QVERIFY(!panel->pingstart->isEnabled());
        QVERIFY(panel->pingstop->isEnabled());
        QTest::keyClick(panel->pingname, Qt::Key_Escape);
        // Compared once, without a retry, because Escape must end the lookup at once and not when
        // the slow answer comes in.
        QCOMPARE(lines(panel->pingdisplay),
                 (QStringList{"Resolving host 'slow.zone.tld'", "Unknown Host 'slow.zone.tld'"}));
        QCOMPARE(panel->lbl_host->text(), QString("Enter an address to ping."));
        QVERIFY(panel->pingstart->isEnabled());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(UtilitiesTest)
#include "utilities_qttest.moc"
