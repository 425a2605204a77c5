// "Test Server" window: runs the test of the active server off the window's
// thread, with its progress and a Cancel button while it runs, then lists
// every zone with passed / FAILED; the selected zone's details below the list
// show each failed question with the expected and the received answer, or
// the name server's own words for a zone it refused to load.
#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

#include "ops/testserver.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vardolin::ui {

class TestResultWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Test Server";

    TestResultWindow(Workspace& ws, QWidget* parent);
    ~TestResultWindow() override;

    // Prepares the test from the active server (on this thread) and runs it
    // on a thread of its own; does nothing while a test runs.
    void start();
    bool running() const { return worker_.joinable(); }

    // The last finished run.
    const TestReport& report() const { return report_; }

    QLabel* status;
    QProgressBar* progress;
    QTreeWidget* zonelist;    // Zone, Result, Questions, Failures
    QPlainTextEdit* details;  // the selected zone's account
    QPushButton* cancelbtn;   // "Cancel", while a test runs
    QPushButton* againbtn;    // "Test Again"
    QPushButton* closebtn;    // "Close"

public slots:
    void cancel();

signals:
    // A run has ended (passed, failed, cancelled or not started); report() holds it.
    void testEnded();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void run(int attempt);
    void onProgress(TestProgress p);
    void onEnded(TestReport r, int attempt);
    void showReport();
    void showDetails();
    void join();

    Workspace& ws_;
    TestReport report_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Makes the window (once, a child of the main window), shows it and starts a test.
TestResultWindow* showTestServer(Workspace& ws, QWidget* mainWindow);

}  // namespace vardolin::ui
