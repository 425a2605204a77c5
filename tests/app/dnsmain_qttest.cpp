// The main window's wiring: start-up, the server selector, the Setup tab,
// the menu commands, closing and exiting.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "app/dnsmain.h"
#include "app/help.h"
#include "core/ui/qtprompter.h"
#include "platform/files.h"
#include "registration/records.h"
#include "registration/submit.h"
#include "registration/ui/regpanel.h"
#include "server/ui/mapquest.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using vardolin::ui::qs;

namespace {

// Counts entries equal to the whole line; a partial match does not count.
int count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

// Puts a transcript into one string, a line per entry, so that a failed check can print what was
// asked.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

// Drives the real main window against temporary folders, with a scripted prompter in place of
// message boxes. The home folder is made once for the whole run, while init() gives each test
// fresh program files and no settings. A test usually writes the settings file, builds a window
// with window() and calls FormShow(), which does the start-up work.
class DnsmainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> home;   // XDG folders
    std::unique_ptr<TempDir> files;  // program folder and servers
    std::filesystem::path settings;

    // A window as the program builds it, its current directory first made a
    // program folder in `files` (the start-up takes the data folder instead).
    std::unique_ptr<ui::Tdnsmain> window(ScriptedPrompter& p) {
        // The constructor already restores the window's size and place, so a test of those has to
        // write its settings before calling this. The other settings are read in FormShow(), which
        // is why several tests write the file in between.
        auto w = std::make_unique<ui::Tdnsmain>(p);
        Workspace& ws = w->workspace();
        // All three folders start out equal. After FormShow() the program folder and the current
        // directory point at the data folder, as the registration test checks.
        ws.main.exepath = ws.main.path = ws.cwd = (files->path() / "prog").string();
        std::filesystem::create_directories(files->path() / "prog");
        return w;
    }

    // An absent file reads as "<missing>", so a search for a setting fails as a check and not as
    // an access to an empty optional.
    std::string settingsText() { return platform::readFile(settings).value_or("<missing>"); }
    std::filesystem::path dataFolder() const { return home->path() / "XDG_DATA_HOME" / "vardolin"; }
    // Creates the parent folders first, because the data folder does not exist after init().
    static void writeFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        platform::writeFileAtomic(file, text);
    }

    // Two servers on drive C, each with one primary and one secondary zone.
    void writeServers() {
        const std::string c = (files->path() / "c").string();
        for (const std::string name : {"ALPHA", "BETA"}) {
            files->write("c/" + name + "/zones/cache.dns", "; root cache\r\n");
            files->write("c/" + name + "/zones/" + name + ".tld.dns", "; zone\r\n");
            // The directory line carries doubled backslashes: for ALPHA the file reads
            // C:\\ALPHA\\zones. The server names are upper case here and lower case in the
            // settings, so the tests also see how names are matched and shown.
            files->write("c/" + name + "/named.boot", "directory C:\\\\" + name +
                                                          "\\\\zones\r\n"
                                                          "cache . cache.dns\r\n"
                                                          "primary     " +
                                                          name + ".tld     " + name +
                                                          ".tld.dns\r\n"
                                                          "secondary     sec-" +
                                                          name + ".tld     10.0.0.1 10.0.0.2     sec-" + name +
                                                          ".tld.dns\r\n");
        }
        // Each server entry joins the record name and its boot file path. Drive C is mapped to the
        // temporary c folder, so C:\ALPHA\named.boot leads to c/ALPHA/named.boot. The e-mail
        // address is present so that start-up asks nothing.
        platform::writeFileAtomic(settings,
                                  "[Initialization]\r\n"
                                  "E-Mail Address=hostmaster@zone.tld\r\n"
                                  "Version=1.50\r\n"
                                  "[Servers]\r\n"
                                  "Number of Servers=2\r\n"
                                  "Server 0=alpha@alpha.zone.tld.     C:\\ALPHA\\named.boot\r\n"
                                  "Server 1=beta@beta.zone.tld.     C:\\BETA\\named.boot\r\n"
                                  "[Drives]\r\n"
                                  "C=" +
                                      c + "\r\n");
    }

    // Sends the focus-out event straight to the field, so a test does not depend on the window
    // really being active. The events are processed afterwards, so that queued reactions have run
    // before the test looks at the result.
    static void leave(QLineEdit* e, Qt::FocusReason reason = Qt::TabFocusReason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(e, &out);
        QCoreApplication::processEvents();
    }

public slots:
    // Stands in for the browser.
    void openInBrowser(const QUrl& url) { opened << url.toString(); }

private:
    QStringList opened;

private slots:
    // The folders are redirected before the first window exists, so that neither settings nor data
    // of the user running the tests are read or written.
    void initTestCase() {
        home = std::make_unique<TempDir>();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            std::filesystem::create_directories(home->path() / v);
            setenv(v, (home->path() / v).c_str(), 1);
        }
        // A value inherited from the caller's environment would change the default system that the
        // tests expect.
        unsetenv("VARDOLIN_OS_VERSION");
        settings = home->path() / "XDG_CONFIG_HOME" / "vardolin" / "settings.ini";
    }

    // Runs before each test and removes what an earlier one may have left in the shared home
    // folder: settings, data, the version override and the log.
    void init() {
        files = std::make_unique<TempDir>();
        // The overloads taking an error code do not throw, so a failed removal does not end the
        // run here.
        std::error_code ec;
        std::filesystem::remove(settings, ec);
        std::filesystem::remove_all(dataFolder(), ec);
        // Tests write the settings file directly, so its folder has to be there already.
        std::filesystem::create_directories(settings.parent_path());
        unsetenv("VARDOLIN_OS_VERSION");
        std::filesystem::remove(home->path() / "XDG_STATE_HOME" / "vardolin" / "dns.log", ec);
    }

    void firstRunAsksForTheAddressAndListsNoServer() {
        ScriptedPrompter p;
        // Queues the answer to the address question. With no settings file there is no stored
        // address, so FormShow() has to ask.
        p.email("hostmaster@zone.tld");
        auto w = window(p);
        QCOMPARE(w->windowTitle(), QString("Vardolin 2.13"));
        QCOMPARE(w->servercombobox->currentText(), QString("Select A Server"));
        QStringList tabs;
        for (int i = 0; i < w->PageControl1->count(); ++i) tabs << w->PageControl1->tabText(i);
        QCOMPARE(tabs, QStringList({"Server Info", "Domain Edit", "Addl Properties", "InterNic Registration",
                                    "Utilities", "Setup"}));
        QCOMPARE(w->PageControl1->currentIndex(), 0);

        w->FormShow();
        const Workspace& ws = w->workspace();
        // "email" is the sole entry: the first run asks for the address and shows no other
        // message.
        QCOMPARE(p.transcript, std::vector<std::string>{"email"});
        QCOMPARE(ws.main.vertext, std::string("Windows NT"));
        QCOMPARE(ws.maindata.defaultos, std::string("Windows NT 4.X"));
        // This is the version kept in the settings, a separate value from the 2.13 in the window
        // title.
        QCOMPARE(ws.main.version, std::string("1.50"));
        QCOMPARE(w->emailaddr->text(), QString("hostmaster@zone.tld"));
        QVERIFY(w->autoback->isChecked());
        // The prompt text "Select A Server" gives way to an empty list and an empty field once
        // start-up finds no servers.
        QCOMPARE(w->servercombobox->count(), 0);
        QCOMPARE(w->servercombobox->currentText(), QString());
        QCOMPARE(w->path->text(), qs(ws.main.exepath));
        // Nothing is loaded: the server commands wait for a server.
        QVERIFY(w->AddServerBtn->isEnabled());
        QVERIFY(w->DeleteServerBtn->isEnabled());
        // The object name is passed as the failure text, because the loop alone would not tell
        // which button was wrong.
        for (QWidget* b : std::initializer_list<QWidget*>{w->StopServerBtn, w->ViewStatsBtn, w->createprimwiz,
                                                          w->deleteprim, w->deletesecondarybtn, w->saveit, w->retrieve,
                                                          w->addreversebtn, w->deletereversebtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QAction* a : {w->DeleteSelected1, w->StopServer1, w->GetCacheFile1, w->BackupServer1, w->RestoreServer1})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(w->AddServer1->isEnabled());
        QVERIFY(w->ResetDomainDefaults1->isEnabled());
        // Shown once only.
        w->FormShow();
        QCOMPARE(p.transcript.size(), size_t(1));
    }

    void olderSystemGuessesNt3AndCacheTextIsShown() {
        // Set before the window is built. Version 3.51 leads to "Windows NT 3.X", where the unset
        // variable gives "Windows NT 4.X" in the first-run test.
        setenv("VARDOLIN_OS_VERSION", "3.51", 1);
        ScriptedPrompter p;
        auto w = window(p);
        // The lookup files are the data folder's; one in the program's folder is not read.
        files->write("prog/cache.tmp", "planted\r\n");
        writeFile(dataFolder() / "cache.tmp", ".  3600000  IN  NS  A.ROOT-SERVERS.NET.\r\n");
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        w->FormShow();
        QCOMPARE(w->workspace().maindata.defaultos, std::string("Windows NT 3.X"));
        // The stored address is enough to keep start-up silent.
        QVERIFY(p.transcript.empty());
        QVERIFY(w->richedit1->toPlainText().contains("A.ROOT-SERVERS.NET."));
        QVERIFY(!w->richedit1->toPlainText().contains("planted"));
    }

    // The working folder is the per-user data folder from start to end:
    // selecting servers moves the current directory, never the folder the
    // registration records and their name lists live in.
    void registrationRecordsStayInTheDataFolderWhicheverServerIsSelected() {
        writeServers();
        ScriptedPrompter p;
        auto w = window(p);
        w->FormShow();
        Workspace& ws = w->workspace();
        QCOMPARE(ws.datafolder, dataFolder());
        QCOMPARE(ws.main.exepath, dataFolder().string());
        QCOMPARE(ws.cwd, dataFolder().string());
        auto* reg = w->findChild<regui::RegistrationPanel*>();
        QVERIFY(reg);

        w->servercombobox->setCurrentIndex(0);  // alpha
        QCOMPARE(w->servername->text(), QString("alpha"));
        // Shows that the selection really moved the current directory; otherwise the checks on the
        // data folder below would prove nothing.
        QVERIFY(ws.cwd != dataFolder().string());
        reg->forms().domain.reg.DomainNameEdit = "zone.tld";
        reg->forms().domain.reg.OCityEdit = "Springfield";
        // Leaves the record on disk under the domain's name; the file and the name list are
        // checked further down.
        ShowFormClick(ws, reg->forms(), RegKind::Domain);
        ws.cwd = ws.maindata.datapath;  // as a zone save leaves it

        w->servercombobox->setCurrentIndex(1);  // beta
        QCOMPARE(w->servername->text(), QString("beta"));
        // A new set of forms holds no city, so "Springfield" can come from nowhere but the stored
        // record.
        RegistrationForms fresh;
        fresh.domain.reg.DomainNameEdit = "zone.tld";
        QVERIFY(LoadDomainRecord(ws, fresh.domain));
        QCOMPARE(fresh.domain.reg.OCityEdit, std::string("Springfield"));
        QVERIFY(std::filesystem::exists(dataFolder() / "domains" / "zone.tld.ini"));
        QCOMPARE(platform::readFile(dataFolder() / "domains.cbx").value_or(""), std::string("zone.tld\r\n"));
        // Nothing of it in the program's folder or the servers' folders.
        for (const auto& e : std::filesystem::recursive_directory_iterator(files->path())) {
            // The fixture's own names, such as zones and ALPHA.tld.dns, do not contain "zone.tld",
            // so any hit is a record written to the wrong place.
            const std::string name = e.path().filename().string();
            QVERIFY2(name.find("zone.tld") == std::string::npos && name != "domains.cbx" && name != "domains",
                     e.path().c_str());
        }
        QVERIFY2(p.transcript.empty(), joined(p.transcript).c_str());
    }

    void selectorLoadsTheServerAndFillsTheGrids() {
        writeServers();
        ScriptedPrompter p;
        auto w = window(p);
        w->FormShow();
        QCOMPARE(w->servercombobox->count(), 2);
        QCOMPARE(w->servercombobox->itemText(1), QString("beta"));

        // Every change of the text selects: the beginnings name no server.
        w->servercombobox->lineEdit()->clear();
        // Emptying the selector brings up a message of its own, as the end of this test shows, so
        // the transcript is cleared before counting.
        p.transcript.clear();
        QTest::keyClicks(w->servercombobox->lineEdit(), "alpha");
        // Typing "alpha" passes through "a", "al", "alp" and "alph", which gives four messages.
        // The fifth key completes the name and loads the server without one.
        QCOMPARE(count(p.transcript, "message|Error|Server record not found."), 4);
        QCOMPARE(p.transcript.size(), size_t(4));

        const Workspace& ws = w->workspace();
        // The full record name is kept in the working data, while the window shows the part before
        // the @ sign.
        QCOMPARE(ws.maindata.tobelname, std::string("alpha@alpha.zone.tld."));
        QCOMPARE(w->servername->text(), QString("alpha"));
        QCOMPARE(w->inifile->text(), QString("named.boot"));
        // The boot file path is split for display: C:\ALPHA\named.boot gives the folder here and
        // the file name above.
        QCOMPARE(w->path->text(), QString("C:\\ALPHA\\"));
        QCOMPARE(w->servercombobox->currentText(), QString("alpha"));
        QCOMPARE(w->primarygrid->rowCount(), 1);
        // The boot file says ALPHA.tld; the grid shows the zone name in lower case.
        QCOMPARE(w->primarygrid->item(0, 0)->text(), QString("alpha.tld"));
        QCOMPARE(w->primarygrid->item(0, 1)->text(), QString("alpha.tld.dns"));
        QCOMPARE(w->secondarygriddisplay->rowCount(), 1);
        QCOMPARE(w->secondarygriddisplay->item(0, 0)->text(), QString("sec-alpha.tld"));
        QCOMPARE(w->secondarygriddisplay->item(0, 1)->text(), QString("10.0.0.1"));
        QCOMPARE(w->primarygrid->toolTip(), QString("This is a Read Only Field"));
        QCOMPARE(w->primarygrid->editTriggers(), QAbstractItemView::NoEditTriggers);

        // The load enabled the server commands; the selection buttons wait.
        for (QWidget* b : std::initializer_list<QWidget*>{
                 w->StopServerBtn, w->StartServerBtn, w->ReloadDBBtn, w->ServerStatusBtn, w->ViewDataBaseBtn,
                 w->ViewStatsBtn, w->createprimwiz, w->createsecwiz, w->fastaddbtn, w->revmap, w->updatechangesbtn,
                 w->saveit, w->retrieve, w->addreversebtn})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        for (QAction* a : {w->DeleteSelected1, w->StopServer1, w->StartServer1, w->ReloadDatabase1, w->RestartServer1,
                           w->ViewDatabase1, w->ViewStatistics1, w->GetCacheFile1, w->BackupServer1, w->RestoreServer1})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Deleting a reverse zone needs a selection as well, so loading a server does not enable
        // this button.
        QVERIFY(!w->deletereversebtn->isEnabled());
        // Automatic Backup is on by default: the status bar says so.
        QCOMPARE(p.status, std::string("Data files have been saved."));
        // The progress window has to be put away again once the load has finished.
        QVERIFY(!p.progressShown);

        // Picking the other entry loads it.
        p.transcript.clear();
        w->servercombobox->setCurrentIndex(1);
        // Picking an entry sets the whole name at once, so no partial name is looked up and no
        // message appears.
        QVERIFY2(p.transcript.empty(), joined(p.transcript).c_str());
        QCOMPARE(w->servername->text(), QString("beta"));
        QCOMPARE(w->primarygrid->item(0, 0)->text(), QString("beta.tld"));

        // An emptied selector asks for a server and keeps the active one.
        w->servercombobox->lineEdit()->clear();
        // Looks at the last message alone, after the transcript was found empty for the pick
        // above.
        QCOMPARE(p.transcript.back(), std::string("message|Attention.|You must first select a server."));
        QCOMPARE(ws.maindata.tobelname, std::string("beta@beta.zone.tld."));
    }

    void setupFieldsAreCheckedWhenLeft() {
        ScriptedPrompter p;
        auto w = window(p);
        // Written after the window is built but before FormShow(), which is early enough because
        // the address is read there.
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        w->FormShow();
        Workspace& ws = w->workspace();

        struct Case {
            QLineEdit* edit;
            // The member pointer ties each edit field to its string in ws.main, so one loop can
            // check both sides of every case.
            std::string TdnsmainFields::*field;
            const char* typed;
            const char* message;  // empty: accepted
        };
        // The refused values differ in kind: "3600s" has a letter after digits, "x" has no digit,
        // and "99999999999" is all digits, so checking characters alone would let it pass.
        const Case cases[] = {
            {w->defaultretry, &vardolin::TdnsmainFields::defaultretry, "3600s",
             "You have entered an invalid character in your retry value on the setup page."},
            {w->defaultserial, &vardolin::TdnsmainFields::defaultserial, "x",
             "You have entered an invalid character in your starting S/N on the setup page."},
            {w->defaultminimum, &vardolin::TdnsmainFields::defaultminimum, "99999999999",
             "You have entered an invalid character in your time to live value on the setup page."},
            {w->defaultrefresh, &vardolin::TdnsmainFields::defaultrefresh, "10800", ""},
        };
        for (const Case& c : cases) {
            p.transcript.clear();
            // Typing adds to the text already there, so the field is emptied first.
            c.edit->clear();
            QTest::keyClicks(c.edit, c.typed);
            QCOMPARE(ws.main.*c.field, std::string(c.typed));  // typing reaches the working state
            // Another window taking the focus is not leaving the field.
            leave(c.edit, Qt::ActiveWindowFocusReason);
            QVERIFY(p.transcript.empty());
            leave(c.edit);
            // An empty string has the terminating zero as its first character, so this is false
            // for the accepted case.
            if (*c.message) {
                QCOMPARE(p.transcript, std::vector<std::string>{"message|Attention!|" + std::string(c.message)});
                QCOMPARE(c.edit->text(), QString());
                // A refusal empties the working value along with the field; if one of them kept
                // the text, they would disagree at the next save.
                QCOMPARE(ws.main.*c.field, std::string());
            } else {
                QVERIFY(p.transcript.empty());
                QCOMPARE(c.edit->text(), QString(c.typed));
            }
        }

        // "Update Defaults" stores the fields.
        QTest::keyClicks(w->findChild<QLineEdit*>("defaulthost1"), "www");
        // The box starts out checked, so one click switches automatic backup off and
        // "AutoBackup=false" must reach the file.
        QTest::mouseClick(w->autoback, Qt::LeftButton);
        QVERIFY(!ws.main.autoback);
        QTest::mouseClick(w->savedefaultserver, Qt::LeftButton);
        const std::string stored = settingsText();
        // The refresh value is the one that passed its check in the loop above, so it is still
        // there to be stored.
        QVERIFY(stored.find("Refresh=10800") != std::string::npos);
        QVERIFY(stored.find("Host Address 1=www") != std::string::npos);
        QVERIFY(stored.find("AutoBackup=false") != std::string::npos);
        QVERIFY(!p.progressShown);
    }

    // Two windows run one after the other on the same settings file. The first saves by closing;
    // the second has to read that value and then leave it alone on Exit.
    void closingSavesTheSettingsAndExitDoesNot() {
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        {
            ScriptedPrompter p;
            auto w = window(p);
            w->FormShow();
            QSignalSpy closed(w.get(), &ui::Tdnsmain::closed);
            QCOMPARE(w->defaultsecondary->toolTip(),
                     QString("Allows a default IP# for Primary DNS Server when setting up Secondaries."));
            QTest::keyClicks(w->defaultsecondary, "10.1.1.1");
            w->close();
            QCOMPARE(closed.count(), 1);
            QVERIFY(settingsText().find("Default Secondary=10.1.1.1") != std::string::npos);
            // The settings written at the start had no server section, so closing writes the
            // complete state and not just the changed field.
            QVERIFY(settingsText().find("Number of Servers=0") != std::string::npos);
        }
        {
            ScriptedPrompter p;
            auto w = window(p);
            w->FormShow();
            QCOMPARE(w->defaultsecondary->text(), QString("10.1.1.1"));
            QSignalSpy closed(w.get(), &ui::Tdnsmain::closed);
            // Without this the new digits would be added to the restored 10.1.1.1.
            w->defaultsecondary->clear();
            QTest::keyClicks(w->defaultsecondary, "10.2.2.2");
            w->Exit1->trigger();
            QCOMPARE(closed.count(), 1);
            // The file still has the address from the first window, which shows that Exit stored
            // nothing of the edit.
            QVERIFY(settingsText().find("Default Secondary=10.1.1.1") != std::string::npos);
        }
    }

    // The mail server's port and the STARTTLS requirement sit with the mail
    // settings of the Setup tab and reach the mail sender at once.
    void mailPortAndStartTlsAreSetOnTheSetupTab() {
        // A port given in the file shows that the field is filled from the settings. STARTTLS is
        // left out, so its box has to start unchecked.
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\nSMTP Port=2525\r\n");
        ScriptedPrompter p;
        auto w = window(p);
        w->FormShow();
        QCOMPARE(w->nicport->text(), QString("2525"));
        QVERIFY(!w->nictls->isChecked());
        w->nicport->clear();
        QTest::keyClicks(w->nicport, "587");
        QTest::mouseClick(w->nictls, Qt::LeftButton);
        // Checked before the save button is clicked: the edit reaches the mail settings while it
        // is typed.
        QCOMPARE(w->workspace().mail.port, 587);
        QVERIFY(w->workspace().mail.requireTls);
        QTest::mouseClick(w->savedefaultserver, Qt::LeftButton);
        QVERIFY(settingsText().find("SMTP Port=587") != std::string::npos);
        QVERIFY(settingsText().find("SMTP Require STARTTLS=true") != std::string::npos);
    }

    // The window can be resized and maximised; its size and place come back at
    // the next start, however the program ended.
    void sizeAndPlaceComeBackAtTheNextStart() {
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect placed;
        {
            ScriptedPrompter p;
            auto w = window(p);
            QVERIFY(w->minimumWidth() < w->maximumWidth());
            QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // Offset from the screen corner and 60 by 50 larger than the first size, so a window
            // that ignored the stored place could not match by chance.
            placed = QRect(screen.topLeft() + QPoint(40, 30), w->size() + QSize(60, 50));
            w->setGeometry(placed);
            // The window system may apply a new geometry with a delay, so the comparison is
            // retried until it holds or times out.
            QTRY_COMPARE(w->geometry(), placed);
            // The layout follows the window.
            QTRY_COMPARE(w->PageControl1->width(), w->centralWidget()->width());
            QVERIFY(w->PageControl1->width() >= placed.width() - 2);
            w->Exit1->trigger();  // Exit saves no settings, but the place is kept
            QVERIFY(settingsText().find("[Window]") != std::string::npos);
        }
        {
            ScriptedPrompter p;
            auto w = window(p);
            // Compared before show(): the constructor has already put the window in its place.
            QCOMPARE(w->geometry(), placed);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QCOMPARE(w->geometry(), placed);
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
            // Closed while maximised. The stored geometry has to remain the normal one, because
            // the next window returns to it.
            w->close();
        }
        {
            ScriptedPrompter p;
            auto w = window(p);
            // The maximised state is set on the window before it is shown; the check after show()
            // confirms that it takes effect.
            QVERIFY(w->windowState() & Qt::WindowMaximized);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QTRY_VERIFY(w->isMaximized());
            w->showNormal();
            QTRY_COMPARE(w->geometry(), placed);  // back to the size it had before
            w->close();
        }
        // A damaged value or a place on no screen: the first size, centred.
        for (const std::string value : {"10,10,0,0", "x,1,2,3", "-90000,-90000,800,600"}) {
            platform::writeFileAtomic(settings, "[Window]\r\nMain Geometry=" + value + "\r\n");
            ScriptedPrompter p;
            auto w = window(p);
            QVERIFY2(screen.contains(w->geometry().center()), value.c_str());
            // On a screen narrower than 980 the width is limited by the screen, so the expected
            // minimum follows it.
            QVERIFY2(w->width() >= std::min(980, screen.width()), value.c_str());
            // With the centre also on the screen, this keeps the title bar's left end within
            // reach.
            QVERIFY2(screen.contains(w->geometry().topLeft()), value.c_str());
        }
    }

    void debugSwitchLogsAroundAServerLoad() {
        writeServers();
        ScriptedPrompter p;
        auto w = window(p);
        w->FormShow();
        const std::filesystem::path log = w->workspace().debug.file();
        // The log file is created when logging is switched on, not at start-up; init() removed any
        // left by an earlier run.
        QVERIFY(!std::filesystem::exists(log));

        w->Dbug->trigger();
        QCOMPARE(p.transcript.back(), std::string("message|Attention!|Vardolin Debug Logging Activated."));
        QVERIFY(w->workspace().debug.on());
        // The load happens between the two switches, so its begin and end lines have to lie within
        // the activation and deactivation lines.
        w->servercombobox->setCurrentIndex(0);
        w->Dbug->trigger();
        QCOMPARE(p.transcript.back(), std::string("message|Attention!|Vardolin Debug Logging Disabled."));
        QVERIFY(!w->workspace().debug.on());

        const auto lines = platform::splitLines(platform::readFile(log).value_or(""));
        // Activation, begin, end and deactivation make four lines. This check also has to come
        // first, because the ones below index into the list.
        QVERIFY(lines.size() >= 4);
        QVERIFY(lines.front().rfind("Vardolin Debug Log Activated At ", 0) == 0);
        // A line longer than the fixed text shows that something was written after "At ".
        QVERIFY(lines.front().size() > std::string("Vardolin Debug Log Activated At ").size());
        QVERIFY(lines.back().rfind("Vardolin Debug Log Deactivated At ", 0) == 0);
        QCOMPARE(lines[1], std::string("--Begin LoadServer Main"));
        QCOMPARE(lines[lines.size() - 2], std::string("--End LoadServer Main"));
        // The shortcut is the only way in: no menu shows it.
        QCOMPARE(w->Dbug->shortcut(), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace));
        // An action answers to its shortcut only when attached to a widget, so it has to belong to
        // the window itself.
        QVERIFY(w->Dbug->associatedObjects().contains(w.get()));
    }

    void resetDomainDefaultsClearsTheFlags() {
        ScriptedPrompter p;
        auto w = window(p);
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        w->FormShow();
        Workspace& ws = w->workspace();
        // These flags carry an answer over to later questions; the reset has to return both to the
        // empty string.
        ws.createprimary.nameall = "YES";
        ws.createprimary.hostall = "YES";
        w->ResetDomainDefaults1->trigger();
        QCOMPARE(p.transcript.back(), std::string("message|Attention!|Your domain edit defaults have been reset."));
        QCOMPARE(ws.createprimary.nameall, std::string());
        QCOMPARE(ws.createprimary.hostall, std::string());
    }

    void driveTableIsEditedAndStored() {
        ScriptedPrompter p;
        auto w = window(p);
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        w->FormShow();
        Workspace& ws = w->workspace();

        // Finds the entry by its letter, so the test does not depend on its position in the list.
        w->driveletter->setCurrentIndex(w->driveletter->findData("D"));
        // A relative path is refused, with one message and no entry for D; the absolute path below
        // is accepted.
        QTest::keyClicks(w->drivefolder, "relative/d");
        QTest::mouseClick(w->driveset, Qt::LeftButton);
        QCOMPARE(p.transcript.size(), size_t(1));  // refused: not a folder of this computer
        QVERIFY(!ws.drives.folder('D'));

        w->drivefolder->setText("/srv/dns/d");
        QTest::mouseClick(w->driveset, Qt::LeftButton);
        QCOMPARE(ws.drives.folder('D').value_or(""), std::string("/srv/dns/d"));
        QCOMPARE(w->drivegrid->rowCount(), 1);
        QCOMPARE(w->drivegrid->item(0, 0)->text(), QString("D:"));
        QCOMPARE(w->drivegrid->item(0, 1)->text(), QString("/srv/dns/d"));
        QTest::mouseClick(w->savedefaultserver, Qt::LeftButton);
        // The section is matched as a block: D follows the heading directly, so no other drive was
        // written before it.
        QVERIFY(settingsText().find("[Drives]\r\nD=/srv/dns/d\r\n") != std::string::npos);

        QTest::mouseClick(w->driveremove, Qt::LeftButton);
        // Removal reaches the working state at once, with no save needed, and the row leaves the
        // grid with it.
        QVERIFY(!ws.drives.folder('D'));
        QCOMPARE(w->drivegrid->rowCount(), 0);
    }

    void helpOpensWithoutAnActiveWindow() {
        ui::HelpSystem help;
        // States the condition under test: with no active window there is nothing for the help
        // window to attach to.
        QVERIFY(!QApplication::activeWindow());
        help.showTopic(ui::kHelpDriveMapping);
        // 1091 is also the topic that the mapping dialog reports for itself, so both lead to the
        // same page.
        QCOMPARE(help.shownTopic(), 1091);
        help.showTopic(4711);  // no such page: the contents
        QCOMPARE(help.shownTopic(), int(ui::kHelpContents));
        QVERIFY(help.window()->isVisible());
    }

    // The two web pages: opened in the browser when one starts, a message
    // naming the address when none can be.
    void webPagesSayWhenNoBrowserStarts() {
        ScriptedPrompter p;
        auto w = window(p);
        // Qt calls the handler by its name through the meta-object, which is why openInBrowser()
        // has to be declared as a slot.
        QDesktopServices::setUrlHandler("https", this, "openInBrowser");
        w->HomePage1->trigger();
        w->QuenforWebsite1->trigger();
        // Removed before the second half, which has to go through the ordinary search for a
        // browser.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(opened, QStringList({"https://www.quenfor.example/vardolin/", "https://www.quenfor.example/"}));
        QVERIFY(p.transcript.empty());

        // No browser on the path at all.
        const QByteArray path = qgetenv("PATH");
        // The program folder was created by window() and holds no files in this test, so no
        // browser can be found there.
        qputenv("PATH", (files->path() / "prog").string().c_str());
        w->HomePage1->trigger();
        // Restored before the comparison, because a failed QCOMPARE returns at once and would
        // leave the short path to the tests that follow.
        qputenv("PATH", path);
        QCOMPARE(p.transcript,
                 std::vector<std::string>{"message|Attention!|No web browser could be started to show "
                                          "https://www.quenfor.example/vardolin/. Open that address in your web "
                                          "browser."});
    }

    void f1OpensTheTopicOfTheFocusedControl() {
        ScriptedPrompter p;
        auto w = window(p);
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=a@b.c\r\n");
        // Uses show() where most tests call FormShow() directly, because the key press needs a
        // window on the screen. The start-up work then follows by itself and is awaited below.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(w->formShown());
        QVERIFY2(!w->help().folder().isEmpty(), "help pages not found");

        w->activateWindow();
        w->servercombobox->setFocus();
        // The key goes to the edit field inside the selector; the topic has to be found from there
        // as that of the selector.
        QTest::keyClick(w->servercombobox->lineEdit(), Qt::Key_F1);
        QCOMPARE(w->help().shownTopic(), int(ui::kHelpServerSelector));
        QVERIFY(w->help().window()->isVisible());

        // Within the modal mapping dialog, its own topic; the help window is usable.
        ui::Tmapdialog& map = w->mapdialog();
        map.prepare("F");
        // Queued before exec(), which blocks; the callback runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(map.ComboBox1->lineEdit(), Qt::Key_F1);
            // A modal dialog blocks the other windows but not its own children, so the help window
            // has to become a child of the dialog to stay usable.
            QCOMPARE(w->help().window()->parentWidget(), &map);
            // Ends exec() below; without it the test would hang.
            map.reject();
        });
        map.exec();
        QCOMPARE(w->help().shownTopic(), 1091);
        w->help().window()->close();
    }
};

QTEST_MAIN(DnsmainTest)
#include "dnsmain_qttest.moc"
