// The BIND 9 settings on "Addl Properties", driven through their controls: a
// boot-file load shows the server's stored settings, a change is stored at
// once and written into named.conf, a refused value goes back.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "server/ui/advadd.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

// Two servers on drive C: alpha (C:\WINNT\named.boot) and beta
// (C:\BETA\named.boot), both with the data directory C:\DNS.
struct Servers {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};

    // cache.dns must exist because both boot files name it in their cache line. The backslashes
    // are doubled twice, once for C++ and once for the boot file, which stores C:\\DNS.
    Servers() {
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        dir.write("DNS/cache.dns", "");
        for (const char* folder : {"WINNT", "BETA"})
            dir.write(std::string(folder) + "/named.boot",
                      platform::joinLinesCrLf({"directory C:\\\\DNS", "cache . cache.dns"}));
    }

    // Selects the server through tobelname and tobeloaded, which LoadBootFile reads from the
    // workspace. The transcript is emptied afterwards, so a test sees only the dialogs its own
    // input causes.
    bool load(const std::string& key, const std::string& boot) {
        ws.maindata.tobelname = key;
        ws.maindata.tobeloaded = boot;
        const bool ok = LoadBootFile(ws, false);
        p.transcript.clear();
        return ok;
    }
};

}  // namespace

class Bind9PanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Servers> s;
    // Declared after s, so it is destroyed first; the panels inside were built on the workspace in
    // s.
    std::unique_ptr<QWidget> window;
    // Both panels belong to the window as their Qt parent. These are plain pointers, valid from
    // open() until cleanup() resets the window.
    ui::BootOptionsPanel* boot = nullptr;
    ui::Bind9SettingsPanel* panel = nullptr;

    // Called at the start of each test. The settings panel is given the boot panel, so that one
    // has to be created first.
    void open() {
        s = std::make_unique<Servers>();
        window = std::make_unique<QWidget>();
        boot = new ui::BootOptionsPanel(s->ws, window.get());
        panel = new ui::Bind9SettingsPanel(s->ws, boot, window.get());
        panel->move(0, 360);
        window->resize(560, 600);
        window->show();
        // Focus and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Types into an edit and leaves it with Return, as a user does.
    static void typeInto(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

private slots:
    // Qt Test runs this after each test function. The window goes before the servers, because its
    // panels use their workspace.
    void cleanup() {
        window.reset();
        s.reset();
    }

    void disabledUntilALoadThenShowsEachServersSettings() {
        open();
        QVERIFY(!panel->isEnabled());
        QCOMPARE(panel->title(), QString("BIND 9 Server"));

        // Stored before any load and different from the values alpha shows in five places, so the
        // second load below proves that the panel is refilled and keeps nothing of alpha.
        Bind9Settings beta;
        beta.listenAddress = "127.0.0.1";
        beta.listenPort = 5301;
        beta.notify = false;
        beta.systemService = true;
        QVERIFY(SaveBind9Settings(s->ws, "beta@beta.zone.tld.", beta));

        // Nothing was stored for alpha, so the panel shows the defaults, such as port 53 and rndc
        // port 953.
        QVERIFY(s->load("alpha@alpha.zone.tld.", "C:\\WINNT\\named.boot"));
        QVERIFY(panel->isEnabled());
        QCOMPARE(panel->listenaddress->text(), QString());
        QCOMPARE(panel->listenport->value(), 53);
        QVERIFY(panel->notify->isChecked());
        QCOMPARE(panel->rndcaddress->text(), QString("127.0.0.1"));
        QCOMPARE(panel->rndcport->value(), 953);
        QVERIFY(!panel->systemservice->isChecked());

        QVERIFY(s->load("beta@beta.zone.tld.", "C:\\BETA\\named.boot"));
        QCOMPARE(panel->listenaddress->text(), QString("127.0.0.1"));
        QCOMPARE(panel->listenport->value(), 5301);
        QVERIFY(!panel->notify->isChecked());
        QVERIFY(panel->systemservice->isChecked());
    }

    void changesAreStoredAndWrittenAtOnce() {
        open();
        QVERIFY(s->load("alpha@alpha.zone.tld.", "C:\\WINNT\\named.boot"));
        typeInto(panel->listenaddress, "127.0.0.1");
        panel->listenport->setFocus();
        // Replaces the 53 already shown; without the selection the digits would be added to it.
        panel->listenport->selectAll();
        QTest::keyClicks(panel->listenport, "5399");
        QTest::keyClick(panel->listenport, Qt::Key_Return);
        // The box starts out checked, so one click turns notify off.
        QTest::mouseClick(panel->notify, Qt::LeftButton);

        const Bind9Settings stored = LoadBind9Settings(s->ws, "alpha@alpha.zone.tld.");
        QCOMPARE(stored.listenAddress, std::string("127.0.0.1"));
        QCOMPARE(stored.listenPort, 5399);
        QVERIFY(!stored.notify);
        // named.conf lies beside the server's boot file, and no save step was needed to get it
        // written.
        const std::string conf = s->dir.read("WINNT/named.conf");
        QVERIFY2(conf.find("\tlisten-on port 5399 { 127.0.0.1; };\n") != std::string::npos, conf.c_str());
        QVERIFY2(conf.find("\tnotify no;\n") != std::string::npos, conf.c_str());
        QVERIFY(s->p.transcript.empty());
    }

    void aRefusedValueGoesBack() {
        open();
        QVERIFY(s->load("alpha@alpha.zone.tld.", "C:\\WINNT\\named.boot"));
        // Taken after the load, so that any later difference could only come from the refused
        // value.
        const std::string before = s->dir.read("settings.ini");
        // A host name is not enough: the field accepts an IPv4 or IPv6 address. Return commits the
        // text, which triggers the check.
        typeInto(panel->rndcaddress, "rndc.example");
        QCOMPARE(s->p.transcript,
                 std::vector<std::string>{
                     "message|Re-Enter.|The rndc address 'rndc.example' is not an IPv4 or IPv6 address."});
        QCOMPARE(panel->rndcaddress->text(), QString("127.0.0.1"));
        QCOMPARE(s->dir.read("settings.ini"), before);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(Bind9PanelTest)
#include "bind9panel_qttest.moc"
