// The "InterNic Registration" panel driven through its controls: what accepts
// input, what a click or a keystroke changes, mail to an SMTP sink on
// 127.0.0.1 and printing to a PDF file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "core/settings.h"
#include "registration/records.h"
#include "registration/ui/regpanel.h"
#include "registration/ui/regprinter.h"
#include "tests/registration/reg_support.h"

using namespace vardolin;
using vardolin::regui::RegistrationPanel;

// Each slot runs against its own panel, workspace and temporary folder, since Qt Test calls init
// before and cleanup after every test slot. Tests look controls up by name, drive them with
// simulated mouse and keyboard events, and then compare three places: the widgets, the values held
// in panel->forms(), and the files written to the folder. Message boxes are answered from a queue
// in the prompter, so a test has to queue its answers before the click that raises the box.
class RegPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDir> dir;
    // Declared in order of dependence: the workspace is built on the prompter and the panel on the
    // workspace, so whatever is used must outlive its user.
    std::unique_ptr<testing::ScriptedPrompter> prompter;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<RegistrationPanel> panel;

    // Gives null both for an unknown name and for a control of another class. Most tests
    // dereference the result at once; the loop in copyAndClearButtons relies on the null to skip
    // fields that are not line edits.
    QLineEdit* line(const char* name) { return qobject_cast<QLineEdit*>(panel->control(name)); }
    QPushButton* push(const char* name) { return qobject_cast<QPushButton*>(panel->control(name)); }
    // Clicks four pixels from the left edge at mid height. Qt radio buttons and check boxes react
    // on their indicator and label, so the centre of a widget stretched wide by its layout could
    // miss them. The QVERIFY leaves this helper and not the calling test, though the test is still
    // marked as failed.
    void click(QAbstractButton* b) {
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // Both tab levels have to be switched, because a page is visible only when its own tab and the
    // outer tab are current. The sub argument must be one of the pages of registrationTabs.
    void showPage(QTabWidget* sub, int page) {
        panel->registrationTabs->setCurrentWidget(sub);
        sub->setCurrentIndex(page);
    }
    // Keys go in at the cursor and do not replace the text, so a second call continues the first:
    // "zone.tl" and then "d" gives "zone.tld". Each key raises its own change signal, just as with
    // a user typing.
    void type(QComboBox* c, const QString& text) { QTest::keyClicks(c->lineEdit(), text); }

private slots:
    void init() {
        dir = std::make_unique<testing::TempDir>();
        prompter = std::make_unique<testing::ScriptedPrompter>();
        ws = std::make_unique<Workspace>(*prompter);
        // The working folder, data folder and settings file all lie in the temporary folder, so
        // whatever a test reads back, such as domains.cbx or config/settings.ini, was written by
        // that test.
        ws->cwd = dir->path().string();
        ws->datafolder = dir->path();
        ws->settingsFile = *dir / "config/settings.ini";
        panel = std::make_unique<RegistrationPanel>(*ws);
        // Replaces the clock, so that tests can compare the "Processed 3/4/25 2:05:09 PM" line of
        // a form exactly.
        panel->forms().stamp = [] { return std::string("3/4/25 2:05:09 PM"); };
        panel->resize(820, 600);
        panel->show();
        // Simulated input needs a window that is really on screen. If this check fails in init, Qt
        // Test does not run the slot.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    void cleanup() {
        // A queued answer that nobody asked for means an expected question did not appear, so each
        // test checks its questions this way without comparing the transcript.
        QVERIFY2(prompter->allAnswersUsed(), "an answer queued for a box that never came");
        // Torn down against the order of construction: the panel still refers to the workspace and
        // the workspace to the prompter while they are being destroyed.
        panel.reset();
        ws.reset();
        prompter.reset();
        dir.reset();
    }

    void tabsFieldsAndStartingState() {
        QCOMPARE(panel->registrationTabs->count(), 3);
        QCOMPARE(panel->registrationTabs->tabText(0), QString("Domain Reg"));
        QCOMPARE(panel->registrationTabs->tabText(1), QString("Host Reg"));
        QCOMPARE(panel->registrationTabs->tabText(2), QString("Contact Reg"));
        QStringList domainPages, hostPages, contactPages;
        for (int i = 0; i < panel->DomainPages->count(); ++i) domainPages << panel->DomainPages->tabText(i);
        for (int i = 0; i < panel->HostPages->count(); ++i) hostPages << panel->HostPages->tabText(i);
        for (int i = 0; i < panel->ContactPages->count(); ++i) contactPages << panel->ContactPages->tabText(i);
        // A double ampersand is how Qt writes a literal one in a label, a single one marks a
        // shortcut key. tabText returns the text as it was set, so the doubled form is what has to
        // be compared.
        QCOMPARE(domainPages, QStringList({"Type", "Org", "Admin", "Technical", "Billing", "Servers && Invoice",
                                           "Review && Submit"}));
        QCOMPARE(hostPages, QStringList({"Type && Host", "Host Contact", "Review && Submit"}));
        QCOMPARE(contactPages, QStringList({"Authorization, Notify && Authentication", "Contact", "Review && Submit"}));
        // Index 6 is the last of the seven domain pages, "Review && Submit".
        QCOMPARE(panel->DomainPages->tabToolTip(6),
                 QString("Be sure all information is accurate and you have configured your DNS servers BEFORE "
                         "mailing to the Internic."));

        // Every text field of the items has its control.
        for (const auto& f : DomainFields()) QVERIFY2(panel->control(f.name), f.name);
        for (const auto& f : HostFields()) QVERIFY2(panel->control(f.name), f.name);
        for (const auto& f : ContactFields()) QVERIFY2(panel->control(f.name), f.name);
        // push gives null when the name is missing or belongs to something other than a push
        // button, so this checks the class of the control as well as its presence.
        for (const auto& b : DomainCopyButtons()) QVERIFY2(push(b.c_str()), b.c_str());
        for (const char* b : {"O8", "A8", "T8", "BitBtn33", "BitBtn3"}) QCOMPARE(push(b)->text(), QString("Clear"));
        QCOMPARE(push("O4")->text(), QString("Copy to ALL"));
        QCOMPARE(push("T2")->text(), QString("Copy to Admin"));
        QCOMPARE(push("BitBtn32")->text(), QString("Copy From Tech"));
        QCOMPARE(panel->ContactMailtoNic->text(), QString("Mail to NIC"));
        QCOMPARE(panel->BitBtn2->text(), QString("Mail to InterNIC"));
        QCOMPARE(panel->HostShowForm->toolTip(), QString("Shows the form as it will be sent to the Internic."));
        QCOMPARE(panel->BitBtn4->toolTip(), QString("Clears all entries on previous tabs."));
        for (QLabel* s : {panel->status, panel->hoststatus, panel->Cstatus}) QCOMPARE(s->text(), QString("status..."));
        for (QProgressBar* p : {panel->MailProgress, panel->HostMailProgress, panel->Cmailprogress}) {
            QCOMPARE(p->minimum(), 0);
            QCOMPARE(p->maximum(), 100);
            QCOMPARE(p->value(), 0);
        }
        // QFont::family returns the family that was asked for, not the one the system substituted,
        // so these comparisons hold on machines without the Courier fonts.
        QCOMPARE(panel->Memo1->font().family(), QString("Courier New"));
        QCOMPARE(panel->Memo3->font().family(), QString("Courier"));
        // pixelSize gives -1 for a font sized in points, so 11 also shows that the size was set in
        // pixels.
        QCOMPARE(panel->Memo1->font().pixelSize(), 11);
        QVERIFY(panel->Memo1->isReadOnly());
        QCOMPARE(panel->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);

        QVERIFY(panel->NewDomainRadio->isChecked());
        QVERIFY(panel->InvEMailRadio->isChecked());
        QVERIFY(panel->NewHostRadio->isChecked());
        QVERIFY(panel->NewContactRadio->isChecked());
        QVERIFY(panel->PublicNoRadio->isChecked());
        // With a new domain and no scheme chosen yet, the info field is off and its label is still
        // neutral. The label turns into "Password" or "n/a" once a scheme is picked, see
        // schemeChoiceSetsTheInfoField.
        QVERIFY(!panel->AuthInfoEdit->isEnabled());
        QCOMPARE(panel->AuthInfoLabel->text(), QString("Authorization Info"));
        // Handle and authorization fields are off while the operation is New; choosing Modify or
        // Delete turns them on, as deleteChoicesAskAndNoGoesBackToNew checks.
        QVERIFY(!panel->HostNicHandle->isEnabled());
        QVERIFY(!panel->HostAuthInfo->isEnabled());
        QVERIFY(!panel->ContactAuthorizationType->isEnabled());
        QVERIFY(!panel->ContactAuthorizationInfo->isEnabled());
        QVERIFY(!panel->ContactNicHandle->isEnabled());
        QVERIFY(panel->ContactRole->isEnabled());
        QCOMPARE(panel->AuthScheme->count(), 3);
        QCOMPARE(panel->ContactNotifyUse->itemText(1), QString("BEFORE-USE"));
    }

    void schemeChoiceSetsTheInfoField() {
        showPage(panel->DomainPages, 0);
        // setCurrentIndex raises the change signals of the combo box but not activated, so the
        // panel has to follow changes made by code as well as choices made by the user.
        panel->AuthScheme->setCurrentIndex(1);  // CRYPT-PW
        QVERIFY(panel->AuthInfoEdit->isEnabled());
        QCOMPARE(panel->AuthInfoLabel->text(), QString("Password"));
        QTest::keyClicks(panel->AuthInfoEdit, "pw");
        // Keystrokes reach the form's record directly; no button or change of focus comes in
        // between.
        QCOMPARE(panel->forms().domain.reg.AuthInfoEdit, std::string("pw"));
        panel->AuthScheme->setCurrentIndex(0);  // MAIL-FROM
        QVERIFY(!panel->AuthInfoEdit->isEnabled());
        QCOMPARE(panel->AuthInfoLabel->text(), QString("n/a"));
        // Free text changes nothing.
        panel->AuthScheme->lineEdit()->clear();
        // The line edit was emptied first because type adds to what is there; otherwise the keys
        // would land behind the scheme name left from index 0.
        type(panel->AuthScheme, "OTHER");
        QCOMPARE(panel->forms().domain.reg.AuthScheme, std::string("OTHER"));
        QCOMPARE(panel->AuthInfoLabel->text(), QString("n/a"));
    }

    void typingAKnownNameLoadsItsRecord() {
        // The record of a name lives in domains/<name>.ini, with the control names as its keys.
        // Invoice=P stands for the postal radio button, which differs from the starting choice and
        // so shows that the record was loaded.
        dir->write("domains/zone.tld.ini",
                   "[DomainReg]\r\nANameEdit=Stored Admin\r\nOCityEdit=Stored City\r\nInvoice=P\r\n");
        ws->registration.DomainNameEdit = {"zone.tld"};  // listed: typing is still not completed
        // Carries the changed list from the workspace into the combo box, so that the name is
        // offered there before the typing starts.
        panel->refresh();
        showPage(panel->DomainPages, 0);
        QTest::keyClicks(line("OCityEdit"), "typed city");
        // One character short of the stored name, so nothing may load yet. If the combo box
        // completed the text inline, it would already read "zone.tld" here and the typed city
        // would be lost.
        type(panel->DomainNameEdit, "zone.tl");
        QCOMPARE(line("OCityEdit")->text(), QString("typed city"));
        QVERIFY(panel->InvEMailRadio->isChecked());
        // This key completes the name. The record is loaded on the keystroke itself and replaces
        // what was typed earlier, so "typed city" gives way to "Stored City".
        type(panel->DomainNameEdit, "d");
        QCOMPARE(line("ANameEdit")->text(), QString("Stored Admin"));
        QCOMPARE(line("OCityEdit")->text(), QString("Stored City"));
        QVERIFY(panel->InvPostalRadio->isChecked());
        // No record exists for "zone.tld.more", and a name without a record neither loads nor
        // clears anything.
        type(panel->DomainNameEdit, ".more");  // typing on leaves the values
        QCOMPARE(line("ANameEdit")->text(), QString("Stored Admin"));
        QCOMPARE(panel->DomainNameEdit->currentText(), QString("zone.tld.more"));
    }

    void deleteChoicesAskAndNoGoesBackToNew() {
        // Answers are used in the order they were queued: No goes to the domain question, Yes to
        // the host question.
        prompter->button(Button::No).button(Button::Yes);
        showPage(panel->DomainPages, 0);
        click(panel->DeleteDomainRadio);
        // Refusing puts both the radio button and the stored operation back to New, so the two
        // stay in step.
        QVERIFY(panel->NewDomainRadio->isChecked());
        QCOMPARE(panel->forms().domain.reg.operation, std::string("N"));
        showPage(panel->HostPages, 0);
        click(panel->DeleteHostRadio);
        QVERIFY(panel->DeleteHostRadio->isChecked());
        QVERIFY(panel->HostNicHandle->isEnabled());
        click(panel->NewHostRadio);
        QVERIFY(!panel->HostNicHandle->isEnabled());
        // Two questions for two Delete clicks; going back to New raised no third.
        QCOMPARE(prompter->transcript.size(), size_t(2));

        showPage(panel->ContactPages, 0);
        click(panel->ModifyContactRadio);
        QVERIFY(panel->ContactAuthorizationType->isEnabled());
        QVERIFY(panel->ContactAuthorizationInfo->isEnabled());
        QVERIFY(panel->ContactNicHandle->isEnabled());
    }

    void clearAllStartsANewItem() {
        // This answer belongs to the Delete click below. Nothing is queued for the two clear
        // buttons.
        prompter->button(Button::Yes);
        showPage(panel->HostPages, 0);
        click(panel->DeleteHostRadio);
        QVERIFY(panel->DeleteHostRadio->isChecked());
        showPage(panel->HostPages, 2);
        // Despite its name this button clears the host item: the operation returns to New and the
        // handle field is switched off with it.
        click(panel->HostCancel);
        QVERIFY(panel->NewHostRadio->isChecked());
        QVERIFY(!panel->HostNicHandle->isEnabled());

        showPage(panel->ContactPages, 0);
        click(panel->ModifyContactRadio);
        showPage(panel->ContactPages, 2);
        click(panel->ContactClear);
        QVERIFY(panel->NewContactRadio->isChecked());
        QVERIFY(!panel->ContactNicHandle->isEnabled());
    }

    // Follows one organization name through the copy buttons and then shows how far each clear
    // button reaches: the one on the servers page leaves the other pages alone, the one on the
    // review page empties every text field.
    void copyAndClearButtons() {
        showPage(panel->DomainPages, 1);
        QTest::keyClicks(line("OOrgNameEdit"), "Example Org");
        QTest::keyClicks(line("OCountryEdit"), "US");
        // Copies the organization page to the admin, technical and billing contacts. The person's
        // name has no counterpart on that page, which is why ANameEdit is still empty afterwards.
        click(push("O4"));
        for (const char* name : {"AOrgEdit", "TOrgEdit", "BOrgEdit"})
            QCOMPARE(line(name)->text(), QString("Example Org"));
        QCOMPARE(line("BCountryEdit")->text(), QString("US"));
        QVERIFY(line("ANameEdit")->text().isEmpty());

        showPage(panel->DomainPages, 2);
        QTest::keyClicks(line("ANameEdit"), "Ann Admin");
        // Copies admin to technical, this time including the name. TOrgEdit keeps its value
        // because admin holds the same one from the copy before.
        click(push("A2"));
        QCOMPARE(line("TNameEdit")->text(), QString("Ann Admin"));
        QCOMPARE(line("TOrgEdit")->text(), QString("Example Org"));

        showPage(panel->DomainPages, 5);
        QTest::keyClicks(line("PriNSEdit"), "ns1.zone.tld");
        // Moves the invoice choice away from its starting value, so that the check after the clear
        // buttons can tell "left alone" from "reset".
        click(panel->InvPostalRadio);
        click(push("BitBtn3"));
        QVERIFY(line("PriNSEdit")->text().isEmpty());
        QCOMPARE(line("AOrgEdit")->text(), QString("Example Org"));

        showPage(panel->DomainPages, 6);
        click(panel->BitBtn4);
        for (const auto& f : DomainFields())
            if (auto* e = line(f.name)) QVERIFY2(e->text().isEmpty(), f.name);
        // The clear buttons leave the invoice choice as it was: postal, picked above, outlasts
        // both of them.
        QVERIFY(panel->InvPostalRadio->isChecked());
        QVERIFY(panel->NewDomainRadio->isChecked());
    }

    // "Show Form" does more than display: it files the name under its operation. For a new domain
    // the name joins the combo box and domains.cbx; for a deletion it leaves both, and the .txt
    // and .ini files of the name must be gone.
    void showFormFillsTheViewAndDeleteRemovesTheChosenName() {
        showPage(panel->DomainPages, 0);
        type(panel->DomainNameEdit, "zone.tld");
        showPage(panel->DomainPages, 6);
        click(panel->ShowForm);
        QVERIFY(panel->Memo1->toPlainText().startsWith("Processed 3/4/25 2:05:09 PM\n\nDomain Version Number: 4.0"));
        QCOMPARE(panel->DomainNameEdit->count(), 1);
        // The list file holds one name per line with CRLF endings.
        QCOMPARE(dir->read("domains.cbx"), std::string("zone.tld\r\n"));

        // Choose it from the list and delete it.
        prompter->button(Button::Yes);
        showPage(panel->DomainPages, 0);
        panel->DomainNameEdit->setCurrentIndex(0);
        // Qt raises activated only for a choice made by the user, not for setCurrentIndex, so the
        // test raises it itself to imitate a pick from the list.
        emit panel->DomainNameEdit->activated(0);
        click(panel->DeleteDomainRadio);
        showPage(panel->DomainPages, 6);
        click(panel->ShowForm);
        QCOMPARE(panel->DomainNameEdit->count(), 0);
        // The file is left in place but empty; the last name takes its line ending with it.
        QCOMPARE(dir->read("domains.cbx"), std::string(""));
        QVERIFY(!std::filesystem::exists(*dir / "domains/zone.tld.txt"));
        QVERIFY(!std::filesystem::exists(*dir / "domains/zone.tld.ini"));
        QVERIFY(panel->Memo1->toPlainText().contains("0a. (N)ew (M)odify (D)elete....: D"));
        // Removing the entry from the list must not wipe the edit line, because the deletion form
        // on view still belongs to that name.
        QCOMPARE(panel->DomainNameEdit->currentText(), QString("zone.tld"));
    }

    // Sends a host form through a real SMTP exchange with a local sink and checks the envelope,
    // the subject and the body that arrived.
    void mailGoesToTheSink() {
        testing::SmtpSink sink(*dir / "maildir");
        // Where the sink cannot start, the test is skipped with the sink's reason and does not
        // count as failed.
        if (!sink.running()) QSKIP(sink.error().c_str());
        ws->mail = MailSender{"127.0.0.1", "admin@zone.tld", "Zone Admin"};
        ws->main.nicserver = "127.0.0.1";  // "SMTP Server:" on the Setup tab
        ws->main.nicmailto = "hostmaster@registry.test";
        // Points the panel's mail client at the port the sink reports; it has to be set before the
        // click that sends.
        panel->smtp().port = sink.port();
        showPage(panel->HostPages, 0);
        type(panel->HostName, "HOST1");
        prompter->button(Button::Yes);
        showPage(panel->HostPages, 2);
        click(panel->HostMailtoNic);
        // The last box is already the success message when the click returns, so sending takes
        // place within the click and the test needs no waiting loop.
        QCOMPARE(prompter->transcript.back(), std::string("message|Sent!|Your registration has been sent!"));
        auto mails = sink.messages();
        QCOMPARE(mails.size(), size_t(1));
        // The subject is the host name followed directly by fixed text, with no space: "HOST1" and
        // "Internic HOST Registration".
        QCOMPARE(mails[0].headers["Subject"], std::string("HOST1Internic HOST Registration"));
        QCOMPARE(mails[0].headers["X-RcptTo"], std::string("hostmaster@registry.test"));
        QCOMPARE(mails[0].headers["X-MailFrom"], std::string("admin@zone.tld"));
        QCOMPARE(QString::fromStdString(mails[0].body.at(3)), QString("Host Version Number: 1.0"));
        QVERIFY(panel->Memo2->toPlainText().contains("1b. Host Name..................: HOST1"));
        // Mailing files the name in the list too, as "Show Form" does for a domain.
        QCOMPARE(panel->HostName->count(), 1);
    }

    void printsTheViewToAPdf() {
        const QString pdftotext = "/usr/bin/pdftotext";
        if (!QFile::exists(pdftotext)) QSKIP("pdftotext (poppler-utils) is not installed");
        // Empty name: the domain's message, no dialog.
        bool dialog = false;
        const QString pdf = QString::fromStdString((*dir / "out.pdf").string());
        // Takes the place of the print dialog: it sets the printer to write a PDF and returns true
        // to go ahead. It holds references to locals of this slot, so it must not be called once
        // the slot has returned.
        panel->printer().chooser = [&](QPrinter& p) {
            dialog = true;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        prompter->button(Button::OK);
        showPage(panel->DomainPages, 6);
        click(panel->DomainPrintBttn);
        // The check for an empty name comes before the printer is chosen, so the dialog must not
        // have opened.
        QVERIFY(!dialog);
        QCOMPARE(prompter->transcript.back(),
                 std::string("ask|Information|You did not enter a domain name on the TYPE tab.|OK"));

        showPage(panel->DomainPages, 0);
        type(panel->DomainNameEdit, "zone.tld");
        showPage(panel->DomainPages, 2);
        QTest::keyClicks(line("ANameEdit"), "Ann Admin");
        showPage(panel->DomainPages, 6);
        click(panel->ShowForm);
        click(panel->DomainPrintBttn);
        QVERIFY(dialog);
        QVERIFY(QFile::exists(pdf));
        if (const QString shots = qEnvironmentVariable("VARDOLIN_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            // QFile::copy refuses to overwrite, so a copy from an earlier run has to go first.
            QFile::remove(shots + "/domain.pdf");
            QFile::copy(pdf, shots + "/domain.pdf");
        }

        QProcess run;
        // The -layout option keeps the columns of the form as printed, and the final "-" sends the
        // text to standard output, where it is read below.
        run.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(run.waitForFinished(30000));
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(text.contains("Domain Version Number: 4.0"), qPrintable(text.left(400)));
        QVERIFY(text.contains("NETWORK SOLUTIONS, INC."));
        QVERIFY(text.contains("4c. Name.......................: Ann Admin"));
        // The closing line shows that printing reached the end of the agreement. pdftotext puts a
        // form feed after each page, so the count of two or more below means at least two pages.
        QVERIFY(text.contains("END OF AGREEMENT"));
        // The agreement alone fills more than one page.
        QVERIFY(text.count('\f') >= 2);
        // The lines come out in the view's order.
        QVERIFY2(text.indexOf("Processed 3/4/25") >= 0 &&
                     text.indexOf("Processed 3/4/25") < text.indexOf("DOMAIN NAME REGISTRATION AGREEMENT"),
                 qPrintable(text.left(700)));
        QVERIFY(text.indexOf("Authorization") < text.indexOf("END OF AGREEMENT"));
    }

    void settingsLoadFillsFieldsAndLists() {
        // Defaults are kept under names without the "Edit" ending: AName fills ANameEdit, while
        // names such as HCCity match their control as they stand.
        ws->registration.DomainReg["AName"] = "Default Admin";
        ws->registration.DomainReg["AuthScheme"] = "CRYPT-PW";
        ws->registration.HostReg["HCCity"] = "Host Town";
        ws->registration.ContactReg["Contactname"] = "Default Contact";
        ws->registration.DomainNameEdit = {"a.tld", "b.tld"};
        // Given out of order on purpose; the combo box must show "Amy" before "zed".
        ws->registration.Contactname = {"zed", "Amy"};
        QTest::keyClicks(line("ANameEdit"), "typed");
        auto& loaded = ws->notifications<SettingsNotifications>().registrationLoaded;
        // The panel has to have subscribed when it was built. With no subscriber, notify would do
        // nothing and the checks below would fail with a less telling message.
        QVERIFY(!loaded.empty());
        loaded.notify();
        QCOMPARE(line("ANameEdit")->text(), QString("Default Admin"));
        QCOMPARE(panel->AuthScheme->currentText(), QString("CRYPT-PW"));
        // A scheme that comes from the defaults must switch the info field on just as a choice by
        // hand does.
        QVERIFY(panel->AuthInfoEdit->isEnabled());
        QCOMPARE(line("HCCity")->text(), QString("Host Town"));
        // The default name is shown although it is not one of the two listed names.
        QCOMPARE(panel->Contactname->currentText(), QString("Default Contact"));
        QCOMPARE(panel->DomainNameEdit->count(), 2);
        QCOMPARE(panel->Contactname->itemText(0), QString("Amy"));
        QCOMPARE(panel->Contactname->itemText(1), QString("zed"));
        QVERIFY(prompter->transcript.empty());
    }

    void saveAsDefaultWritesTheStore() {
        showPage(panel->DomainPages, 3);
        QTest::keyClicks(line("TPhoneEdit"), "555-0100");
        showPage(panel->DomainPages, 6);
        click(panel->DomainDefultButton);
        const std::string store = dir->read("config/settings.ini");
        // The control TPhoneEdit is stored under the key TPhone, the counterpart of the loading in
        // settingsLoadFillsFieldsAndLists.
        QVERIFY(store.find("TPhone=555-0100\r\n") != std::string::npos);
        QVERIFY(prompter->transcript.empty());
    }

    // Passwords show as dots in their fields and masked in the template view;
    // the box beside "Save as Default" decides whether the password is saved.
    void passwordsAreMaskedAndKeptWithTheDefaultsOnlyWhenTicked() {
        for (QLineEdit* e : {panel->AuthInfoEdit, panel->HostAuthInfo, panel->ContactAuthorizationInfo})
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        QCOMPARE(panel->ContactAuthenticationInfo->echoMode(), QLineEdit::Normal);
        showPage(panel->ContactPages, 0);
        panel->ContactAuthenticationType->setCurrentIndex(1);  // CRYPT-PW: the info is a password too
        QCOMPARE(panel->ContactAuthenticationInfo->echoMode(), QLineEdit::Password);

        showPage(panel->DomainPages, 0);
        type(panel->DomainNameEdit, "zone.tld");
        panel->AuthScheme->setCurrentIndex(1);  // CRYPT-PW
        QTest::keyClicks(panel->AuthInfoEdit, "s3cret");
        QCOMPARE(panel->AuthInfoEdit->text(), QString("s3cret"));
        // One mask character is shown for each typed one, so six for "s3cret", while text() still
        // returns the password itself.
        QCOMPARE(panel->AuthInfoEdit->displayText().size(), 6);
        QVERIFY(!panel->AuthInfoEdit->displayText().contains("s3cret"));
        showPage(panel->DomainPages, 6);
        click(panel->ShowForm);
        // The view shows eight asterisks for a password of six characters, so the mask does not
        // give its length away.
        QVERIFY(panel->Memo1->toPlainText().contains("0c. Auth Info..................: ********\n"));
        QVERIFY(!panel->Memo1->toPlainText().contains("s3cret"));
        // What is mailed and printed keeps it.
        const auto& view = panel->forms().domain.Memo1;
        // Two things share the name Memo1: the widget holds the masked text, and the list of lines
        // in the form holds the real text. Masking must stay in the widget, or the registry would
        // receive asterisks.
        QVERIFY(std::find(view.begin(), view.end(), "0c. Auth Info..................: s3cret") != view.end());

        QVERIFY(!panel->DomainKeepPassword->isChecked());
        QCOMPARE(panel->DomainKeepPassword->text(), QString("Keep the password with the defaults"));
        click(panel->DomainDefultButton);
        // Saved with the box not ticked, the defaults must not contain the password anywhere in
        // the file, under whatever key.
        QVERIFY(dir->read("config/settings.ini").find("s3cret") == std::string::npos);
        click(panel->DomainKeepPassword);
        QVERIFY(panel->forms().domain.keepPassword);
        click(panel->DomainDefultButton);
        QVERIFY(dir->read("config/settings.ini").find("AuthInfo=s3cret\r\n") != std::string::npos);
        // The choice comes back with the next settings load.
        panel->forms().domain.keepPassword = false;
        LoadSettings(*ws);
        QVERIFY(panel->DomainKeepPassword->isChecked());
        // The choice belongs to one form: ticking the domain box leaves the host box alone.
        QVERIFY(!panel->HostKeepPassword->isChecked());
        QVERIFY(prompter->transcript.empty());
    }

    // Every page at a common window size: nothing squeezed below the size it
    // asks for (a scroll bar appears instead). With VARDOLIN_SHOTS set to a
    // folder, each page is also saved there as a PNG.
    void everyPageFitsItsControls() {
        const QString shots = qEnvironmentVariable("VARDOLIN_SHOTS");
        // The second size is deliberately small, so that pages have to scroll instead of squeezing
        // their controls.
        for (QSize size : {QSize(760, 520), QSize(520, 340)})
            for (QTabWidget* sub : {panel->DomainPages, panel->HostPages, panel->ContactPages}) {
                panel->resize(size);
                panel->registrationTabs->setCurrentWidget(sub);
                for (int i = 0; i < sub->count(); ++i) {
                    sub->setCurrentIndex(i);
                    // Resizing and switching pages only queue some of the layout work; it has to
                    // be carried out before any widget is measured.
                    QApplication::processEvents();
                    QWidget* page = sub->currentWidget();
                    for (QWidget* w : page->findChildren<QWidget*>()) {
                        // Qt calls a widget visible even when it is scrolled out of sight, so
                        // controls beyond the edge of the scroll area are measured too.
                        if (!w->isVisible()) continue;
                        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                            qobject_cast<QComboBox*>(w)) {
                            const QString what =
                                sub->tabText(i) + " / " + w->objectName() + " " +
                                (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                 : qobject_cast<QLabel*>(w)        ? qobject_cast<QLabel*>(w)->text()
                                                                   : "");
                            // minimumSizeHint is the least size at which the widget can show its
                            // content, so anything smaller means clipped text. The message names
                            // the tab, the object and its label.
                            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(what));
                            QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
                        }
                    }
                    if (!shots.isEmpty()) {
                        QDir().mkpath(shots);
                        QString name = panel->registrationTabs->tabText(panel->registrationTabs->currentIndex()) + "-" +
                                       QString::number(i) + "-" + QString::number(size.width()) + ".png";
                        // The file name is built from outer tab, page index and width, for example
                        // Domain_Reg-0-760.png, so the two sizes do not overwrite each other.
                        name.replace(' ', '_');
                        panel->grab().save(shots + "/" + name);
                    }
                }
            }
    }
};

// Supplies main, creates the QApplication that widgets need and runs the private slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(RegPanelTest)
#include "regpanel_qttest.moc"
