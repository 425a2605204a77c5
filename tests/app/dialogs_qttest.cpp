// The shared dialogs and the server subsystem's small windows, driven while
// they are open.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "core/dialogs.h"
#include "core/ui/qtprompter.h"
#include "core/workspace.h"
#include "server/ui/dirquest.h"
#include "server/ui/mapprocform.h"
#include "server/ui/mapquest.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "tests/support/when_modal.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using vardolin::testing::whenModal;

namespace {

// The cast gives null when the box has no such button, which lets a test check that a button is
// offered.
QPushButton* buttonOf(QMessageBox* box, QMessageBox::StandardButton b) {
    return qobject_cast<QPushButton*>(box->button(b));
}

}  // namespace

// QtTest runs each private slot as a test of its own. A dialog blocks its caller until it closes,
// so each test hands whenModal() a callback first and then makes the blocking call; the callback
// plays the user and has to close the dialog, or the call would not return.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void questionDialogAnswers() {
        ui::QtPrompter p;
        ui::Tdialog& d = p.dialog();
        QCOMPARE(d.windowTitle(), QString("Question"));
        QCOMPARE(d.Save->text(), QString("OK"));
        QVERIFY(d.Save->isDefault());
        // The trailing space is part of the expected caption.
        QCOMPARE(d.displayagain->text(), QString("Don't display errors of this kind in the future. "));

        // OK with the box checked: "ALL".
        bool shown = false;
        whenModal([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(&d));
            // Visibility is sampled while the dialog is open, since a closed dialog reports its
            // children as hidden. The check itself follows after the call.
            shown = d.displayagain->isVisible();
            QCOMPARE(d.question->text(), QString("Keep it?"));
            QCOMPARE(d.question->width(), 275);
            QTest::mouseClick(d.displayagain, Qt::LeftButton);
            QTest::mouseClick(d.Save, Qt::LeftButton);
        });
        QCOMPARE(AskQuestion(p, "Keep it?", true), std::string("ALL"));
        QVERIFY(shown);

        // The box comes unchecked and is hidden when not offered; Escape cancels.
        whenModal([&](QWidget*) {
            // One flag covers both rules: it turns true if the box is visible or still carries the
            // tick set for the previous question.
            shown = d.displayagain->isVisible() || d.displayagain->isChecked();
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QCOMPARE(AskQuestion(p, "Again?", false), std::string("CANCEL"));
        QVERIFY(!shown);

        // Plain OK; then a close by other means gives no answer.
        whenModal([&](QWidget*) { QTest::keyClick(d.Save, Qt::Key_Return); });
        QCOMPARE(AskQuestion(p, "Fine?", true), std::string("OK"));
        // reject() called directly yields an empty string, unlike the Escape key above, which
        // yields "CANCEL".
        whenModal([&](QWidget*) { d.reject(); });
        QCOMPARE(AskQuestion(p, "Closed?", true), std::string());
    }

    void messageBoxesCarryTitlesAndButtons() {
        ui::QtPrompter p;
        QString title, text;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            // Abort is only looked up, to show that the third button is offered; the answer comes
            // from the click on Yes.
            QVERIFY(buttonOf(box, QMessageBox::Abort));
            QTest::mouseClick(buttonOf(box, QMessageBox::Yes), Qt::LeftButton);
        });
        QCOMPARE(p.ask(DialogKind::Information, "Go on?", {Button::Yes, Button::No, Button::Abort}), Button::Yes);
        QCOMPARE(title, QString("Information"));
        QCOMPARE(text, QString("Go on?"));

        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            title = box->windowTitle();
            QTest::mouseClick(buttonOf(box, QMessageBox::Ok), Qt::LeftButton);
        });
        // The second argument becomes the window title, where ask() derives its title from the
        // dialog kind.
        p.message("Server record not found.", "Error");
        QCOMPARE(title, QString("Error"));
    }

    void progressWindowIsNeverModal() {
        ui::QtPrompter p;
        ShowProgress(p, 20);
        QVERIFY(p.progressVisible());
        QVERIFY(!p.progbar().isModal());
        QVERIFY(p.progbar().windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(p.progbar().ProgressBar1->value(), 20);
        p.setProgressCaption("Loading Data Files...");
        QCOMPARE(p.progbar().windowTitle(), QString("Loading Data Files..."));
        HideProgress(p);
        // Hiding a window that is already hidden has to do no harm, so the call is made twice.
        HideProgress(p);
        QVERIFY(!p.progressVisible());
    }

    void emailAndDomainQuestions() {
        ui::QtPrompter p;
        whenModal([&](QWidget*) {
            QTest::keyClicks(p.emaildialogform().email, "hostmaster@zone.tld");
            QTest::mouseClick(p.emaildialogform().Button1, Qt::LeftButton);
        });
        QCOMPARE(p.askAdminEmail().value_or("<none>"), std::string("hostmaster@zone.tld"));
        whenModal([&](QWidget*) { p.emaildialogform().reject(); });
        // Rejecting the form has to give an empty optional rather than an empty address.
        QVERIFY(!p.askAdminEmail());

        ui::Tdbrequireform& f = p.dbrequireform();
        QString shownName;
        whenModal([&](QWidget*) {
            // Copied while the form is open and compared after the question has been answered.
            shownName = f.servname->text();
            f.reject();  // not a way out: the question stays
            QVERIFY(f.isVisible());
            QTest::keyClicks(f.serverdomain, "zone.tld");
            QTest::keyClick(f.serverdomain, Qt::Key_Return);  // Enter acts as Save
        });
        QCOMPARE(p.askServerDomain("alpha"), std::string("zone.tld"));
        QCOMPARE(shownName, QString("alpha"));
        QCOMPARE(f.windowTitle(), QString("Database Requirement Change"));
    }

    // A dialog of another folder is found by its name; a name without a
    // window of its own gets the plain input box or the host picker.
    void requestsFindTheirWindowByName() {
        ui::QtPrompter p;
        std::string seen;
        p.setTextDialog("zonenote", [&](const Prompter::TextRequest& r) -> std::optional<std::string> {
            // Caption and subject are joined so that one comparison shows both reached the
            // handler: "Note" and "zone.tld" give "Note/zone.tld".
            seen = std::string(r.caption) + "/" + std::string(r.subject);
            return "noted";
        });
        p.setListDialog("zonechoice", [&](const Prompter::ListRequest& r) -> Prompter::ListPick {
            seen = std::string(r.label) + "/" + std::to_string(r.items.size());
            // The handler's pick has to come back unchanged: selected, with index 1, which is
            // "b.tld" in the list below.
            return {true, 1};
        });
        QCOMPARE(p.enterText({.dialog = "zonenote", .caption = "Note", .subject = "zone.tld"}),
                 std::optional<std::string>("noted"));
        QCOMPARE(seen, std::string("Note/zone.tld"));
        const std::vector<std::string> zones = {"a.tld", "b.tld"};
        const Prompter::ListPick chosen = p.choose({.dialog = "zonechoice", .label = "Zones:", .items = zones});
        QVERIFY(chosen.select);
        QCOMPARE(chosen.index, 1);
        QCOMPARE(seen, std::string("Zones:/2"));

        // No handler is registered for "zonecomment", so the plain input box opens. Its label is
        // prompt and subject with a space between: "A comment for" and "zone.tld" give "A comment
        // for zone.tld".
        whenModal([](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Comment"));
            QCOMPARE(box->labelText(), QString("A comment for zone.tld"));
            QCOMPARE(box->textValue(), QString("none"));
            box->setTextValue("primary");
            box->accept();
        });
        QCOMPARE(p.enterText({.dialog = "zonecomment",
                              .caption = "Comment",
                              .prompt = "A comment for",
                              .subject = "zone.tld",
                              .initial = "none"}),
                 std::optional<std::string>("primary"));

        // "zonelist" has no handler either, so the list goes to the general picker. Row 0 of its
        // two entries has to come back as index 0.
        whenModal([](QWidget* w) {
            auto* picker = qobject_cast<ui::Tpickform*>(w);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QString("Zones"));
            QCOMPARE(picker->Label1->text(), QString("Choose a zone:"));
            QCOMPARE(picker->hostaddrs->count(), 2);
            picker->hostaddrs->setCurrentRow(0);
            QTest::mouseClick(picker->selectns, Qt::LeftButton);
        });
        const Prompter::ListPick picked =
            p.choose({.dialog = "zonelist", .caption = "Zones", .label = "Choose a zone:", .items = zones});
        QVERIFY(picked.select);
        QCOMPARE(picked.index, 0);
    }

    void mapDialogTakesALetter() {
        ui::Tmapdialog d;
        // prepare() comes before each use: it fills in the share name, locks that field and puts
        // the drive choice back to unset.
        d.prepare("F");
        QCOMPARE(d.windowTitle(), QString("Network Drive Mapping"));
        QCOMPARE(ui::helpTopicOf(&d), 1091);
        QCOMPARE(d.sharename->text(), QString("F"));
        QVERIFY(!d.sharename->isEnabled());
        QCOMPARE(d.ComboBox1->currentText(), QString("Drive Letter"));
        QCOMPARE(d.ComboBox1->count(), 26);
        QVERIFY(!d.Button1->isEnabled());
        // Until a drive is chosen, dletter() returns the literal text "dletter", so a caller has
        // to rely on the dialog being accepted before using it.
        QCOMPARE(d.dletter(), std::string("dletter"));

        whenModal([&](QWidget*) {
            // The 26 entries are the letters in order, so index 2 is C. "Drive Letter" is just
            // text in the edit field, not an entry.
            d.ComboBox1->setCurrentIndex(2);
            QVERIFY(d.Button1->isEnabled());
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QCOMPARE(d.dletter(), std::string("C"));

        // Typed text counts too; a new use starts afresh.
        d.prepare("G");
        QVERIFY(!d.Button1->isEnabled());
        d.ComboBox1->lineEdit()->clear();
        QTest::keyClicks(d.ComboBox1->lineEdit(), "d");
        // Typed text is returned as entered: "d" stays lower case, while the list gives a capital.
        QCOMPARE(d.dletter(), std::string("d"));
        QVERIFY(d.Button1->isEnabled());
    }

    void directoryQuestionWantsAnExistingDirectory() {
        TempDir dir;
        std::filesystem::create_directories(dir / "c/WINNT");
        ScriptedPrompter sp;
        Workspace ws(sp);
        // Drive C stands for the temporary folder, so C:\WINNT leads to the c/WINNT directory made
        // above.
        ws.drives.set('C', (dir / "c").string());
        ui::Tdirectoryquest d(ws);
        QCOMPARE(d.windowTitle(), QString("Specify Your Windows Dir."));

        bool stayed = false;
        whenModal([&](QWidget*) {
            QTest::keyClicks(d.server, "C:\\NOWHERE");
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            // A refused entry has to leave the dialog open. This is recorded before the same
            // callback enters a valid directory and closes it; the refusal message goes to the
            // scripted prompter, so no second modal box gets in the way.
            stayed = d.isVisible();
            // The directory was created as WINNT, so this also needs a lookup that ignores case.
            // The text is kept as typed, not corrected to the name on disk.
            d.server->setText("C:\\winnt");
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        });
        d.exec();
        QVERIFY(stayed);
        QCOMPARE(sp.transcript,
                 std::vector<std::string>{"message|Re-Enter.|That Windows directory could not be found."});
        QVERIFY(d.imported());
        QCOMPARE(d.serverText(), std::string("C:\\winnt"));

        // The same dialog is used again and cancelled, so imported() has to drop the true left by
        // the first use.
        whenModal([&](QWidget*) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); });
        d.exec();
        QVERIFY(!d.imported());
    }

    void processingWindowShowsItsState() {
        // Declared before the prompter, so it is destroyed after the object that was given its
        // address.
        ui::Tmapprocess m;
        ui::QtPrompter p;
        p.setMapProcessView(&m);
        QCOMPARE(m.Label1->text(), QString("Dialog"));
        // The second to fourth values appear as stage, item and progress. The first, "Importing",
        // does not replace the window title, which stays "Processing...".
        p.showMapProcess({"Importing", "Reading boot file", "zone.tld", 40});
        QVERIFY(m.isVisible());
        QCOMPARE(m.windowTitle(), QString("Processing..."));
        QCOMPARE(m.stage->text(), QString("Reading boot file"));
        QCOMPARE(m.processing->text(), QString("zone.tld"));
        QCOMPARE(m.ProgressBar1->value(), 40);
        p.hideMapProcess();
        QVERIFY(!m.isVisible());
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_qttest.moc"
