// The secondary zone tree and its dialogs, driven through their controls.
#include <QAction>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "reverse/ui/creasec.h"
#include "reverse/ui/newsecfile.h"
#include "reverse/ui/secondarypanel.h"
#include "server/notifications.h"
#include "tests/reverse_ui/server_fixture.h"

using namespace vardolin;
using vardolin::revui::SecondaryZonesPanel;

namespace {

// Reads the zone nodes only, from top to bottom. Their record children are left out, so the result
// shows the order of the zones in the tree.
QStringList topTexts(QTreeWidget* t) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(0);
    return out;
}

QStringList listTexts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

}  // namespace

// Most tests start with open(), act on the tree through viewport coordinates or on the dialogs
// through their buttons, and then compare the tree, the boot file and the prompter's transcript.
// The workspace's maindata carries the current zone and the last mouse position between a press
// and the command that follows it.
class SecondaryPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ServerFixture> f;
    // Placed after f so that it is destroyed first: the panel uses the workspace and its
    // notifications.
    std::unique_ptr<SecondaryZonesPanel> panel;

    // A server with three secondary zones, the panel shown.
    void open(const std::vector<std::string>& zones = {"secondary gamma.tld 10.0.0.3 gamma.tld.dns",
                                                       "secondary alpha.tld 10.0.0.1 alpha.tld.dns",
                                                       "secondary beta.tld 10.0.0.2 10.0.0.4 beta.tld.dns"}) {
        f = std::make_unique<testing::ServerFixture>();
        panel = std::make_unique<SecondaryZonesPanel>(f->ws);
        QVERIFY(f->load(zones));
        // A server load rebuilds the tree: the panel follows the secondary zones.
        auto& changed = f->ws.notifications<ServerNotifications>().secondaryZonesChanged;
        // Shows that the panel subscribed in its constructor. notify() then fills the tree in the
        // way a server load does, with no direct call to refresh().
        QVERIFY(!changed.empty());
        changed.notify();
        panel->resize(360, 420);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Returns null for an unknown zone. A rebuild of the tree replaces its items, so look the zone
    // up again afterwards instead of keeping the pointer.
    QTreeWidgetItem* zoneItem(const QString& zone) {
        for (int i = 0; i < panel->TreeView2->topLevelItemCount(); ++i)
            if (panel->TreeView2->topLevelItem(i)->text(0) == zone) return panel->TreeView2->topLevelItem(i);
        return nullptr;
    }
    // Centre of an item in the viewport (the item made visible first).
    QPoint at(QTreeWidgetItem* item) {
        // A child of a closed node has no rectangle, so the parent is opened first. That shifts
        // the rows below it: points taken earlier stay valid only for rows above the opened node,
        // as with beta.tld when gamma.tld is opened after it.
        if (item->parent()) item->parent()->setExpanded(true);
        return panel->TreeView2->visualItemRect(item).center();
    }
    // Sends only the press, so tests can show that the press alone already updates the menu and
    // the current zone.
    void press(Qt::MouseButton b, QPoint p) { QTest::mousePress(panel->TreeView2->viewport(), b, {}, p); }
    void release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(panel->TreeView2->viewport(), b, {}, p); }
    // A double-click as the window system delivers it: press, release, double-click, release.
    void doubleClick(QPoint p) {
        press(Qt::LeftButton, p);
        release(Qt::LeftButton, p);
        QTest::mouseDClick(panel->TreeView2->viewport(), Qt::LeftButton, {}, p);
    }
    // The order is New, Delete, Edit, and the expected arrays in the tests rely on it.
    std::array<bool, 3> menuState() {
        return {panel->New1->isEnabled(), panel->Delete2->isEnabled(), panel->Edit3->isEnabled()};
    }

private slots:
    // The panel must go first, while the workspace it was built on still exists.
    void cleanup() {
        panel.reset();
        f.reset();
    }

    void treeListsZonesWithCounterAndIcons() {
        open();
        // open() declares the zones as gamma, alpha, beta, so this order shows that the tree sorts
        // them.
        QCOMPARE(topTexts(panel->TreeView2), (QStringList{"alpha.tld", "beta.tld", "gamma.tld"}));
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* z = panel->TreeView2->topLevelItem(i);
            QCOMPARE(z->childCount(), 1);
            QCOMPARE(z->child(0)->text(0), QString("Secondary Record"));
            QVERIFY(!z->icon(0).isNull());
            QVERIFY(!z->child(0)->icon(0).isNull());
            // Different cache keys mean that zones and records do not share one icon.
            QVERIFY(z->icon(0).cacheKey() != z->child(0)->icon(0).cacheKey());
            // Nodes are numbered from top to bottom with the children counted in. With one record
            // per zone, zone i gets 2i and its record 2i+1, so gamma.tld, the third, has 4 and 5.
            QCOMPARE(panel->nodeIndex(z), 2 * i);
            QCOMPARE(panel->nodeIndex(z->child(0)), 2 * i + 1);
            // itemAtIndex has to undo nodeIndex, or a stored index would lead to the wrong node.
            QCOMPARE(panel->itemAtIndex(2 * i + 1), z->child(0));
        }
        QCOMPARE(panel->numsec->intValue(), 3);
        QVERIFY(panel->createsecwiz->isEnabled());
        QVERIFY(panel->revmap->isEnabled());

        // A refresh with the catalogue unchanged keeps what the user opened.
        zoneItem("beta.tld")->setExpanded(true);
        panel->refresh();
        QVERIFY(zoneItem("beta.tld")->isExpanded());
        // "Sort" rebuilds: everything closed again.
        QTest::mouseClick(panel->sectreesort, Qt::LeftButton);
        // Looked up afresh, because the items from before the sort are no longer in the tree.
        QVERIFY(!zoneItem("beta.tld")->isExpanded());
    }

    void popupMenuFollowsTheNodeUnderTheRightClick() {
        open();
        const QPoint zone = at(zoneItem("beta.tld"));
        const QPoint record = at(zoneItem("gamma.tld")->child(0));
        // A spot near the lower edge of the viewport. The check below it makes sure that no row
        // reaches that far, which holds for the panel size set in open().
        const QPoint empty(10, panel->TreeView2->viewport()->height() - 5);
        QVERIFY(panel->TreeView2->itemAt(empty) == nullptr);

        // The order of the three presses matters. The zone press switches all three actions on, so
        // the empty area afterwards visibly switches New and Delete off again.
        press(Qt::RightButton, record);
        QCOMPARE(menuState(), (std::array<bool, 3>{false, false, true}));
        press(Qt::RightButton, zone);
        QCOMPARE(menuState(), (std::array<bool, 3>{true, true, true}));
        // The right-clicked zone is the current one.
        QCOMPARE(QString::fromStdString(f->ws.maindata.secdnsname), QString("beta.tld"));
        QVERIFY(panel->deletesecondarybtn->isEnabled());
        press(Qt::RightButton, empty);
        QCOMPARE(menuState(), (std::array<bool, 3>{false, false, true}));
        // Other buttons leave the menu as it is, but remember the position.
        press(Qt::LeftButton, zone);
        QCOMPARE(menuState(), (std::array<bool, 3>{false, false, true}));
        QCOMPARE(f->ws.maindata.xcoordsec, zone.x());
        QCOMPARE(f->ws.maindata.ycoordsec, zone.y());
        QVERIFY(f->p.transcript.empty());
    }

    void editAtTheLastPositionModifiesTheZone() {
        open();
        QTreeWidgetItem* beta = zoneItem("beta.tld");
        const QPoint rec = at(beta->child(0));
        // The press on the zone makes beta.tld current. The one on its record then sets the
        // position that Edit works from.
        press(Qt::RightButton, at(beta));
        release(Qt::RightButton, at(beta));
        press(Qt::RightButton, rec);
        release(Qt::RightButton, rec);
        // trigger() runs the action directly, without the popup menu being open, but does nothing
        // while the action is disabled.
        panel->Edit3->trigger();

        revui::Tcreasecform& form = panel->creasecform();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QString("Modify Secondary"));
        QCOMPARE(form.name->text(), QString("beta.tld"));
        // beta.tld is the one zone with two masters, so this also checks that both are taken from
        // its declaration.
        QCOMPARE(listTexts(form.secondaryips), (QStringList{"10.0.0.2", "10.0.0.4"}));

        // A bad address is refused and kept in the field.
        QTest::keyClicks(form.ipaddress, "10.0.0");
        QTest::mouseClick(form.addsec, Qt::LeftButton);
        QCOMPARE(f->p.transcript,
                 (std::vector<std::string>{"message|Error.|Your IP address is entered incorrectly. Re-Enter."}));
        form.ipaddress->setText("10.0.0.9");
        QTest::mouseClick(form.addsec, Qt::LeftButton);
        // An accepted address empties the field, while the refused one above did not add to the
        // list.
        QCOMPARE(form.ipaddress->text(), QString());
        form.secondaryips->setCurrentRow(0);
        QTest::mouseClick(form.deletesec, Qt::LeftButton);
        QCOMPARE(listTexts(form.secondaryips), (QStringList{"10.0.0.4", "10.0.0.9"}));

        form.name->setText("beta2.tld");
        QSignalSpy changed(panel.get(), &SecondaryZonesPanel::changed);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(changed.count(), 1);
        // The file name follows the new zone name and ends in .DNS, although the zone was loaded
        // with beta.tld.dns.
        QVERIFY(f->bootHas("secondary     beta2.tld     10.0.0.4 10.0.0.9      beta2.tld.DNS"));
        // The node is renamed in place, the tree not rebuilt.
        QCOMPARE(topTexts(panel->TreeView2), (QStringList{"alpha.tld", "beta2.tld", "gamma.tld"}));
        // at() opened this node earlier. A rebuilt tree would have it closed, so the open state is
        // the proof of an in-place rename.
        QVERIFY(panel->TreeView2->topLevelItem(1)->isExpanded());
        // Hiding cleared the fields.
        QCOMPARE(form.name->text(), QString());
    }

    void doubleClickOnARecordOpensModifyAndSaveNeedsAMaster() {
        open();
        QTreeWidgetItem* alpha = zoneItem("alpha.tld");
        const QPoint rec = at(alpha->child(0));
        doubleClick(rec);
        revui::Tcreasecform& form = panel->creasecform();
        QVERIFY(form.isVisible());
        QCOMPARE(listTexts(form.secondaryips), (QStringList{"10.0.0.1"}));

        form.secondaryips->setCurrentRow(0);
        // Removes the only master, which the dialog allows. The rule that at least one must remain
        // is applied on saving.
        QTest::mouseClick(form.deletesec, Qt::LeftButton);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->p.transcript,
                 (std::vector<std::string>{"message|Attention!|You must have at least one corresponding IP."}));
        QVERIFY(form.isVisible());
        // Taken after the refused save, so the comparison below concerns leaving through Button1.
        const std::string before = f->boot();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(f->boot(), before);

        // A double-click on the zone node itself opens nothing.
        doubleClick(at(zoneItem("gamma.tld")));
        QVERIFY(!form.isVisible());
        // The double-click still selects: gamma.tld becomes the current zone even though no form
        // opens.
        QCOMPARE(QString::fromStdString(f->ws.maindata.secdnsname), QString("gamma.tld"));
    }

    void newSecondaryTakesTwoPages() {
        open();
        // Has to be set before the dialog opens, since the address field is filled from it when
        // shown.
        f->ws.main.defaultsecondary = "10.0.0.1";
        QSignalSpy changed(panel.get(), &SecondaryZonesPanel::changed);
        QTest::mouseClick(panel->createsecwiz, Qt::LeftButton);
        revui::Tcreatenewsec& dlg = panel->createnewsec();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.windowTitle(), QString("Create a new Secondary Zone"));
        QCOMPARE(dlg.Notebook1->currentIndex(), 0);
        QCOMPARE(dlg.Label1->text(), QString("Please Enter a New Domain Name: (Zone)"));
        QCOMPARE(dlg.ipone->text(), QString("10.0.0.1"));

        // A name already served is refused on page One.
        QTest::keyClicks(dlg.newname, "Zone.TLD");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QCOMPARE(f->p.transcript, (std::vector<std::string>{"message|Attention!|A Zone by that name already exists."}));
        QCOMPARE(dlg.Notebook1->currentIndex(), 0);

        // setText replaces the refused name, where keyClicks would have appended to it.
        dlg.newname->setText("Delta.TLD");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QCOMPARE(dlg.Notebook1->currentIndex(), 1);
        QCOMPARE(dlg.newname->text(), QString("delta.tld"));
        QVERIFY(dlg.OKBtn->isDefault());
        // "Cancel" on page Two goes back to page One.
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
        QCOMPARE(dlg.Notebook1->currentIndex(), 0);
        // The name survived the step back, so page One accepts it again without new input.
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);

        dlg.ipone->setText("10.0.1");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        QCOMPARE(f->p.transcript.back(),
                 std::string("message|Error.|You have entered an invalid IP address. Re-Enter."));
        QVERIFY(dlg.isVisible());
        // Neither the refused name nor the refused address may announce a change.
        QCOMPARE(changed.count(), 0);

        dlg.ipone->setText("10.0.0.1");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(changed.count(), 1);
        QVERIFY(f->bootHas("secondary     delta.tld     10.0.0.1     delta.tld.DNS"));
        // The new zone is put in its sorted place, between beta.tld and gamma.tld, not at the end.
        QCOMPARE(topTexts(panel->TreeView2), (QStringList{"alpha.tld", "beta.tld", "delta.tld", "gamma.tld"}));
        QCOMPARE(panel->numsec->intValue(), 4);

        // Shown again: the name cleared, page One.
        QTest::mouseClick(panel->createsecwiz, Qt::LeftButton);
        QCOMPARE(dlg.newname->text(), QString());
        QCOMPARE(dlg.Notebook1->currentIndex(), 0);
        QTest::mouseClick(dlg.Button3, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }

    void findStepsThroughMatchesThenStartsOver() {
        // Declared out of order on purpose: the matches must come in tree order, not in boot file
        // order. xyz.tld contains no "a" and must be skipped, while in banana.tld and gamma.tld
        // the letter is found inside the name.
        open({"secondary gamma.tld 10.0.0.3 gamma.tld.dns", "secondary alpha.tld 10.0.0.1 alpha.tld.dns",
              "secondary banana.tld 10.0.0.2 banana.tld.dns", "secondary xyz.tld 10.0.0.5 xyz.tld.dns"});
        QTest::keyClicks(panel->gotosecfield, "a");
        const QStringList expect = {"alpha.tld", "banana.tld", "gamma.tld"};
        for (const QString& zone : expect) {
            QTest::mouseClick(panel->gotosec, Qt::LeftButton);
            QCOMPARE(panel->gotosec->text(), QString("Again"));
            for (int i = 0; i < panel->TreeView2->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = panel->TreeView2->topLevelItem(i);
                // Only the current match is open, so each step also has to close the previous one.
                QCOMPARE(it->isExpanded(), it->text(0) == zone);
            }
        }
        // The fourth press runs past the last of three matches, reports that, and turns the
        // caption back to "Find".
        QTest::mouseClick(panel->gotosec, Qt::LeftButton);
        QCOMPARE(f->p.transcript, (std::vector<std::string>{"message|Attention!|No further entries could be found."}));
        QCOMPARE(panel->gotosec->text(), QString("Find"));

        // Editing the text starts the search over.
        QTest::mouseClick(panel->gotosec, Qt::LeftButton);
        QCOMPARE(panel->gotosec->text(), QString("Again"));
        // The text becomes "al". The caption must change on the edit itself, before any further
        // click.
        QTest::keyClicks(panel->gotosecfield, "l");
        QCOMPARE(panel->gotosec->text(), QString("Find"));
    }

    void deleteFromThePopupMenuAsksFirst() {
        open();
        const QPoint gamma = at(zoneItem("gamma.tld"));
        press(Qt::RightButton, gamma);
        release(Qt::RightButton, gamma);
        // Cancel answers the first trigger and OK the second. Both are queued now because each
        // question is asked inside trigger().
        f->p.button(Button::Cancel).button(Button::OK);
        panel->Delete2->trigger();
        QCOMPARE(f->p.transcript,
                 (std::vector<std::string>{"box|Question!|Are you sure you want to delete gamma.tld?|OK,Cancel"}));
        QCOMPARE(panel->TreeView2->topLevelItemCount(), 3);

        // Attached after the cancelled attempt, so the single signal belongs to the confirmed
        // deletion.
        QSignalSpy changed(panel.get(), &SecondaryZonesPanel::changed);
        // No second right-click is needed: after Cancel, gamma.tld is still the current zone and
        // the action is still enabled.
        panel->Delete2->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(topTexts(panel->TreeView2), (QStringList{"alpha.tld", "beta.tld"}));
        QCOMPARE(panel->numsec->intValue(), 2);
        // Guards the next check, which an empty boot file would pass without proving anything.
        QVERIFY(!f->boot().empty());
        QVERIFY(f->boot().find("gamma.tld") == std::string::npos);
        QVERIFY(f->p.allAnswersUsed());
    }

    void commandsWaitForABootFile() {
        // Set up by hand instead of through open(), which would load a server and so enable the
        // commands.
        f = std::make_unique<testing::ServerFixture>();
        panel = std::make_unique<SecondaryZonesPanel>(f->ws);
        QVERIFY(!panel->createsecwiz->isEnabled());
        QVERIFY(!panel->revmap->isEnabled());
        QVERIFY(!panel->deletesecondarybtn->isEnabled());
        QCOMPARE(panel->numsec->intValue(), 0);

        // The main window's own buttons, once attached, are the ones driven.
        QPushButton ownNew("New Secondary"), ownDel("Del Secondary"), ownRev("Reverse Mapping");
        panel->attachCommandButtons(&ownNew, &ownDel, &ownRev);
        // Attaching applies the current state at once, with no refresh() in between.
        QVERIFY(!ownNew.isEnabled());
        QVERIFY(f->load({"secondary alpha.tld 10.0.0.1 alpha.tld.dns"}));
        panel->refresh();
        QVERIFY(ownNew.isEnabled());
        QVERIFY(ownRev.isEnabled());
        QCOMPARE(topTexts(panel->TreeView2), (QStringList{"alpha.tld"}));
        ownNew.click();
        QVERIFY(panel->createnewsec().isVisible());
        panel->createnewsec().Button3->click();
        // A server load after the panel has gone does not reach it.
        panel.reset();
        // The fixture still holds the notification list here. The panel must have removed its
        // callback when it was destroyed, or this call would run into a deleted object.
        f->ws.notifications<ServerNotifications>().secondaryZonesChanged.notify();
    }
};

// Runs the slots above under a QApplication, with cleanup() after each test.
QTEST_MAIN(SecondaryPanelTest)
#include "secondary_qttest.moc"
