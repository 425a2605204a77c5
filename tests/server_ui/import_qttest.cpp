// The imports on real windows: the Windows directory question behind the
// dialog port, the one-line input box, and a take-over run from the wizard's
// button.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "admin/ui/import.h"
#include "admin/ui/newserver.h"
#include "core/settings.h"
#include "core/ui/qtprompter.h"
#include "core/workspace.h"
#include "server/ui/dirquest.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

// Runs `act` on the modal window as soon as it is open.
void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        if (QWidget* w = QApplication::activeModalWidget()) act(w);
        else whenModal(act);
    });
}

// Runs `act` on the modal window as soon as one that `wanted` accepts is open.
void whenModalIs(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act) {
    QTimer::singleShot(10, [wanted, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && wanted(w)) act(w);
        else whenModalIs(wanted, act);
    });
}

// Where the windows are grabbed to for a look: $VARDOLIN_SHOTS, when set.
void shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("VARDOLIN_SHOTS");
    if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

QString labelText(QWidget* w) {
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
    return texts.join("|");
}

}  // namespace

class ImportWindows : public QObject {
    Q_OBJECT
private slots:
    // The question shows the caller's text, starts empty each time, refuses a
    // folder that is not there, and hands back what "Import!" accepted.
    void windowsDirectoryQuestion() {
        TempDir dir;
        std::filesystem::create_directories(dir / "d/WINNT");
        ScriptedPrompter p;
        Workspace ws{p};
        ws.drives.set('D', (dir / "d").string());
        ui::Tdirectoryquest dialog(ws);

        const std::string place = "Please locate the Windows directory where you want to place this server.";
        whenModal([&](QWidget* w) {
            QCOMPARE(w, &dialog);
            QVERIFY(labelText(w).contains(QString::fromStdString(place)));
            QCOMPARE(dialog.server->text(), QString());
            shot(w, "directoryquest");
            QTest::keyClicks(dialog.server, "D:\\NOWHERE");
            dialog.BitBtn1->click();  // refused, stays open
            QVERIFY(dialog.isVisible());
            dialog.server->setText("D:\\WINNT");
            dialog.BitBtn1->click();
        });
        QCOMPARE(ui::askWindowsDirectory(dialog, place), std::optional<std::string>("D:\\WINNT"));
        QCOMPARE(p.transcript,
                 (std::vector<std::string>{"message|Re-Enter.|That Windows directory could not be found."}));

        whenModal([&](QWidget*) {
            QCOMPARE(dialog.server->text(), QString());
            dialog.server->setText("D:\\WINNT");
            dialog.BitBtn2->click();
        });
        QCOMPARE(ui::askWindowsDirectory(dialog, "again"), std::optional<std::string>());
    }

    // The input box: caption, prompt and initial text; OK gives the text,
    // Cancel nothing.
    void inputBox() {
        ui::QtPrompter qp;
        whenModal([](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Primary Server IP"));
            QCOMPARE(box->labelText(), QString("Please enter the IP of the primary server."));
            QCOMPARE(box->textValue(), QString("IP"));
            shot(w, "inputbox");
            box->setTextValue("10.0.0.1");
            box->accept();
        });
        QCOMPARE(qp.inputBox("Primary Server IP", "Please enter the IP of the primary server.", "IP"),
                 std::optional<std::string>("10.0.0.1"));
        whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QCOMPARE(qp.inputBox("Primary Server IP", "Please enter the IP of the primary server.", "IP"),
                 std::optional<std::string>());
    }

    // Take control from the wizard's button on Windows NT 3.x, where the
    // Windows directory is typed: the server is recorded and the wizard goes.
    void takeControlFromTheWizard() {
        TempDir dir;
        std::filesystem::create_directories(dir / "c/WINNT/zones");
        std::filesystem::create_directories(dir / "c/PROG");
        dir.write("c/WINNT/named.boot", "directory C:\\\\WINNT\\\\zones \r\ncache . cache.dns\r\n");
        dir.write("c/WINNT/zones/cache.dns", "root\r\n");

        ui::QtPrompter qp;
        Workspace ws{qp};
        ws.drives.set('C', (dir / "c").string());
        ws.settingsFile = dir / "settings.ini";
        ws.main.exepath = "C:\\PROG\\";
        ws.main.version = "1.50";
        ws.main.autoback = false;
        ws.maindata.defaultos = "Windows NT 3.X";

        ui::Tdirectoryquest dq(ws);
        ui::Tnewservfrm wizard(ws, nullptr);
        QVERIFY(!wizard.ctlimport->isEnabled());
        ui::installServerImport(ws, wizard, dq);
        QVERIFY(wizard.ctlimport->isEnabled());
        QVERIFY(wizard.copyimport->isEnabled());

        wizard.showWizard();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.name->setText("alpha");
        wizard.firstzone->setText("zone.tld");

        QString success, originals;
        auto isBox = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; };
        whenModalIs([&](QWidget* w) { return w == &dq; },
                    [&](QWidget*) {
                        dq.server->setText("C:\\WINNT");
                        dq.BitBtn1->click();
                        whenModalIs(isBox, [&](QWidget* w) {
                            auto* mb = qobject_cast<QMessageBox*>(w);
                            success = mb->windowTitle() + "|" + mb->text();
                            // Then where the files as they were are kept.
                            const QString first = mb->text();
                            whenModalIs(
                                [isBox, first](QWidget* v) {
                                    return isBox(v) && qobject_cast<QMessageBox*>(v)->text() != first;
                                },
                                [&originals](QWidget* v) {
                                    auto* box = qobject_cast<QMessageBox*>(v);
                                    originals = box->text();
                                    box->accept();
                                });
                            mb->accept();
                        });
                    });
        wizard.ctlimport->click();

        QCOMPARE(success, QString("Attention!|Your server has been successfully imported."));
        QVERIFY2(originals.contains("vardolin-originals-"), qPrintable(originals));
        QVERIFY(!wizard.isVisible());
        QVERIFY(!ws.busy);
        QCOMPARE(ws.maindata.StringGrid1.back().key, std::string("alpha@zone.tld."));
        QCOMPARE(ws.maindata.StringGrid1.back().path, std::string("C:\\WINNT\\named.boot"));
        QCOMPARE(ws.maindata.datapath, std::string("C:\\WINNT\\zones"));
    }
};

QTEST_MAIN(ImportWindows)
#include "import_qttest.moc"
