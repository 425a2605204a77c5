// Every view shows what the files hold after the commands that change them
// (Fast Add, the zone wizard, Restore Server, Delete Server), and the window keeps turning
// while a large server is loaded and backed up.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include "admin/ui/delserver.h"
#include "app/dnsmain.h"
#include "core/ui/longwork.h"
#include "platform/files.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/ui/fastsrc.h"
#include "zones/ui/newprimfile.h"
#include "zones/ui/primtree.h"
#include "zones/ui/wizprimzone.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

constexpr int kHosts = 3;  // "Host Addresses" among a zone's categories

std::string zoneText(const std::string& zone, const std::vector<std::string>& hosts) {
    std::string t = ";[SOA]\r\n" + zone + ". IN     SOA     ns1." + zone + ". admin." + zone +
                    ". (\r\n1\r\n3600\r\n600\r\n86400\r\n3600 )\r\n" + zone + ".     IN     NS     ns1." + zone +
                    ".\r\n";
    for (const std::string& h : hosts) t += h + "." + zone + ".     IN     A     10.0.0.1 \r\n";
    return t;
}

// Acts on the modal window named `name` once it is the one open.
void whenWindow(const QString& name, std::function<void(QWidget*)> act) {
    QTimer::singleShot(10, [name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name) act(w);
        else whenWindow(name, act);
    });
}

QStringList itemsOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

QStringList column0(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)) out << grid->item(r, 0)->text();
    return out;
}

}  // namespace

class ViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> home;
    std::unique_ptr<TempDir> files;
    std::filesystem::path settings;

    std::unique_ptr<ui::Tdnsmain> window(ScriptedPrompter& p) {
        auto w = std::make_unique<ui::Tdnsmain>(p);
        std::filesystem::create_directories(files->path() / "prog");
        Workspace& ws = w->workspace();
        ws.main.exepath = ws.main.path = ws.cwd = (files->path() / "prog").string();
        w->FormShow();
        return w;
    }

    // Servers on drive C, each with its boot file and its data directory
    // C:\NAME\zones holding the cache file and the zone files.
    void writeServers(const std::vector<std::string>& names) {
        std::string list;
        for (size_t i = 0; i < names.size(); ++i)
            list += "Server " + std::to_string(i) + "=" + names[i] + "@" + names[i] + ".zone.tld.     C:\\" + names[i] +
                    "\\named.boot\r\n";
        platform::writeFileAtomic(settings,
                                  "[Initialization]\r\nE-Mail Address=hostmaster@zone.tld\r\n"
                                  "Version=1.50\r\n[Servers]\r\nNumber of Servers=" +
                                      std::to_string(names.size()) + "\r\n" + list +
                                      "[Drives]\r\nC=" + (files->path() / "c").string() + "\r\n");
        for (const std::string& n : names) {
            files->write("c/" + n + "/zones/cache.dns", "; root cache\r\n");
            files->write("c/" + n + "/zones/" + n + ".tld.dns", zoneText(n + ".tld", {"ns1"}));
            files->write("c/" + n + "/named.boot", "directory C:\\\\" + n +
                                                       "\\\\zones\r\ncache . cache.dns\r\n"
                                                       "primary     " +
                                                       n + ".tld     " + n + ".tld.dns\r\n");
        }
    }

private slots:
    void initTestCase() {
        home = std::make_unique<TempDir>();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            std::filesystem::create_directories(home->path() / v);
            setenv(v, (home->path() / v).c_str(), 1);
        }
        settings = home->path() / "XDG_CONFIG_HOME" / "vardolin" / "settings.ini";
        std::filesystem::create_directories(settings.parent_path());
    }

    void init() { files = std::make_unique<TempDir>(); }

    void fastAddShowsTheNewZonesInTheServerInfoGrid() {
        writeServers({"alpha"});
        ScriptedPrompter p;
        auto w = window(p);
        w->servercombobox->setCurrentIndex(0);
        QCOMPARE(column0(w->primarygrid), QStringList{"alpha.tld"});
        auto& m = w->workspace().main;
        m.defaultns1 = "ns1.alpha.tld";
        m.defaultserial = "1", m.defaultrefresh = "3600", m.defaultretry = "600", m.defaultexpire = "86400",
        m.defaultminimum = "3600";

        p.button(Button::OK);  // "2 zones have been added to your server."
        whenWindow("fastadd", [](QWidget* d) {
            auto* dialog = static_cast<ui::Tfastadd*>(d);
            for (const char* zone : {"new1.com", "new2.com"}) {
                dialog->newname->setText(zone);
                dialog->Add->click();
            }
            dialog->GO->click();
            if (dialog->isVisible()) dialog->BitBtn1->click();  // GO failed: the test says why below
        });
        w->fastaddbtn->click();
        QVERIFY2(p.allAnswersUsed(), p.transcript.empty() ? "" : p.transcript.back().c_str());
        QCOMPARE(column0(w->primarygrid), (QStringList{"alpha.tld", "new1.com", "new2.com"}));
        QCOMPARE(w->primaryZones->model()->rowCount(), 3);
    }

    void zoneOfTheWizardShowsInTheServerInfoGridOnceTheWizardIsLeft() {
        writeServers({"alpha"});
        ScriptedPrompter p;
        auto w = window(p);
        w->servercombobox->setCurrentIndex(0);
        // What the wizard leaves on disk for a zone it made.
        files->write("c/alpha/zones/made.tld.dns", zoneText("made.tld", {"ns1"}));
        files->write("c/alpha/named.boot",
                     "directory C:\\alpha\\zones\r\ncache . cache.dns\r\n"
                     "primary     alpha.tld     alpha.tld.dns\r\n"
                     "primary     made.tld     made.tld.dns\r\n");
        emit w->zoneCommands->primarywiz->left();
        QCOMPARE(column0(w->primarygrid), (QStringList{"alpha.tld", "made.tld"}));
        QCOMPARE(w->primaryZones->model()->rowCount(), 2);
    }

    void restoreShowsTheRestoredFilesInTheZoneTree() {
        writeServers({"alpha"});
        ScriptedPrompter p;
        auto w = window(p);
        w->servercombobox->setCurrentIndex(0);  // the automatic backup holds ns1 only
        QVERIFY(std::filesystem::exists(files->path() / "c/alpha/zones/dnsbackup/alpha.tld.dns"));

        // A host added after the backup, shown in the tree.
        files->write("c/alpha/zones/alpha.tld.dns", zoneText("alpha.tld", {"ns1", "gone"}));
        auto* model = w->primaryZones->model();
        w->TreeView1->expand(model->indexOf(NodeRef{0}));
        w->TreeView1->expand(model->indexOf(NodeRef{0, kHosts}));
        QCOMPARE(model->rowCount(model->indexOf(NodeRef{0, kHosts})), 2);

        p.button(Button::Yes);  // replace the files
        w->RestoreServer1->trigger();
        QCOMPARE(p.transcript.back(), std::string("message|Attention!|Restore completed successfully."));
        QVERIFY(platform::readFile(files->path() / "c/alpha/zones/alpha.tld.dns")->find("gone") == std::string::npos);

        // The tree was read anew: the host the restore removed is gone and
        // no node of it is left to edit.
        w->TreeView1->expand(model->indexOf(NodeRef{0}));
        w->TreeView1->expand(model->indexOf(NodeRef{0, kHosts}));
        const QModelIndex hosts = model->indexOf(NodeRef{0, kHosts});
        QCOMPARE(model->rowCount(hosts), 1);
        QVERIFY(!model->index(0, 0, hosts).data().toString().contains("gone"));
        QVERIFY(!model->indexOf(NodeRef{0, kHosts, 1}).isValid());
        QCOMPARE(column0(w->primarygrid), QStringList{"alpha.tld"});
    }

    void deletedServerLeavesTheSelectorAndTheDeletionDialog() {
        writeServers({"alpha", "beta"});
        ScriptedPrompter p;
        auto w = window(p);
        w->servercombobox->setCurrentIndex(0);
        QCOMPARE(w->servername->text(), QString("alpha"));

        whenWindow("deleteserverfrm", [](QWidget* d) {
            auto* dialog = static_cast<ui::Tdeleteserverfrm*>(d);
            QCOMPARE(dialog->serverlist->count(), 2);
            dialog->serverlist->setCurrentRow(1);  // beta
            whenWindow("deleteconfirm", [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
            dialog->deleteserver->click();
        });
        w->DeleteServerBtn->click();
        QCOMPARE(p.transcript.back(), std::string("message|Attention!|Your server has been successfully deleted."));
        QVERIFY(!std::filesystem::exists(files->path() / "c/beta/named.boot"));

        // The selector lists alpha alone and still shows it as the active server.
        QCOMPARE(itemsOf(w->servercombobox), QStringList{"alpha"});
        QCOMPARE(w->servercombobox->currentText(), QString("alpha"));
        QCOMPARE(w->servername->text(), QString("alpha"));
        QCOMPARE(column0(w->primarygrid), QStringList{"alpha.tld"});

        // The deletion dialog, opened again, lists only alpha.
        auto* dialog = w->findChild<ui::Tdeleteserverfrm*>();
        QVERIFY(dialog);
        dialog->prepare();
        QCOMPARE(dialog->serverlist->count(), 1);
        QCOMPARE(dialog->serverlist->item(0)->text(), QString("alpha"));
    }

    // Selecting a server of 10,000 zones with Automatic Backup on: the window's
    // events keep being handled while the load and the backup run.
    void windowKeepsTurningWhileALargeServerLoadsAndBacksUp() {
        constexpr int kZones = 10000;
        writeServers({"big"});
        std::string boot = "directory C:\\\\big\\\\zones\r\ncache . cache.dns\r\n";
        const std::filesystem::path data = files->path() / "c/big/zones";
        for (int i = 0; i < kZones; ++i) {
            const std::string zone = "z" + std::to_string(i) + ".tld";
            std::ofstream(data / (zone + ".dns"), std::ios::binary) << zoneText(zone, {"ns1"});
            boot += "primary     " + zone + "     " + zone + ".dns\r\n";
        }
        files->write("c/big/named.boot", boot);

        ScriptedPrompter p;
        auto w = window(p);
        QVERIFY(w->workspace().main.autoback);

        // Ticks of a timer while the work runs: the longest time between two.
        QElapsedTimer clock;
        qint64 last = -1, longest = 0;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, [&] {
            if (!ui::LongWork::active()) return;
            const qint64 now = clock.elapsed();
            if (last >= 0) longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        clock.start();
        ticker.start();
        w->servercombobox->setCurrentIndex(0);
        ticker.stop();

        // The work was done ...
        QCOMPARE(w->primaryZones->model()->rowCount(), kZones);
        QCOMPARE(w->primarygrid->rowCount(), kZones);
        QVERIFY(std::filesystem::exists(data / "dnsbackup" / "z9999.tld.dns"));
        QCOMPARE(p.status, std::string("Data files have been saved."));
        // ... while the event loop kept turning: it never stood still for
        // longer than a moment (on a window's thread that did the work itself
        // there would be no tick at all until the end).
        QVERIFY2(ticks >= 5, qPrintable(QString("%1 ticks").arg(ticks)));
        QVERIFY2(longest < 500, qPrintable(QString("%1 ms without a tick").arg(longest)));
        qInfo("%d ticks during the work, at most %lld ms apart", ticks, longest);
    }
};

QTEST_MAIN(ViewsTest)
#include "views_qttest.moc"
