// "Secondary Reverse Mapping Only:" and "Specify IPs to be Serviced", driven
// through their controls.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "core/settings.h"
#include "reverse/ui/ipmask.h"
#include "reverse/ui/secrevpanel.h"
#include "tests/reverse_ui/server_fixture.h"

using namespace vardolin;
using vardolin::revui::SecondaryReversePanel;

namespace {

// Texts come back in row order, so comparing the result with a QStringList checks the order and
// the number of entries as well as their wording.
QStringList listTexts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// A list widget receives its mouse events in the viewport, and visualItemRect gives viewport
// coordinates, so both must refer to the same widget. The row has to exist and the list has to be
// on screen, or there is no rectangle to click.
void clickRow(QListWidget* l, int row) {
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
}

// One boot file line as the loader reads it. The zone name is the network with its octets
// reversed, 10.5.5 giving 5.5.10, and the text behind the semicolon is what the panel's list shows
// for the entry.
const std::string kDeclared =
    "secondary 5.5.10.IN-ADDR.ARPA 10.0.0.7 5.5.10.IN-ADDR.ARPA.secondary.reverse.DNS ;10.5.5.0 <--> 10.5.5.255 on "
    "server: 10.0.0.7";

}  // namespace

// Each test calls open() for a fresh workspace and panel, clicks real buttons, then compares the
// widgets, the boot file text and the prompter's transcript. Answers to questions are queued on
// f->p before the click that raises them, because the handler asks while the click is still being
// processed.
class SecondaryReverseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServerFixture> f;
    // Declared after f so that it is destroyed first, since the panel is built on the workspace
    // inside f.
    std::unique_ptr<SecondaryReversePanel> panel;

    // The panel is created before anything is loaded, which lets the first check see "Add"
    // disabled. The load and the refresh() after it bring in the state that the tests start from.
    void open(const std::vector<std::string>& lines) {
        f = std::make_unique<testing::ServerFixture>();
        panel = std::make_unique<SecondaryReversePanel>(f->ws);
        QVERIFY(!panel->addreversebtn->isEnabled());
        QVERIFY(f->load(lines));
        panel->refresh();
        panel->resize(420, 260);
        panel->show();
        // Row rectangles and clicks need a window that is laid out and shown, so the tests go on
        // only after exposure.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    // setText replaces whatever a refused attempt left in the fields. Nothing is added to the
    // dialog's list until Button1 is clicked.
    void fill(revui::Treverseip& d, const char* from, const char* to, const char* prim) {
        d.fromip->setText(from);
        d.toip->setText(to);
        d.primip->setText(prim);
    }

private slots:
    // QtTest runs this after each test function. The panel goes before the fixture because it
    // works on the fixture's workspace.
    void cleanup() {
        panel.reset();
        f.reset();
    }

    // Button1 collects blocks in the dialog's own list, and only Button2 carries them over to the
    // panel and the boot file.
    void addTwoBlocksAndSave() {
        open({});
        QCOMPARE(panel->title(), QString("Secondary Reverse Mapping Only:"));
        QCOMPARE(panel->deletereversebtn->text(), QString("Delete "));
        QVERIFY(panel->addreversebtn->isEnabled());
        QVERIFY(!panel->deletereversebtn->isEnabled());

        QTest::mouseClick(panel->addreversebtn, Qt::LeftButton);
        revui::Treverseip& d = panel->reverseip();
        QVERIFY(d.isVisible());
        QCOMPARE(d.windowTitle(), QString("Specify IPs to be Serviced"));
        QCOMPARE(d.Label3->text(),
                 QString("Enter the IP# of the Primary DNS server from which you will receive updates:"));
        QVERIFY(d.Button2->isDefault());
        QVERIFY(!d.Delete->isEnabled());
        QCOMPARE(d.display->count(), 0);

        // A lowest address of three parts is refused, the fields kept.
        fill(d, "192.168.1", "192.168.1.255", "10.0.0.53");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        // The whole transcript is compared, so this also proves that nothing else was asked or
        // reported up to here.
        QCOMPARE(f->p.transcript, (std::vector<std::string>{"message|Re-Enter|Your first IP is entered incorrectly."}));
        QCOMPARE(d.toip->text(), QString("192.168.1.255"));
        QCOMPARE(d.display->count(), 0);

        fill(d, "192.168.1.0", "192.168.1.255", "10.0.0.53");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(listTexts(d.display), (QStringList{"192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53"}));
        QCOMPARE(d.fromip->text(), QString());
        QCOMPARE(d.toip->text(), QString());
        QCOMPARE(d.primip->text(), QString());
        fill(d, "10.0.0.0", "10.0.255.255", "10.0.0.54");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(d.display->count(), 2);

        // Attached after both blocks were added, so the count covers the save alone: two blocks
        // stored together give one signal.
        QSignalSpy changed(panel.get(), &SecondaryReversePanel::changed);
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(listTexts(panel->secrevdisplay), (QStringList{"192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53",
                                                               "10.0.0.0 <--> 10.0.255.255 on server: 10.0.0.54"}));
        const auto lines = f->bootLines();
        const std::string first =
            "secondary     1.168.192.IN-ADDR.ARPA     10.0.0.53     1.168.192.IN-ADDR.ARPA.secondary.reverse.DNS ;"
            "192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53";
        // Here only 10.0 is common to both ends, so the name has two octets, 0.10.
        const std::string second =
            "secondary     0.10.IN-ADDR.ARPA     10.0.0.54     0.10.IN-ADDR.ARPA.secondary.reverse.DNS ;"
            "10.0.0.0 <--> 10.0.255.255 on server: 10.0.0.54";
        // The lines must be in the order in which the blocks were added. On failure the whole boot
        // file is printed.
        auto a = std::find(lines.begin(), lines.end(), first), b = std::find(lines.begin(), lines.end(), second);
        QVERIFY2(a != lines.end() && b != lines.end() && a < b, f->boot().c_str());

        // Opened again: empty.
        QTest::mouseClick(panel->addreversebtn, Qt::LeftButton);
        QCOMPARE(d.display->count(), 0);
        d.reject();
    }

    void deleteInTheDialogAndClosingWithoutSave() {
        open({});
        QTest::mouseClick(panel->addreversebtn, Qt::LeftButton);
        revui::Treverseip& d = panel->reverseip();
        fill(d, "10.1.1.0", "10.1.1.255", "10.0.0.1");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        fill(d, "10.2.2.0", "10.2.2.255", "10.0.0.1");
        QTest::mouseClick(d.Button1, Qt::LeftButton);

        clickRow(d.display, 0);
        QVERIFY(d.Delete->isEnabled());
        // The answer has to be waiting before Delete is clicked, as the question is asked inside
        // that click.
        f->p.button(Button::Yes);
        // Unfinished input, put there to show that a deletion also empties the entry fields.
        d.fromip->setText("10.9.9.9");
        QTest::mouseClick(d.Delete, Qt::LeftButton);
        QCOMPARE(f->p.transcript.back(),
                 std::string("ask|Confirmation|Are you sure you want to delete 10.1.1.0 <--> 10.1.1.255 on server: "
                             "10.0.0.1 ?|Yes,No"));
        QCOMPARE(listTexts(d.display), (QStringList{"10.2.2.0 <--> 10.2.2.255 on server: 10.0.0.1"}));
        // The removed row was the selected one, so another deletion needs a new click on a row.
        QVERIFY(!d.Delete->isEnabled());
        QCOMPARE(d.fromip->text(), QString());

        // Closed without "Save": the boot file and the list stay as they were.
        const std::string before = f->boot();
        d.close();
        QVERIFY(!d.isVisible());
        QCOMPARE(f->boot(), before);
        QCOMPARE(panel->secrevdisplay->count(), 0);
        QCOMPARE(d.display->count(), 0);
    }

    void deleteOnTheTabNeedsAClickedEntry() {
        open({kDeclared});
        QCOMPARE(listTexts(panel->secrevdisplay), (QStringList{"10.5.5.0 <--> 10.5.5.255 on server: 10.0.0.7"}));
        QVERIFY(!panel->deletereversebtn->isEnabled());

        clickRow(panel->secrevdisplay, 0);
        QVERIFY(panel->deletereversebtn->isEnabled());
        // Two answers for two separate clicks: No is used up by the first deletion attempt, Yes by
        // the second.
        f->p.button(Button::No).button(Button::Yes);
        QTest::mouseClick(panel->deletereversebtn, Qt::LeftButton);
        // "No" keeps it, and "Delete " waits for the next click.
        QCOMPARE(panel->secrevdisplay->count(), 1);
        QVERIFY(!panel->deletereversebtn->isEnabled());

        // The refused question disabled the button, so the row must be clicked again before the
        // button reacts.
        clickRow(panel->secrevdisplay, 0);
        QSignalSpy changed(panel.get(), &SecondaryReversePanel::changed);
        QTest::mouseClick(panel->deletereversebtn, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(panel->secrevdisplay->count(), 0);
        QVERIFY(!panel->deletereversebtn->isEnabled());
        // The reversed name stands in both the zone and the file name column, so its absence shows
        // that the declaration has gone.
        QVERIFY(f->boot().find("5.5.10.IN-ADDR.ARPA") == std::string::npos);
        QVERIFY(f->p.allAnswersUsed());
    }

    void resetReverseMappingEmptiesTheListAndCloses() {
        open({});
        f->ws.maindata.reverseignore = {"alpha.zone.tld.", "beta.zone.tld."};
        QWidget mainWindow;
        mainWindow.show();
        // The window was shown first, so finding it hidden afterwards shows that the reset closed
        // it.
        revui::ResetReverseMapping1Click(f->ws, &mainWindow);
        QVERIFY(!mainWindow.isVisible());
        QVERIFY(f->ws.maindata.reverseignore.empty());
        QCOMPARE(f->p.transcript,
                 (std::vector<std::string>{"message|Attention!|Vardolin must now be restarted. Exiting..."}));
        Workspace again(f->p);
        again.settingsFile = f->ws.settingsFile;
        // Seeded so that an empty list can only come from LoadSettings overwriting it with what
        // the reset saved. A workspace that starts out empty would prove nothing.
        again.maindata.reverseignore = {"stale"};
        LoadSettings(again);
        QVERIFY(again.maindata.reverseignore.empty());
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc include below it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SecondaryReverseTest)
#include "ipmask_qttest.moc"
