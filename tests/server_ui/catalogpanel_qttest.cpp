// The catalog zone settings group driven through its controls: what is
// enabled, adding and deleting secondaries, and "Apply" storing the settings
// and writing the catalog zone beside the zones.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "server/bootfile.h"
#include "server/catalog.h"
#include "server/namedconf.h"
#include "server/ui/catalogpanel.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using vardolin::ui::CatalogPanel;

namespace {

// The rows come in list order with repeats kept, so comparing the result with a QStringList checks
// order and duplicates too.
QStringList listTexts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Server "alpha" with the primary zone zone.tld, loaded.
struct Server {
    // Members are built in this order and destroyed in reverse: ws is constructed from p, so p
    // must be declared before it, and the directory outlives both.
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};

    Server() {
        // Drive C: stands for the temporary directory, so C:\DNS\zone.tld.dns in the boot file is
        // DNS/zone.tld.dns below it.
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        dir.write("DNS/cache.dns", "");
        dir.write("DNS/zone.tld.dns", "@ IN SOA ns1.zone.tld. admin.zone.tld. 1 2 3 4 5\r\n");
        // The boot file holds its directory with doubled backslashes (C:\\DNS), hence four in the
        // literal, while the path set below has single ones.
        dir.write("WINNT/named.boot", "directory C:\\\\DNS\r\ncache . cache.dns\r\nprimary zone.tld zone.tld.dns\r\n");
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        // This full name is also the key under which the tests read the stored settings back.
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
    }
};

}  // namespace

class CatalogPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Server> s;
    // Declared after s because the panel is constructed on s->ws and must be destroyed first.
    std::unique_ptr<CatalogPanel> panel;

    // A failed QVERIFY here returns from open() only; the calling test goes on. Clearing the
    // transcript after loading leaves just the messages caused by the panel.
    void open(bool load = true) {
        s = std::make_unique<Server>();
        if (load) {
            QVERIFY(LoadBootFile(s->ws, false));
            s->p.transcript.clear();
        }
        panel = std::make_unique<CatalogPanel>(s->ws);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

private slots:
    // Qt Test runs this after each test function, also a failed one. The panel goes first because
    // it was built on the server's workspace.
    void cleanup() {
        panel.reset();
        s.reset();
    }

    void nothingIsEnabledWithoutAServer() {
        open(false);
        // Server's constructor has set a name even when nothing is loaded, so it is cleared here
        // and the panel told to read it again.
        s->ws.maindata.tobelname.clear();
        panel->refresh();
        QVERIFY(!panel->publish->isEnabled());
        QVERIFY(!panel->follow->isEnabled());
        QVERIFY(!panel->apply->isEnabled());
    }

    void eachChoiceEnablesItsOwnFields() {
        open();
        QVERIFY(panel->publish->isEnabled());
        QVERIFY(panel->apply->isEnabled());
        QVERIFY(!panel->zoneName->isEnabled());
        QVERIFY(!panel->primary->isEnabled());
        // The default name is shown where none is typed.
        QCOMPARE(panel->zoneName->placeholderText(), QString("catalog.zone.tld."));
        panel->publish->click();
        QVERIFY(panel->zoneName->isEnabled());
        QVERIFY(panel->secondary->isEnabled());
        QVERIFY(!panel->delsecondary->isEnabled());  // nothing selected
        QVERIFY(!panel->primary->isEnabled());
        // Follow is clicked while publish is still ticked: the two are independent choices, not
        // alternatives.
        panel->follow->click();
        QVERIFY(panel->primary->isEnabled());
        QVERIFY(panel->followZone->isEnabled());
    }

    void secondariesAreAddedCheckedAndDeleted() {
        open();
        panel->publish->click();
        QTest::keyClicks(panel->secondary, "127.0.0.1#5301");
        panel->addsecondary->click();
        QTest::keyClicks(panel->secondary, "127.0.0.1 port 5301");  // the same one again
        QTest::keyClick(panel->secondary, Qt::Key_Return);
        QCOMPARE(listTexts(panel->secondaries), QStringList{"127.0.0.1 port 5301"});
        QVERIFY(panel->secondary->text().isEmpty());

        QTest::keyClicks(panel->secondary, "ns2.zone.tld");
        panel->addsecondary->click();
        // A host name is refused with a message, and the text stays in the field to be corrected;
        // an accepted address empties it.
        QCOMPARE(s->p.transcript, (std::vector<std::string>{
                                      "message|Attention!|\"ns2.zone.tld\" is not an address (write it as 192.0.2.7, "
                                      "or 192.0.2.7 port 5301 for another port)."}));
        QCOMPARE(panel->secondary->text(), QString("ns2.zone.tld"));
        QCOMPARE(panel->secondaries->count(), 1);

        panel->secondaries->item(0)->setSelected(true);
        QVERIFY(panel->delsecondary->isEnabled());
        panel->delsecondary->click();
        QCOMPARE(panel->secondaries->count(), 0);
    }

    void applyStoresTheSettingsAndWritesTheCatalog() {
        open();
        QSignalSpy changed(panel.get(), &CatalogPanel::changed);
        panel->publish->click();
        // An address typed but not added counts.
        QTest::keyClicks(panel->secondary, "192.0.2.9");
        panel->apply->click();
        QCOMPARE(changed.count(), 1);
        QVERIFY(s->p.transcript.empty());
        const CatalogSettings stored = LoadBind9Settings(s->ws, "alpha@alpha.zone.tld.").catalog;
        QVERIFY(stored.publish);
        QCOMPARE(stored.secondaries, std::vector<std::string>{"192.0.2.9"});
        QCOMPARE(listTexts(panel->secondaries), QStringList{"192.0.2.9"});
        // The file lands in the data directory the boot file names, and its name is the zone name
        // with "cat" after the final dot: catalog.zone.tld. gives catalog.zone.tld.cat.
        const std::string catalog = s->dir.read("DNS/catalog.zone.tld.cat");
        QVERIFY2(catalog.find("\tPTR\tzone.tld.") != std::string::npos, catalog.c_str());
        const std::string conf = s->dir.read("WINNT/named.conf");
        QVERIFY2(conf.find("zone \"catalog.zone.tld.\"") != std::string::npos, conf.c_str());

        // A refused value stores nothing.
        panel->follow->click();
        QTest::keyClicks(panel->primary, "primary.zone.tld");
        panel->apply->click();
        // The count is still the 1 from the first Apply, and the single transcript entry is the
        // refusal of the host name.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s->p.transcript.size(), size_t(1));
        QVERIFY(!LoadBind9Settings(s->ws, "alpha@alpha.zone.tld.").catalog.follow);

        // Shown again, the group reads what is stored.
        panel->hide();
        // Showing the panel reloads it, which drops the follow tick and the primary typed but
        // never stored.
        panel->show();
        QVERIFY(!panel->follow->isChecked());
        QVERIFY(panel->primary->text().isEmpty());
    }
};

QTEST_MAIN(CatalogPanelTest)
#include "catalogpanel_qttest.moc"
