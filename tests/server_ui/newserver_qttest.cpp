// The New Server Wizard and the "Delete Server" dialog on screen: the wizard
// is modal to the main window; Next and Back move through the three pages
// with what was typed (and what the checks made of it); "Finish" hides it and
// leaves the new server loaded; the close box empties it. "Delete" removes
// the server chosen in the list.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "admin/import.h"
#include "admin/ui/delserver.h"
#include "admin/ui/newserver.h"
#include "core/settings.h"
#include "core/ui/qtprompter.h"
#include "server/notifications.h"
#include "server/servers.h"
#include "server/ui/mapquest.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using Lines = std::vector<std::string>;

// Each private slot below is a test run by Qt Test, with init() before it and cleanup() after it,
// so no test sees the files, settings or answers of another.
class NewServerWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDir> dir;
    // Questions asked through the workspace are answered from this script, and messages are
    // recorded in its transcript as "message|title|text". An answer has to be queued before the
    // click that leads to the question.
    std::unique_ptr<testing::ScriptedPrompter> p;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<QWidget> mainWindow;
    // Not owned here: the wizard is a child of mainWindow and is deleted with it.
    ui::Tnewservfrm* wizard = nullptr;

    // Counted from zero, so the wizard's page 1 is 0 and its last page is 2.
    int page() const { return wizard->Notebook1->currentIndex(); }
    // The chosen directory as the label shows it, without its wrap points.
    QString shownDirectory() const { return wizard->dirlabel->text().remove(QChar(0x200B)); }
    // Meaningful only once the wizard has been shown. Before that its window handle is null, and
    // so is modalWindow() when nothing is modal, which would make the two compare equal.
    bool mainBlocked() const { return QGuiApplication::modalWindow() == wizard->windowHandle(); }
    // Replaces the field's content through real key events, so validators and change signals act
    // as they do for a user. As in click(), a failed check returns from the helper alone and the
    // test carries on.
    static void type(QLineEdit* e, const QString& text) {
        QVERIFY(e->isVisible());
        e->clear();
        QTest::keyClicks(e, text);
    }
    // A disabled button ignores mouse events, so its state is checked first; otherwise the failure
    // would only show up later, as a missing effect.
    static void click(QPushButton* b) {
        QVERIFY(b->isVisible());
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Answers the list of files to delete once it is open, keeping its text.
    static void answerFileList(QString* text, QDialogButtonBox::StandardButton answer) {
        // Has to be armed before the click that opens the list, because that click does not return
        // until the list is answered. The timer fires inside the list's own event loop, and text
        // must stay alive until then.
        QTimer::singleShot(10, [text, answer] {
            QWidget* w = QApplication::activeModalWidget();
            // Another window, or none yet, is active: look again in 10 ms. The object name tells
            // the list from the delete dialog, which can be the active modal window itself.
            if (!w || w->objectName() != "deleteconfirm") return answerFileList(text, answer);
            *text = w->findChild<QPlainTextEdit*>("deletelist")->toPlainText();
            // The button is found by its standard role, not its caption, so translated or restyled
            // texts do not matter.
            QTest::mouseClick(w->findChild<QDialogButtonBox*>()->button(answer), Qt::LeftButton);
        });
    }

    // Usable for a first and for a repeated showing: in both cases the wizard must open on page 1
    // and block the main window.
    void showWizard() {
        wizard->showWizard();
        QVERIFY(QTest::qWaitForWindowExposed(wizard));
        QCOMPARE(wizard->windowTitle(), QString("New Server Wizard"));
        QCOMPARE(page(), 0);
        QVERIFY(mainBlocked());
    }

    // Page 1 with 'alpha' in 'zone.tld', page 2 with C:\WINNT confirmed.
    void toPage3() {
        type(wizard->name, "alpha");
        type(wizard->firstzone, "zone.tld");
        click(wizard->BitBtn3);
        QCOMPARE(page(), 1);
        // The folder is queued first, since the browse button asks for it during the click. The
        // Yes below likewise answers the question that "Next" on page 2 asks about the directory.
        p->folder("C:\\WINNT");
        click(wizard->browsebtn);
        QCOMPARE(shownDirectory(), QString("C:\\WINNT"));
        p->button(Button::Yes);
        click(wizard->BitBtn1);
        QCOMPARE(page(), 2);
    }

private slots:
    void init() {
        dir = std::make_unique<testing::TempDir>();
        p = std::make_unique<testing::ScriptedPrompter>();
        ws = std::make_unique<Workspace>(*p);
        fs::create_directories(dir->path() / "c/WINNT");
        fs::create_directories(dir->path() / "c/PROG");
        // Drive C: is the folder c in the temporary directory, so C:\WINNT in a test is c/WINNT on
        // disk.
        ws->drives.set('C', (dir->path() / "c").string());
        ws->settingsFile = dir->path() / "settings.ini";
        ws->debug.setFile(dir->path() / "dns.log");
        ws->main.exepath = "C:\\PROG\\";
        ws->main.version = "1.50";
        ws->main.autoback = false;
        // The address and the serial set here are what page 3 is expected to offer as its first
        // values.
        ws->main.emailaddr = "admin@zone.tld";
        ws->main.defaultserial = "2024010101";
        // Selects the variant of page 2 with a browse button; under "Windows NT 3.X" the directory
        // is typed instead.
        ws->maindata.defaultos = "Windows NT 4.X";

        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(500, 400);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        // Built after the settings above are in place, because it works on this workspace.
        wizard = new ui::Tnewservfrm(*ws, mainWindow.get());
    }

    void cleanup() {
        // An answer left over means that a question the test counted on was never asked.
        QVERIFY(p->allAnswersUsed());
        // Users go before what they use: the wizard, deleted with the main window, refers to the
        // workspace, and the workspace to the prompter.
        mainWindow.reset();
        ws.reset();
        p.reset();
        dir.reset();
    }

    void pagesMoveWithTheirChecksAndFinishLoadsTheServer() {
        QSignalSpy left(wizard, &ui::Tnewservfrm::left);
        showWizard();
        QCOMPARE(wizard->defaultos->currentText(), QString("Windows NT 4.X"));
        // Page 2 is not the current page yet, so isVisible() would be false for everything on it.
        // isVisibleTo() tells whether the control would show if its page did.
        QVERIFY(wizard->browsebtn->isVisibleTo(wizard->page2));
        QVERIFY(!wizard->windowsdir->isVisibleTo(wizard->page2));
        QVERIFY(!wizard->filename->isVisibleTo(wizard->page1));
        // The import buttons stay disabled until an import handler is set, and init() sets none.
        QVERIFY(!wizard->ctlimport->isEnabled());

        // A failed check keeps the page and what was typed.
        type(wizard->name, "al pha");
        click(wizard->BitBtn3);
        QCOMPARE(p->transcript, Lines{"message|Error.|Name of Server Input Error. Re-Enter."});
        QCOMPARE(page(), 0);
        QCOMPARE(wizard->name->text(), QString("al pha"));
        p->transcript.clear();

        // The refused name is still in the field; type() clears it before entering "alpha".
        toPage3();
        // The page 1 check has joined name and zone and closed them with a dot: "alpha" and
        // "zone.tld" became "alpha.zone.tld.".
        QCOMPARE(wizard->firstzone->text(), QString("alpha.zone.tld."));
        QCOMPARE(wizard->emailaddr->text(), QString("admin@zone.tld"));
        QCOMPARE(wizard->serial->text(), QString("2024010101"));
        // Refresh and minimum are the wizard's own presets; nothing in init() supplies them.
        QCOMPARE(wizard->refresh->text(), QString("1080"));
        QCOMPARE(wizard->minimum->text(), QString("86400"));

        // Back twice and forward again: the entries stay.
        click(wizard->BitBtn5);
        QCOMPARE(page(), 1);
        click(wizard->BitBtn4);
        QCOMPARE(page(), 0);
        QCOMPARE(wizard->name->text(), QString("alpha"));
        // The first pass rewrote this field to the full name, so the bare zone is typed again to
        // give the page 1 check the same input as before.
        type(wizard->firstzone, "zone.tld");
        click(wizard->BitBtn3);
        // The directory is still chosen, so no folder is queued, but leaving page 2 asks for the
        // confirmation again.
        p->button(Button::Yes);
        click(wizard->BitBtn1);
        QCOMPARE(page(), 2);

        // An empty retry must stop "Finish" with the wizard still open on page 3.
        type(wizard->retry, "");
        click(wizard->BitBtn6);
        QCOMPARE(p->transcript.back(), std::string("message|Error.|Retry Input Error. Re-Enter."));
        QCOMPARE(page(), 2);
        QVERIFY(wizard->isVisible());
        type(wizard->retry, "3600");
        // Cleared so that the empty transcript below proves that a successful "Finish" shows no
        // message.
        p->transcript.clear();

        click(wizard->BitBtn6);
        QCOMPARE(p->transcript, Lines{});
        QVERIFY(!wizard->isVisible());
        QVERIFY(!mainBlocked());
        QCOMPARE(left.count(), 1);
        // The boot file appears in the chosen directory, and the server is both listed and active
        // under its short name, without the zone.
        QVERIFY(fs::exists(dir->path() / "c/WINNT/named.boot"));
        QCOMPARE(ws->main.serverItems, Lines{"alpha"});
        QCOMPARE(ws->main.servername, std::string("alpha"));

        // Shown again: emptied, on page 1.
        showWizard();
        QCOMPARE(wizard->name->text(), QString());
        QCOMPARE(wizard->firstzone->text(), QString());
        QCOMPARE(shownDirectory(), QString());
        wizard->close();
    }

    // Page 1 from the keyboard alone, on the wizard's first showing: Tab goes
    // down the fields in order, Enter presses "Next".
    void firstPageTabOrderAndEnter() {
        showWizard();
        // Asks the wizard for its own focus widget, which does not depend on the test window being
        // the active one on the desktop.
        QCOMPARE(wizard->focusWidget(), wizard->name);
        QTest::keyClicks(wizard->name, "alpha");
        QTest::keyClick(wizard->name, Qt::Key_Tab);
        QCOMPARE(wizard->focusWidget(), wizard->firstzone);
        QTest::keyClicks(wizard->firstzone, "zone.tld");
        // Each Tab goes to the widget that has the focus at that moment, so the steps build on one
        // another: first zone, system list, Button1. The casts give the list a single element
        // type.
        for (QWidget* expected : {static_cast<QWidget*>(wizard->defaultos), static_cast<QWidget*>(wizard->Button1)}) {
            QTest::keyClick(wizard->focusWidget(), Qt::Key_Tab);
            QCOMPARE(wizard->focusWidget(), expected);
        }
        wizard->firstzone->setFocus();
        QTest::keyClick(wizard->firstzone, Qt::Key_Return);
        QCOMPARE(page(), 1);
        QCOMPARE(wizard->state().name, std::string("alpha"));
    }

    // A take-over that stops on the source's boot file (Abort on a missing
    // zone file) after it had begun loading it: the server active before is
    // shown again whole, the trees drawn from it.
    void failedTakeOverBringsBackTheActiveServer() {
        // Beta is complete. The boot file in C:\WINNT names gone.tld.DNS, which is never written
        // although its zones directory exists, so the missing zone file is what the import meets.
        dir->write("c/BETA/named.boot", "directory     C:\\\\BETA\\\\zones \r\nprimary beta.tld beta.tld.DNS\r\n");
        dir->write("c/BETA/zones/beta.tld.DNS", "beta.tld. IN SOA ns.beta.tld. admin.beta.tld. ( 1 2 3 4 5 )\r\n");
        dir->write("c/WINNT/named.boot", "directory     C:\\\\WINNT\\\\zones \r\nprimary gone.tld gone.tld.DNS\r\n");
        fs::create_directories(dir->path() / "c/WINNT/zones");
        ws->maindata.StringGrid1 = {{"beta@beta.tld.", "C:\\BETA\\named.boot"}};
        ws->main.serverItems = {"beta"};
        ws->main.servercomboboxText = "beta";
        int fills = 0;
        // Counts how often the primary zones are announced as changed, which is when the tree is
        // redrawn.
        const Subscription follow =
            ws->notifications<ServerNotifications>().primaryZonesChanged.subscribe([&] { ++fills; });
        SelectServer(*ws);
        QCOMPARE(ws->main.primlines.size(), std::size_t(1));
        // Copies, not references: the take-over changes both structures while it runs, and the
        // comparisons below need them as they were with beta loaded.
        const vardolin::TdnsmainFields before = ws->main;
        const vardolin::TmaindataFields beforeData = ws->maindata;

        wizard->setImportHandler(&vardolin::ImportServer);
        QSignalSpy ended(wizard, &ui::Tnewservfrm::importEnded);
        showWizard();
        type(wizard->name, "alpha");
        type(wizard->firstzone, "zone.tld");
        // Used in this order: the folder for the source server, then Abort when the missing zone
        // file is reported.
        p->folder("C:\\WINNT").button(Button::Abort);
        // Loading beta through SelectServer() may have raised the count already; from here it
        // covers the take-over alone.
        fills = 0;
        const std::string cwdBefore = ws->cwd;
        click(wizard->ctlimport);
        const std::string stopped = "message|Attention!|Due to boot file errors, server has not been imported.";
        // Searched for in the whole transcript, because the question about the missing file is
        // recorded as well.
        QVERIFY(std::find(p->transcript.begin(), p->transcript.end(), stopped) != p->transcript.end());
        // The signal comes for a failed import too, and the wizard stays open for another try.
        QCOMPARE(ended.count(), 1);
        QVERIFY(wizard->isVisible());
        QCOMPARE(ws->main.servercomboboxText, std::string("beta"));
        QCOMPARE(ws->main.servername, before.servername);
        QCOMPARE(ws->main.path, before.path);
        QVERIFY(ws->main.primlines == before.primlines);
        QCOMPARE(ws->maindata.tobelname, beforeData.tobelname);
        QCOMPARE(ws->maindata.tobeloaded, std::string("C:\\BETA\\named.boot"));
        QVERIFY(ws->maindata.primdns == beforeData.primdns);
        // The current directory belongs to the state to be restored, just like the loaded zones.
        QCOMPARE(ws->cwd, cwdBefore);
        // One announcement in all: the half-loaded server is never drawn, and beta is drawn once
        // after it has been restored.
        QCOMPARE(fills, 1);
        wizard->close();
    }

    void windowsNt3TypesTheWindowsDirectory() {
        // The wizard was built under NT 4.X in init(); this works because it takes the system over
        // again when shown.
        ws->maindata.defaultos = "Windows NT 3.X";
        showWizard();
        QCOMPARE(wizard->defaultos->currentText(), QString("Windows NT 3.X"));
        QVERIFY(!wizard->Button1->isVisibleTo(wizard->page1));
        type(wizard->name, "alpha");
        type(wizard->firstzone, "zone.tld");
        click(wizard->BitBtn3);
        QCOMPARE(page(), 1);
        QVERIFY(!wizard->browsebtn->isVisible());
        QVERIFY(!wizard->dirlabel->isVisible());
        // init() creates WINNT but no NOWHERE, so the directory check refuses it before any
        // confirmation is asked. That is why Yes is queued only for the second try.
        type(wizard->windowsdir, "C:\\NOWHERE");
        click(wizard->BitBtn1);
        QCOMPARE(p->transcript, Lines{"message|Attention!|This directory does not exist."});
        QCOMPARE(page(), 1);
        type(wizard->windowsdir, "C:\\WINNT");
        p->button(Button::Yes);
        click(wizard->BitBtn1);
        QCOMPARE(page(), 2);
        // Accepting the directory already creates the folder for the zones below it, before
        // "Finish" is pressed.
        QVERIFY(fs::is_directory(dir->path() / "c/WINNT/vardolin/zones"));
        click(wizard->BitBtn5);
        // Going back must not lose the typed directory.
        QCOMPARE(wizard->windowsdir->text(), QString("C:\\WINNT"));
        wizard->close();
    }

    void closeBoxAndCancelEmptyTheWizard() {
        QSignalSpy left(wizard, &ui::Tnewservfrm::left);
        showWizard();
        toPage3();
        // Closed on the last page with everything filled in, the case where the most could be left
        // behind.
        wizard->close();
        QVERIFY(!wizard->isVisible());
        QVERIFY(!mainBlocked());
        QCOMPARE(left.count(), 1);
        // The wizard's state and the controls are checked separately, since emptying one would not
        // prove that the other is empty.
        QCOMPARE(wizard->state().name, std::string());
        QCOMPARE(wizard->state().dirlabel, std::string());
        QCOMPARE(wizard->serial->text(), QString());
        // The boot file is written by "Finish" alone, so leaving from page 3 puts none on disk.
        QVERIFY(!fs::exists(dir->path() / "c/WINNT/named.boot"));

        showWizard();
        type(wizard->name, "alpha");
        click(wizard->cancel);
        QVERIFY(!wizard->isVisible());
        // The spy has counted since the start of the test: once for the close box, once for
        // "Cancel".
        QCOMPARE(left.count(), 2);
        QCOMPARE(wizard->name->text(), QString());
        QCOMPARE(ws->main.serverItems, Lines{});
    }

    void importButtonsRunTheGivenHandler() {
        std::vector<std::pair<bool, std::string>> runs;
        // Stands in for a real import: it records its arguments and closes the form itself, as a
        // successful handler must for the wizard to go. The name is read before FormClose(), which
        // empties the fields.
        wizard->setImportHandler([&](Workspace&, vardolin::TnewservfrmFields& f, bool copy) {
            runs.emplace_back(copy, f.name + (f.secondary ? " secondary" : ""));
            vardolin::FormClose(*ws, f);
            return true;
        });
        QSignalSpy left(wizard, &ui::Tnewservfrm::left);
        showWizard();
        type(wizard->name, "alpha");
        wizard->secondary->setChecked(true);
        click(wizard->copyimport);
        QVERIFY(!wizard->isVisible());
        QCOMPARE(left.count(), 1);
        showWizard();
        type(wizard->name, "beta");
        click(wizard->ctlimport);
        QCOMPARE(runs.size(), size_t(2));
        // copyimport passes true for copy and ctlimport false, and the ticked secondary box
        // arrives in the form's fields: "alpha" gives "alpha secondary".
        QCOMPARE(runs[0], std::make_pair(true, std::string("alpha secondary")));
        QCOMPARE(runs[1].first, false);
        // Compares just the name, leaving open whether the secondary tick outlasts a closing.
        QCOMPARE(runs[1].second.substr(0, 4), std::string("beta"));
    }

    void mappingDialogAnswersTheDialogPortsDriveQuestion() {
        ui::QtPrompter qt;
        Workspace other(qt);
        ui::Tmapdialog map;
        // Handing the mapping dialog to the wizard is what connects it to the prompter behind this
        // second workspace; the scripted one would answer without any window.
        ui::Tnewservfrm wiz(other, mainWindow.get(), &map);
        // Queued first, because askDriveMapping() returns only when the dialog is closed. With map
        // as the context object, the call is dropped if the dialog no longer exists.
        QTimer::singleShot(0, &map, [&] {
            QVERIFY(map.isVisible());
            QCOMPARE(map.sharename->text(), QString("F"));
            QVERIFY(!map.Button1->isEnabled());
            // Choosing an entry enables the button, which click() checks; index 2 comes back as
            // drive "C".
            map.ComboBox1->setCurrentIndex(2);
            click(map.Button1);
        });
        QCOMPARE(qt.askDriveMapping("F"), std::optional<std::string>("C"));
        QVERIFY(!map.isVisible());
    }

    void deleteDialogDeletesTheChosenServer() {
        ui::Tdeleteserverfrm del(*ws, mainWindow.get());
        // No servers: the message, no dialog.
        QVERIFY(!del.run());
        QCOMPARE(p->transcript, Lines{"message|Attention!|There are no servers to delete!"});
        QVERIFY(!del.isVisible());
        p->transcript.clear();

        dir->write("c/ALPHA/named.boot", "directory     C:\\\\ALPHA\\\\zones \r\nprimary zone.tld zone.tld.DNS\r\n");
        dir->write("c/ALPHA/zones/zone.tld.DNS", "zone");
        dir->write("c/BETA/named.boot", "directory     C:\\\\BETA\\\\zones \r\n");
        ws->maindata.StringGrid1 = {{"alpha@alpha.zone.tld.", "C:\\ALPHA\\named.boot"},
                                    {"beta@beta.zone.tld.", "C:\\BETA\\named.boot"}};
        // Both rows go through the settings file and back before the dialog lists them, as they
        // would between two runs of the program.
        QVERIFY(SaveSettings(*ws));
        LoadSettings(*ws);

        // Cancel closes the modal dialog without deleting.
        QTimer::singleShot(0, &del, [&] {
            QVERIFY(del.isVisible());
            QCOMPARE(del.serverlist->count(), 2);
            QCOMPARE(del.serverlist->item(0)->text(), QString("alpha"));
            click(del.cancel);
        });
        // run() stays in the dialog's event loop until it closes; the timer queued above fires
        // there and presses "Cancel".
        QVERIFY(!del.run());
        QVERIFY(!del.isVisible());

        QSignalSpy deleted(&del, &ui::Tdeleteserverfrm::deleted);
        // Opened without run(), which would block, so the clicks that follow come straight from
        // the test.
        del.prepare();
        del.show();
        QVERIFY(QTest::qWaitForWindowExposed(&del));
        QCOMPARE(del.windowTitle(), QString("Delete Server"));
        click(del.deleteserver);
        QCOMPARE(p->transcript, Lines{"message|Attention!|You must first select a server."});
        QVERIFY(del.isVisible());
        QCOMPARE(deleted.count(), 0);

        // The files that will go are shown first; No deletes nothing and
        // keeps the dialog open.
        p->transcript.clear();
        del.serverlist->setCurrentRow(0);
        QString listed;
        // Armed before the click, which comes back only after the file list has been answered.
        answerFileList(&listed, QDialogButtonBox::No);
        click(del.deleteserver);
        QVERIFY(listed.contains("The boot file C:\\ALPHA\\named.boot"));
        // Files are listed by name, indented under their data directory: zone.tld.DNS under
        // C:\ALPHA\zones.
        QVERIFY(listed.contains("From the data directory C:\\ALPHA\\zones:\n    zone.tld.DNS\n"));
        QCOMPARE(p->transcript, Lines{});
        QVERIFY(del.isVisible());
        QCOMPARE(deleted.count(), 0);
        QVERIFY(fs::exists(dir->path() / "c/ALPHA/zones/zone.tld.DNS"));

        // The row is chosen again so that the second attempt does not depend on the selection
        // surviving the refused one.
        del.serverlist->setCurrentRow(0);
        answerFileList(&listed, QDialogButtonBox::Yes);
        click(del.deleteserver);
        QCOMPARE(p->transcript, Lines{"message|Attention!|Your server has been successfully deleted."});
        QVERIFY(!del.isVisible());
        // Still 1 after three presses: neither the missing selection nor the "No" counted as a
        // deletion.
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!fs::exists(dir->path() / "c/ALPHA/named.boot"));
        QVERIFY(!fs::exists(dir->path() / "c/ALPHA/zones/zone.tld.DNS"));
        // The other server keeps its files and is the one entry left, both in the workspace and in
        // the dialog's list.
        QVERIFY(fs::exists(dir->path() / "c/BETA/named.boot"));
        QCOMPARE(ws->main.serverItems, Lines{"beta"});
        QCOMPARE(del.serverlist->count(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(NewServerWindowTest)
#include "newserver_qttest.moc"
