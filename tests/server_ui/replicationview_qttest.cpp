// The replication window: one row per primary zone, a column for the zone
// file's serial, the primary and each listed secondary; a server that does
// not answer is shown so, within the bounded wait.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "server/bootfile.h"
#include "server/catalog.h"
#include "server/namedconf.h"
#include "server/ui/replicationview.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using vardolin::ui::ReplicationView;

namespace {

// A UDP port of 127.0.0.1 bound for the life of the object and never read:
// queries to it go unanswered.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The port in `a` is still 0, so bind lets the kernel pick a free one and getsockname
        // reads back which. If either call fails, port_ stays 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

class ReplicationViewTest : public QObject {
    Q_OBJECT

private slots:
    void zonesByServersWithTheirAnswers() {
        TempDir dir;
        ScriptedPrompter p;
        Workspace ws{p};
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        dir.write("DNS/cache.dns", "");
        dir.write("DNS/zone.tld.dns", "@ IN SOA ns1.zone.tld. admin.zone.tld. ( 2026010105 2 3 4 5 )\r\n");
        // Without an SOA there is no serial to show, so this zone's row must read "unreadable"
        // while still being counted among the zones.
        dir.write("DNS/other.tld.dns", "; no SOA\r\n");
        // Four backslashes in the source become two in the boot file. The order of the primary
        // lines matters, because the checks below expect zone.tld in row 0 and other.tld in row 1.
        dir.write("WINNT/named.boot",
                  "directory C:\\\\DNS\r\ncache . cache.dns\r\nprimary zone.tld zone.tld.dns\r\n"
                  "primary other.tld other.tld.dns\r\n");
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        QVERIFY(LoadBootFile(ws, false));

        // Both sockets are bound at once, so the two port numbers differ and the column headers
        // can be told apart. Being declared before the view, they are destroyed after it and stay
        // bound for as long as it exists.
        SilentPort primary, secondary;
        Bind9Settings b;
        b.listenAddress = "127.0.0.1";
        b.listenPort = primary.port();
        b.catalog.publish = true;
        b.catalog.secondaries = {"127.0.0.1 port " + std::to_string(secondary.port())};
        // The settings are stored under the name in tobelname, so that must be set first, and the
        // view is built only once they are saved.
        QVERIFY(SaveBind9Settings(ws, ws.maindata.tobelname, b));

        ReplicationView view(ws);
        view.show();
        // The macro keeps the event loop running while it polls, so the window can work through
        // the unanswered queries; it fails if two rows have not arrived after 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(view.report().rows.size() == 2, 10000);
        QCOMPARE(view.windowTitle(), QString("Replication - alpha@alpha.zone.tld."));
        QCOMPARE(view.table->rowCount(), 2);
        // Zone name, the file's serial, the primary and the one secondary make four columns.
        QCOMPARE(view.table->columnCount(), 4);
        QCOMPARE(view.table->horizontalHeaderItem(2)->text(), QString("primary 127.0.0.1 port %1").arg(primary.port()));
        QCOMPARE(view.table->horizontalHeaderItem(3)->text(), QString("127.0.0.1 port %1").arg(secondary.port()));
        QCOMPARE(view.table->item(0, 0)->text(), QString("zone.tld"));
        QCOMPARE(view.table->item(0, 1)->text(), QString("2026010105"));
        QCOMPARE(view.table->item(1, 1)->text(), QString("unreadable"));
        QCOMPARE(view.table->item(0, 3)->text(), QString("no answer"));
        // A secondary that gives no answer counts as not current, hence 0 even though zone.tld has
        // a readable serial.
        QCOMPARE(view.summary->text(), QString("0 of 2 zones are current on the secondary."));
        QVERIFY(view.refreshbtn->isEnabled());
    }
};

QTEST_MAIN(ReplicationViewTest)
#include "replicationview_qttest.moc"
