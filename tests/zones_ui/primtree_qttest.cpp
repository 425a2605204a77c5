// The primary zone tree on screen: the pop-up menu's states by node, one host
// added, edited and deleted through the tree and the host editor window, and
// the read-only "Other Records" of a zone whose file holds such lines.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <filesystem>
#include <memory>

#include "core/tld.h"
#include "server/notifications.h"
#include "tests/support/server_fixture.h"
#include "zones/ui/primaliasadd.h"
#include "zones/ui/primhost.h"
#include "zones/ui/primmailsv.h"
#include "zones/ui/primnamsv.h"
#include "zones/ui/primresppers.h"
#include "zones/ui/primsoa.h"
#include "zones/ui/primtree.h"

using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::ui::PrimaryZonesPanel;

namespace {

// Both zones of the test get this text, so a.tld also holds the records of zone.tld. It has one
// SOA with serial 1, one name server and one host; the counts in init() and the "1" in
// editorCancel() come from here. The blank before the line end of the host record is part of the
// format the later file checks look for.
const std::string kZoneFile =
    crlf({";[SOA]", "zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "3600", "600", "86400", "3600 )",
          "zone.tld.     IN     NS     ns1.zone.tld.", "ns1.zone.tld.     IN     A     10.0.0.1 "});

// Category rows are addressed by position under the zone: 0 is "Update Timing", 1 "Name Servers",
// 2 the mail servers and 3 the hosts.
constexpr int kHosts = 3;  // "Host Addresses" among the categories

}  // namespace

// Runs each test on its own server fixture and its own panel, both made in init() and dropped in
// cleanup(). Nodes are addressed by a NodeRef of zone row, category row and record row; zone row 1
// is zone.tld, which init() has already opened, and row 0 is a.tld, still closed. The tests act on
// the widgets with mouse and keys, then compare three things: the tree, the editor window and the
// zone file on disk.
class PrimaryTreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ZoneServer> f;
    // Built on f->ws, so it is declared after f and is destroyed before it.
    std::unique_ptr<PrimaryZonesPanel> panel;

    // Looks the index up anew at each call: a QModelIndex is not meant to be kept across changes
    // of the model, and these tests add, remove and rebuild rows.
    QModelIndex at(NodeRef ref) { return panel->model()->indexOf(ref); }
    // Gives a point in viewport coordinates, which is what the mouse calls need. The scrolling has
    // to come first, because it changes where the row lies and a row outside the viewport cannot
    // be clicked.
    QPoint pointOf(NodeRef ref) {
        panel->TreeView1->scrollTo(at(ref));
        return panel->TreeView1->visualRect(at(ref)).center();
    }
    // A right click as the platform delivers it: the press, then the request
    // for the pop-up menu.
    void rightPress(NodeRef ref) {
        // An item view gets its mouse events on the viewport, not on the view itself.
        QWidget* viewport = panel->TreeView1->viewport();
        const QPoint pos = pointOf(ref);
        // Makes sure the click will land on the wanted node. A QVERIFY that fails in a helper
        // returns from the helper alone; the failure is recorded and the calling test goes on.
        QVERIFY(panel->TreeView1->indexAt(pos) == at(ref));
        QTest::mousePress(viewport, Qt::RightButton, {}, pos);
        // QTest::mousePress sends just the press, so the request for the menu is made by hand.
        // sendEvent delivers it before returning, so the menu can be checked right after.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &menu);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, pos);
        QVERIFY(panel->PopupMenu1->isVisible());
        // Hiding the menu leaves its actions as the request set them. The tests therefore read
        // isEnabled() and call trigger() after this helper has returned.
        panel->PopupMenu1->hide();
    }
    // Reads the file from disk at each call, so a check made with it shows what was saved and not
    // what the tree holds in memory.
    std::string fileText() const { return f->dir.read("c/dns/zone.tld.DNS"); }
    int hostNodes() { return panel->model()->rowCount(at(NodeRef{1, kHosts})); }

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees the
    // changes of another.
    void init() {
        f = std::make_unique<testing::ZoneServer>();
        f->ws.main.defaultserial = "100";
        f->dir.write("c/dns/zone.tld.DNS", kZoneFile);
        f->dir.write("c/dns/a.tld.DNS", kZoneFile);
        f->primaries({"zone.tld", "a.tld"});

        panel = std::make_unique<PrimaryZonesPanel>(f->ws);
        // Checks the model's answers after every change the tree makes.
        new QAbstractItemModelTester(panel->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     panel.get());
        // Sent after the model tester is attached, so that the filling of the tree is checked as
        // well.
        f->ws.notifications<ServerNotifications>().primaryZonesChanged.notify();
        panel->resize(360, 480);
        panel->show();
        // The rows need a laid-out window on screen, since the clicks are aimed at their
        // rectangles.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QCOMPARE(panel->model()->rowCount(), 2);
        QCOMPARE(panel->numprim->intValue(), 2);
        // Sorted: a.tld, zone.tld. Opening zone.tld loads it.
        panel->TreeView1->expand(at(NodeRef{1}));
        // The workspace names the zone that was opened last, which shows that expanding the node
        // loaded zone.tld.
        QCOMPARE(f->ws.createprimary.dnsname, std::string("zone.tld"));
        QVERIFY(panel->TreeView1->isExpanded(at(NodeRef{1})));
        // The six rows under "Update Timing", not the categories; "Serial" is row 1 among them.
        QCOMPARE(panel->model()->rowCount(at(NodeRef{1, 0})), 6);
        QCOMPARE(hostNodes(), 1);
    }

    // The unused-answer check reads the fixture, so it precedes the resets. An answer still queued
    // means that a question the test expected was not asked. The panel goes before the server it
    // was built on.
    void cleanup() {
        QVERIFY(f->p.allAnswersUsed());
        panel.reset();
        f.reset();
    }

    // A row of -1 means that the level is absent: -1, -1 is the zone itself, 0, -1 the category
    // "Update Timing" and 0, 1 its entry "Serial". The table shows the rule: a list category
    // offers New, a host record Delete and Edit, a timing entry just Edit, the zone just Delete.
    void menuStates_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("newOn");
        QTest::addColumn<bool>("deleteOn");
        QTest::addColumn<bool>("editOn");
        QTest::newRow("zone") << -1 << -1 << false << true << false;
        QTest::newRow("Update Timing") << 0 << -1 << false << false << false;
        QTest::newRow("Serial") << 0 << 1 << false << false << true;
        QTest::newRow("Name Servers") << 1 << -1 << true << false << false;
        QTest::newRow("host record") << kHosts << 0 << false << true << true;
    }

    void menuStates() {
        QFETCH(int, category);
        QFETCH(int, record);
        QFETCH(bool, newOn);
        QFETCH(bool, deleteOn);
        QFETCH(bool, editOn);
        // Both categories that have records in the table are opened, so that those rows are laid
        // out and can be hit.
        panel->TreeView1->expand(at(NodeRef{1, 0}));
        panel->TreeView1->expand(at(NodeRef{1, kHosts}));
        // From all on, so that every item must be set.
        for (QAction* a : {panel->Modify1, panel->Delete1, panel->Edit2}) a->setEnabled(true);
        rightPress(NodeRef{1, category, record});
        QCOMPARE(panel->Modify1->isEnabled(), newOn);
        QCOMPARE(panel->Delete1->isEnabled(), deleteOn);
        QCOMPARE(panel->Edit2->isEnabled(), editOn);
    }

    // Follows one host through its life. The host rows go from 1 to 2 and back to 1, and the file
    // is read after each step; the new host is row 1, behind ns1 at row 0.
    void hostAddEditDelete() {
        auto* host = panel->primhostadd;

        // New on "Host Addresses": the empty host editor.
        rightPress(NodeRef{1, kHosts});
        // trigger() does nothing on a disabled action, so this check tells a wrong menu state from
        // an editor that failed to open.
        QVERIFY(panel->Modify1->isEnabled());
        panel->Modify1->trigger();
        QVERIFY(host->isVisible());
        QCOMPARE(host->windowTitle(), QString("Hosts"));
        QCOMPARE(host->first->text(), QString());
        // The button is off for a new host and on once the editor holds an existing record, as
        // checked again after the double-click.
        QVERIFY(!host->delprimns->isEnabled());
        QTest::keyClicks(host->first, "host9");
        QTest::keyClicks(host->second, "10.0.0.9");
        // Answers are queued before the click that leads to the question, because the click does
        // not return until the question has been answered.
        f->p.questionAnswer("OK");  // "host9" will reference host9.zone.tld.
        QTest::mouseClick(host->saveButton, Qt::LeftButton);
        QVERIFY(!host->isVisible());
        QCOMPARE(hostNodes(), 2);
        // The short name was completed with the zone: "host9" became "host9.zone.tld.", with the
        // final dot that marks an absolute name in a zone file.
        QCOMPARE(at(NodeRef{1, kHosts, 1}).data().toString(), QString("host9.zone.tld."));
        QVERIFY(fileText().find("host9.zone.tld.     IN     A     10.0.0.9 \r\n") != std::string::npos);

        // Double-click on its node: the editor on that record.
        panel->TreeView1->expand(at(NodeRef{1, kHosts}));
        QTest::mouseDClick(panel->TreeView1->viewport(), Qt::LeftButton, {}, pointOf(NodeRef{1, kHosts, 1}));
        QVERIFY(host->isVisible());
        QCOMPARE(host->first->text(), QString("host9.zone.tld."));
        QCOMPARE(host->second->text(), QString("10.0.0.9"));
        QVERIFY(host->delprimns->isEnabled());
        host->second->setText("10.0.0.10");
        QTest::mouseClick(host->saveButton, Qt::LeftButton);
        QVERIFY(!host->isVisible());
        // Just the address was changed, so the node keeps its name and its place; the new address
        // is looked for in the file.
        QCOMPARE(at(NodeRef{1, kHosts, 1}).data().toString(), QString("host9.zone.tld."));
        QVERIFY(fileText().find("host9.zone.tld.     IN     A     10.0.0.10 \r\n") != std::string::npos);

        // Delete from the menu, after the question.
        rightPress(NodeRef{1, kHosts, 1});
        QVERIFY(panel->Delete1->isEnabled());
        f->p.button(Button::OK);
        panel->Delete1->trigger();
        // A transcript entry is the kind of box, its title, its text and its buttons, parted by
        // "|".
        QCOMPARE(f->p.transcript.back(),
                 std::string("box|Question!|Are you sure you want to delete this Host Address?|OK,Cancel"));
        QCOMPARE(hostNodes(), 1);
        // Searches for the bare name, so that a leftover in any record of the file would be found.
        QVERIFY(fileText().find("host9") == std::string::npos);
        QVERIFY(!host->isVisible());
    }

    // Cancel and the close box end the editing without a change.
    void editorCancel() {
        // Compared at the very end, so one check covers both ways of leaving an editor.
        const std::string before = fileText();
        panel->TreeView1->expand(at(NodeRef{1, 0}));
        QTest::mouseDClick(panel->TreeView1->viewport(), Qt::LeftButton, {}, pointOf(NodeRef{1, 0, 1}));
        auto* soa = panel->sourceofauthority;
        QVERIFY(soa->isVisible());
        QCOMPARE(soa->textdisp->text(), QString("Serial"));
        // This window shows the one field that belongs to the node: the serial here, while the
        // user field stays hidden.
        QVERIFY(soa->serial->isVisible());
        QVERIFY(!soa->user->isVisible());
        QCOMPARE(soa->serial->text(), QString("1"));
        QTest::mouseClick(soa->cancelbtn, Qt::LeftButton);
        QVERIFY(!soa->isVisible());
        // The window and the workspace each hold a visible state, and both must be off after
        // Cancel.
        QVERIFY(!f->ws.sourceofauthority.visible);
        QCOMPARE(soa->serial->text(), QString());
        // isHidden() is asked because isVisible() is false for every child of a closed window.
        // This shows that the field itself was hidden again, ready for the next opening.
        QVERIFY(soa->serial->isHidden());

        rightPress(NodeRef{1, kHosts, 0});
        panel->Edit2->trigger();
        QVERIFY(panel->primhostadd->isVisible());
        // The second way out: close() acts like the close box and does not go through the Cancel
        // button.
        panel->primhostadd->close();
        QVERIFY(!panel->editors().primhostadd.visible);
        QCOMPARE(fileText(), before);
    }

    // Every opening of an editor starts on its first field, text selected,
    // whichever field had the focus when it last closed.
    void editorFocusStartsOnFirstField() {
        auto* host = panel->primhostadd;
        panel->TreeView1->expand(at(NodeRef{1, kHosts}));
        QTest::mouseDClick(panel->TreeView1->viewport(), Qt::LeftButton, {}, pointOf(NodeRef{1, kHosts, 0}));
        QVERIFY(host->isVisible());
        // On a window, focusWidget() gives the child that has or would get the focus, so the check
        // does not depend on the window being active.
        QCOMPARE(host->focusWidget(), host->first);
        QCOMPARE(host->first->selectedText(), QString("ns1.zone.tld."));
        // Leaves the focus on another field before closing; an opening that did not set it again
        // would start there.
        host->second->setFocus();
        QTest::mouseClick(host->cancelbtn, Qt::LeftButton);
        QVERIFY(!host->isVisible());

        rightPress(NodeRef{1, kHosts});
        panel->Modify1->trigger();
        QVERIFY(host->isVisible());
        QCOMPARE(host->focusWidget(), host->first);
        // Types into whatever has the focus. The text arriving in the first field, with the second
        // still empty, confirms where the typing goes.
        QTest::keyClicks(host->focusWidget(), "typed");
        QCOMPARE(host->first->text(), QString("typed"));
        QCOMPARE(host->second->text(), QString());
        host->close();

        // Mail servers: a second New after the focus was left on the priority.
        auto* mx = panel->primmailadd;
        // Round 0 leaves the focus on the priority field, and round 1 shows that a new opening
        // does not start there.
        for (int round = 0; round < 2; ++round) {
            rightPress(NodeRef{1, 2});
            panel->Modify1->trigger();
            QVERIFY(mx->isVisible());
            QCOMPARE(mx->focusWidget(), mx->second);
            mx->value->setFocus();
            mx->close();
        }
        // None of these openings and closings asked a question, even with "typed" left unsaved in
        // the host editor.
        QVERIFY(f->p.transcript.empty());
    }

    // A zone whose file holds lines the editors do not manage shows them under
    // a seventh node; its entries open nothing and offer no command.
    void otherRecords() {
        // Adds three entries to the common text: the $TTL line becomes row 0, the AAAA record row
        // 1 and the TXT record row 2. The TXT record spans two lines but counts as one entry.
        const std::string aFile =
            crlf({"$TTL 3600"}) + kZoneFile +
            crlf({"ns1.zone.tld.\tIN\tAAAA\t2001:db8::1", "txt IN TXT ( \"<b>one</b>\"", " \"two\" )"});
        f->dir.write("c/dns/a.tld.DNS", aFile);
        panel->TreeView1->expand(at(NodeRef{0}));
        QCOMPARE(f->ws.createprimary.dnsname, std::string("a.tld"));
        QCOMPARE(panel->model()->rowCount(at(NodeRef{0})), 7);
        // zone.tld has no such lines and keeps its six categories, so the seventh node belongs to
        // the zone and not to the tree as a whole.
        QCOMPARE(panel->model()->rowCount(at(NodeRef{1})), 6);
        const QModelIndex other = at(NodeRef{0, kOtherRecordsRow});
        QCOMPARE(other.data().toString(), QString("Other Records"));
        panel->TreeView1->expand(other);
        QCOMPARE(panel->model()->rowCount(other), 3);
        const NodeRef aaaa{0, kOtherRecordsRow, 1};
        // The tabs of the file are shown as single blanks.
        QCOMPARE(at(aaaa).data().toString(), QString("ns1.zone.tld. IN AAAA 2001:db8::1"));
        QCOMPARE(at({0, kOtherRecordsRow, 2}).data().toString(), QString("txt IN TXT ( \"<b>one</b>\" (...)"));
        // The tool tip holds the whole entry, shown as written: tags too.
        const QString tip = at({0, kOtherRecordsRow, 2}).data(Qt::ToolTipRole).toString();
        // The tip is rich text. Turned back into plain text it must still show "<b>"; tags that
        // had not been escaped would have been taken as markup and vanished here.
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(),
                 QString("txt IN TXT ( \"<b>one</b>\"\n \"two\" )"));
        QVERIFY(!panel->TreeView1->visualRect(at(aaaa)).isEmpty());

        // Switched on first, so that finding them off afterwards is the work of the menu request.
        for (QAction* a : {panel->Modify1, panel->Delete1, panel->Edit2}) a->setEnabled(true);
        rightPress(aaaa);
        QVERIFY(!panel->Modify1->isEnabled());
        QVERIFY(!panel->Delete1->isEnabled());
        QVERIFY(!panel->Edit2->isEnabled());
        QTest::mouseDClick(panel->TreeView1->viewport(), Qt::LeftButton, {}, pointOf(aaaa));
        for (QWidget* w :
             std::initializer_list<QWidget*>{panel->primhostadd, panel->primnameadd, panel->primmailadd,
                                             panel->primaliasaddform, panel->sourceofauthority, panel->primperson})
            QVERIFY(!w->isVisible());
        QVERIFY(f->p.transcript.empty());
        // Opening and viewing the zone must not rewrite its file.
        QCOMPARE(f->dir.read("c/dns/a.tld.DNS"), aFile);

        // Opened again: built anew, the view following.
        panel->TreeView1->collapse(at(NodeRef{0}));
        panel->TreeView1->expand(at(NodeRef{0}));
        // Three rows again and not six: the old entries were replaced, not added to.
        QCOMPARE(panel->model()->rowCount(at(NodeRef{0, kOtherRecordsRow})), 3);
    }

    // Find opens the zone and shows it; the button says "Again".
    void find() {
        // init() left the zone open. Closing it first means that the open node found below is the
        // work of Find.
        panel->TreeView1->collapse(at(NodeRef{1}));
        QTest::keyClicks(panel->gotofield, "zone");
        QTest::mouseClick(panel->gotoprim, Qt::LeftButton);
        QCOMPARE(panel->gotoprim->text(), QString("Again"));
        QVERIFY(panel->TreeView1->isExpanded(at(NodeRef{1})));
        QVERIFY(!panel->TreeView1->isExpanded(at(NodeRef{0})));
        QCOMPARE(panel->TreeView1->currentIndex(), at(NodeRef{1}));
        QCOMPARE(hostNodes(), 1);
        // Changing the search text starts a new search, so the button goes back from "Again" to
        // "Find".
        QTest::keyClicks(panel->gotofield, "x");
        QCOMPARE(panel->gotoprim->text(), QString("Find"));
    }
};

// Supplies main() with a QApplication. The .moc file is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(PrimaryTreeTest)
#include "primtree_qttest.moc"
