// A reverse mapping run started from the "Reverse Mapping" button, and the
// shared-address question it asks.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include "core/tld.h"
#include "core/ui/qtprompter.h"
#include "reverse/ui/secondarypanel.h"
#include "tests/reverse_ui/server_fixture.h"

using namespace vardolin;
using vardolin::revui::SecondaryZonesPanel;

namespace {

// The scripted port, noting how the panel looks while the question is open.
class WatchingPrompter : public testing::ScriptedPrompter {
public:
    // May stay empty, in which case choose() behaves just like the scripted prompter.
    std::function<void()> onQuestion;
    // The hook runs before the scripted answer is returned, so it sees the application while the
    // run is still waiting. Requests for other dialogs pass through without calling it.
    ListPick choose(const ListRequest& r) override {
        if (onQuestion && r.dialog == kReverseHostname) onQuestion();
        return ScriptedPrompter::choose(r);
    }
};

// Builds a complete zone file with CRLF line ends around the given host records. The records go
// last, under the host addresses marker, each with a trailing space, and a lone semicolon closes
// the section.
std::string zoneText(const std::vector<std::string>& hosts) {
    std::vector<std::string> l = {";[*-Vardolin-*]",
                                  ";[SOA]",
                                  "@ IN     SOA     ns1.zone.tld. hostmaster.zone.tld. (",
                                  "1",
                                  "10800",
                                  "3600",
                                  "604800",
                                  "86400 )",
                                  ";",
                                  ";[Name Servers]",
                                  "@     IN     NS     ns1.zone.tld.",
                                  ";",
                                  ";[Host Addresses]"};
    for (const auto& h : hosts) l.push_back(h + " ");
    l.push_back(";");
    return platform::joinLinesCrLf(l);
}

std::vector<std::string> linesOf(const std::string& text) { return platform::splitLines(text); }

// Matches entire lines, so the spacing between the columns has to agree exactly.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The first test runs the whole mapping with scripted answers and looks at the panel, the signals
// and the files. The second leaves the run out and drives the real question dialog through
// QtPrompter.
class ReverseRunTest : public QObject {
    Q_OBJECT

private slots:
    void runFromTheButtonAsksAboutASharedAddress() {
        testing::BasicServerFixture<WatchingPrompter> f;
        f.ws.main.emailaddr = "hostmaster@zone.tld";
        f.ws.main.defaultserial = "2024061501";
        f.ws.main.defaultrefresh = "10800";
        f.ws.main.defaultretry = "3600";
        f.ws.main.defaultexpire = "604800";
        f.ws.main.defaultminimum = "86400";
        RebuildTopList(f.ws.tldform);
        f.dir.write("DNS/zone.tld.DNS",
                    zoneText({"ns1     IN     A     192.168.1.1", "www     IN     A     192.168.1.10"}));
        f.dir.write("DNS/other.tld.DNS", zoneText({"www     IN     A     192.168.1.10"}));

        SecondaryZonesPanel panel(f.ws);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // No boot file yet: the button does nothing.
        QVERIFY(!panel.revmap->isEnabled());
        QTest::mouseClick(panel.revmap, Qt::LeftButton);
        // A click on a disabled button is dropped by Qt, so not even a progress event may have
        // been recorded.
        QVERIFY(f.p.events.empty());

        QVERIFY(f.load({"primary other.tld other.tld.DNS", "secondary sec.tld 10.0.0.9 sec.tld.dns"}));
        f.ws.maindata.firstzone = "alpha.zone.tld.";
        panel.refresh();
        QVERIFY(panel.revmap->isEnabled());

        // Starts as true so that the later check also fails if the question never comes up. It
        // turns false only when all three controls are disabled and the workspace is marked busy.
        bool panelIdleDuringQuestion = true;
        f.p.onQuestion = [&] {
            panelIdleDuringQuestion =
                panel.revmap->isEnabled() || panel.box->isEnabled() || panel.createsecwiz->isEnabled() || !f.ws.busy;
        };
        f.p.reverseHost(0);
        // The main window answers busyChanged by refreshing every panel from
        // the working state: the run must already be marked in progress then.
        std::vector<bool> busyWhenTold;
        // Refreshing inside the slot imitates the main window. If busy were set only after the
        // signal, this refresh would enable the controls again in the middle of the run, and the
        // first recorded value would be false.
        connect(&panel, &SecondaryZonesPanel::busyChanged, &panel, [&](bool) {
            busyWhenTold.push_back(f.ws.busy);
            panel.refresh();
        });
        QSignalSpy busy(&panel, &SecondaryZonesPanel::busyChanged);
        QSignalSpy changed(&panel, &SecondaryZonesPanel::changed);
        // The run is finished when this call returns, question included, so the checks below need
        // no waiting.
        QTest::mouseClick(panel.revmap, Qt::LeftButton);

        QVERIFY(f.p.allAnswersUsed());
        QCOMPARE(f.p.transcript, (std::vector<std::string>{"reversequest|192.168.1.10|www.other.tld.|www.zone.tld."}));
        QVERIFY(!panelIdleDuringQuestion);
        QCOMPARE(busy.count(), 2);
        // The first index selects the emission, the second its argument: true at the start, false
        // at the end.
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QCOMPARE(busyWhenTold, (std::vector<bool>{true, false}));
        QCOMPARE(changed.count(), 1);

        // The progress window came up with the first stage and went away at the end.
        const auto& ev = f.p.events;
        // rfind with position 0 is a test for the prefix. The search stops at the first progress
        // event, so the title and count compared below belong to the opening stage.
        auto first =
            std::find_if(ev.begin(), ev.end(), [](const std::string& e) { return e.rfind("mapprocess|", 0) == 0; });
        // Must come before the dereference, since without a match the iterator is the end of the
        // list.
        QVERIFY(first != ev.end());
        QCOMPARE(*first, std::string("mapprocess|Dialog|Preparing Reverse Mapping Defaults|Reverse Mapping|5"));
        QVERIFY(has(ev, "mapprocess-hide"));

        // The kept name has the PTR record; the other is excluded.
        const auto rev = linesOf(f.dir.read("DNS/1.168.192.IN-ADDR.ARPA.reverse.DNS"));
        QVERIFY(has(rev, "10     IN     PTR     www.other.tld."));
        QVERIFY(!has(rev, "10     IN     PTR     www.zone.tld."));
        QVERIFY(has(rev, "1     IN     PTR     ns1.zone.tld."));
        // The name that was not chosen is remembered in the workspace's ignore list as well as
        // left out of the file.
        QCOMPARE(f.ws.maindata.reverseignore, (std::vector<std::string>{"www.zone.tld."}));
        QVERIFY(f.bootHas("primary     1.168.192.IN-ADDR.ARPA     1.168.192.IN-ADDR.ARPA.reverse.DNS"));

        // The window is usable again and still lists the secondary zone.
        QVERIFY(!f.ws.busy);
        QVERIFY(panel.revmap->isEnabled());
        QVERIFY(panel.box->isEnabled());
        // Only sec.tld was declared as secondary. The primary other.tld must not show up in this
        // tree.
        QCOMPARE(panel.TreeView2->topLevelItemCount(), 1);
        QCOMPARE(panel.TreeView2->topLevelItem(0)->text(0), QString("sec.tld"));
    }

    // The question as the program's dialog port asks it.
    void questionIsLeftOnlyThroughOk() {
        ui::QtPrompter port;
        // Three states: -1 means the callback never got this far, 0 that the dialog had closed, 1
        // that it was still open.
        int escapedStillOpen = -1;
        // Set up beforehand because askReverseHostname blocks until the dialog is answered, so the
        // checks have to run while it is open.
        testing::whenModal([&](QWidget* w) {
            auto* q = qobject_cast<ui::Treversequest*>(w);
            QVERIFY(q);
            QCOMPARE(q->windowTitle(), QString("Hostname for Reverse Mapping"));
            // Without the hint, the title bar does not ask for a close button.
            QVERIFY(!(q->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(q->ipname->text(), QString("192.168.1.10"));
            QCOMPARE(q->Label1->text(),
                     QString("has been assigned to more than one host address. While you can have multiple "
                             "hostnames point to the same IP#, you can only have one host name for an IP#'s "
                             "reverse mapping."));
            QCOMPARE(q->Label2->text(),
                     QString("The host names listed below are the one you are assigning this IP# to and the one "
                             "that is this IP# currently maps to.  Please select the one you wish to use:"));
            QCOMPARE(q->revcheck->count(), 2);
            QVERIFY(q->revcheck->selectedItems().isEmpty());
            QVERIFY(q->BitBtn1->isDefault());
            // Escape and close() would normally dismiss a dialog. Both have to be ignored here, as
            // only OK may end the question.
            QTest::keyClick(q, Qt::Key_Escape);
            q->close();
            // Nor does a double-click on a name answer it.
            QWidget* names = q->revcheck->viewport();
            const QPoint first = q->revcheck->visualItemRect(q->revcheck->item(0)).center();
            // This leaves row 0 selected, so the final answer of 1 can only come from the later
            // row change and OK.
            QTest::mouseClick(names, Qt::LeftButton, {}, first);
            QTest::mouseDClick(names, Qt::LeftButton, {}, first);
            // Only recorded here, and compared once the blocking call has returned.
            escapedStillOpen = q->isVisible() ? 1 : 0;
            q->revcheck->setCurrentRow(1);
            QTest::mouseClick(q->BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(port.askReverseHostname("192.168.1.10", {"www.other.tld.", "www.zone.tld."}), std::optional<int>(1));
        QCOMPARE(escapedStillOpen, 1);

        // OK with nothing selected: no answer.
        testing::whenModal(
            [](QWidget* w) { QTest::mouseClick(static_cast<ui::Treversequest*>(w)->BitBtn1, Qt::LeftButton); });
        // No selection yields an empty optional, which callers must keep apart from index 0, the
        // first name.
        QCOMPARE(port.askReverseHostname("10.0.0.1", {"a.", "b."}), std::optional<int>());
    }
};

// Creates the QApplication that both the panel and the dialog need, then runs the two slots.
QTEST_MAIN(ReverseRunTest)
#include "revquest_qttest.moc"
