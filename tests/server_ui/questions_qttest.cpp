// Questions asked while a progress window floats above the others: the
// question is the open modal window, belongs to the window the user works in,
// and no window of ours stays above it; the progress window comes back once
// the question is answered.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "core/ui/qtprompter.h"
#include "server/ui/mapprocform.h"
#include "tests/support/when_modal.h"

using namespace vardolin;
using vardolin::testing::whenModal;

class QuestionsAboveProgressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<ui::Tmapprocess> processing;
    std::unique_ptr<ui::QtPrompter> prompter;

    // No visible window of ours but `question` floats above the others.
    static bool nothingFloatsAbove(const QWidget* question) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != question && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) return false;
        return true;
    }

private slots:
    void init() {
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(400, 300);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        processing = std::make_unique<ui::Tmapprocess>();
        prompter = std::make_unique<ui::QtPrompter>();
        prompter->setParentWindow(mainWindow.get());
        prompter->setMapProcessView(processing.get());
        prompter->showMapProcess({"Importing", "Boot file", "named.boot", 40});
        QVERIFY(processing->isVisible());
    }

    void cleanup() {
        prompter.reset();
        processing.reset();
        mainWindow.reset();
    }

    // A message box during an import: modal, owned by the main window, the
    // processing window out of its way until it is answered.
    void messageBoxDuringProcessing() {
        bool wasBox = false;
        QWidget* owner = nullptr;
        bool processingShown = true, floating = true;
        whenModal([&](QWidget* w) {
            wasBox = qobject_cast<QMessageBox*>(w) != nullptr;
            owner = w->parentWidget();
            processingShown = processing->isVisible();
            floating = !nothingFloatsAbove(w);
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Abort)->click();
        });
        const Button b =
            prompter->messageButtons("File missing.", "Question!", {Button::Yes, Button::No, Button::Abort});
        QVERIFY(wasBox);
        QCOMPARE(owner, mainWindow.get());
        QVERIFY(!processingShown);
        QVERIFY(!floating);
        QVERIFY(b == Button::Abort);
        QVERIFY(processing->isVisible());
    }

    // With a modal window of ours open (a wizard), the question belongs to it;
    // the Question dialog and the progress bar too.
    void questionsBelongToTheOpenModalWindow() {
        QDialog wizard(mainWindow.get());
        wizard.setWindowModality(Qt::WindowModal);
        wizard.resize(300, 200);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.activateWindow();
        prompter->showProgress(10);
        QVERIFY(prompter->progressVisible());

        QWidget* seen = nullptr;
        QWidget* owner = nullptr;
        bool processingShown = true, progressShown = true, floating = true;
        whenModal([&](QWidget* w) {
            seen = w;
            owner = w->parentWidget();
            processingShown = processing->isVisible();
            progressShown = prompter->progressVisible();
            floating = !nothingFloatsAbove(w);
            prompter->dialog().Save->click();
        });
        const auto answer = prompter->question("Is D located on a networked computer?", false);
        QCOMPARE(seen, static_cast<QWidget*>(&prompter->dialog()));
        QCOMPARE(owner, static_cast<QWidget*>(&wizard));
        QVERIFY(!processingShown);
        QVERIFY(!progressShown);
        QVERIFY(!floating);
        QCOMPARE(answer.result, std::string("OK"));
        QVERIFY(processing->isVisible());
        QVERIFY(prompter->progressVisible());
        // The dialog is the port's own again, parted from the wizard.
        QCOMPARE(prompter->dialog().parentWidget(), static_cast<QWidget*>(nullptr));

        bool wasBox = false;
        owner = nullptr;
        floating = true;
        whenModal([&](QWidget* w) {
            wasBox = qobject_cast<QMessageBox*>(w) != nullptr;
            owner = w->parentWidget();
            floating = !nothingFloatsAbove(w);
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
        });
        prompter->message("Server successfully imported.", "Information");
        QVERIFY(wasBox);
        QCOMPARE(owner, static_cast<QWidget*>(&wizard));
        QVERIFY(!floating);
        prompter->hideProgress();
    }
};

QTEST_MAIN(QuestionsAboveProgressTest)
#include "questions_qttest.moc"
