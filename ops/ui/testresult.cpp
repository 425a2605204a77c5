/*
 * Runs a server test on a worker thread and shows its progress and outcome in a dialog. start()
 * leads to run(), which prepares the setup on the window's thread and hands it to the worker; the
 * worker posts onProgress() and finally onEnded() back as queued calls, so widgets and report_ are
 * touched on the window's thread only. worker_ doubles as the running flag: it stays joinable
 * until onEnded() or the destructor joins it. Cancelling sets a shared atomic flag that the worker
 * reads at each progress call.
 */
#include "ops/ui/testresult.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

namespace {

// Counts the first try too: attempts 1 and 2 may be followed by another, while the third is
// reported even if its port was taken.
constexpr int kAttempts = 3;  // a port another program took: try another

QString stageText(const TestProgress& p) {
    switch (p.stage) {
        case TestStage::Starting: return "Starting the test server...";
        case TestStage::Loading: return "The test server is loading the zones...";
        case TestStage::Started: return "Reading the zone files...";
        case TestStage::Asking:
            return QString("Asking the test server: %1 of %2 questions answered...").arg(p.done).arg(p.total);
        case TestStage::Stopping: return "Stopping the test server...";
    }
    return {};
}

}  // namespace

TestResultWindow::TestResultWindow(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    setObjectName("testresult");
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    status = new QLabel(this);
    status->setObjectName("status");
    status->setWordWrap(true);
    progress = new QProgressBar(this);
    progress->setObjectName("progress");
    // A range of 0 to 0 makes the bar a busy indicator, used whenever there is no question count
    // to show.
    progress->setRange(0, 0);

    zonelist = new QTreeWidget(this);
    zonelist->setObjectName("zonelist");
    zonelist->setRootIsDecorated(false);
    zonelist->setHeaderLabels({"Zone", "Result", "Questions", "Failures"});
    zonelist->setSelectionMode(QAbstractItemView::SingleSelection);
    zonelist->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    zonelist->header()->setStretchLastSection(false);

    details = new QPlainTextEdit(this);
    details->setObjectName("details");
    details->setReadOnly(true);
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    details->setFont(fixed);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(zonelist);
    split->addWidget(details);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    cancelbtn = new QPushButton("Cancel", this);
    cancelbtn->setObjectName("cancelbtn");
    againbtn = new QPushButton("Test Again", this);
    againbtn->setObjectName("againbtn");
    closebtn = new QPushButton("Close", this);
    closebtn->setObjectName("closebtn");
    closebtn->setDefault(true);
    connect(cancelbtn, &QPushButton::clicked, this, &TestResultWindow::cancel);
    connect(againbtn, &QPushButton::clicked, this, &TestResultWindow::start);
    connect(closebtn, &QPushButton::clicked, this, &TestResultWindow::close);
    connect(zonelist, &QTreeWidget::currentItemChanged, this, &TestResultWindow::showDetails);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelbtn);
    buttons->addWidget(againbtn);
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(status);
    layout->addWidget(progress);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    cancelbtn->setEnabled(false);
    resize(720, 520);
}

// Waits until the worker has finished. Without the join, destroying a joinable std::thread would
// terminate the program, and the worker would go on using this window. cancelled_ is null when no
// test was ever started.
TestResultWindow::~TestResultWindow() {
    if (cancelled_) *cancelled_ = true;
    join();
}

void TestResultWindow::join() {
    if (worker_.joinable()) worker_.join();
}

void TestResultWindow::start() {
    // Without this check, the join in run() would freeze the window until the current test ended.
    if (running()) return;
    zonelist->clear();
    details->clear();
    run(1);
}

// Called by start() and, for a retry, by onEnded(), both with no worker left to wait for. The
// workspace is read here, before the thread starts; the worker gets only the finished setup. Each
// run has its own cancel flag, so setting one cannot affect another run.
void TestResultWindow::run(int attempt) {
    join();
    TestSetup setup = PrepareTestServer(ws_);
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    cancelbtn->setEnabled(true);
    againbtn->setEnabled(false);
    progress->setRange(0, 0);
    progress->setVisible(true);
    status->setText(QString("Testing the zones of %1...").arg(qs(ws_.main.servername)));

    // The worker posts to this window; the window outlives it (its end joins
    // the worker), and what it posted after the window is gone is dropped.
    auto cancelled = cancelled_;
    // The worker owns the setup by move and shares the flag by its own pointer copy, so neither
    // depends on this function's locals.
    worker_ = std::thread([this, cancelled, attempt, setup = std::move(setup)]() mutable {
        TestReport r = RunTestServer(setup, [&](const TestProgress& p) {
            if (*cancelled) return false;
            QMetaObject::invokeMethod(
                this, [this, p] { onProgress(p); }, Qt::QueuedConnection);
            return true;
        });
        // A cancel that came after the last progress call still counts, even if the test ran to
        // its end.
        if (*cancelled) r.cancelled = true;
        QMetaObject::invokeMethod(
            this, [this, r = std::move(r), attempt]() mutable { onEnded(std::move(r), attempt); },
            Qt::QueuedConnection);
    });
}

// Progress posted before a cancel can arrive after it; it is ignored so that the "Cancelling" text
// stays.
void TestResultWindow::onProgress(TestProgress p) {
    if (!running() || (cancelled_ && *cancelled_)) return;
    status->setText(stageText(p));
    if (p.stage == TestStage::Asking && p.total > 0) {
        progress->setRange(0, int(p.total));
        progress->setValue(int(p.done));
    } else {
        progress->setRange(0, 0);
    }
}

// Posting this call was the worker's last act, so the join is brief. It has to come first: it
// makes running() false, so run() can assign a new thread and a testEnded handler can call
// start(). A retry returns early, without touching report_ or emitting testEnded.
void TestResultWindow::onEnded(TestReport r, int attempt) {
    join();
    if (r.portInUse && attempt < kAttempts && !r.cancelled) {
        run(attempt + 1);
        return;
    }
    report_ = std::move(r);
    cancelbtn->setEnabled(false);
    againbtn->setEnabled(true);
    progress->setVisible(false);
    showReport();
    emit testEnded();
}

// Only asks for the end and does not wait; "Test Again" stays disabled until onEnded(). With no
// test running it does nothing, so the closing paths call it unconditionally.
void TestResultWindow::cancel() {
    if (!running() || !cancelled_) return;
    *cancelled_ = true;
    cancelbtn->setEnabled(false);
    status->setText("Cancelling: stopping the test server...");
}

void TestResultWindow::showReport() {
    zonelist->clear();
    details->clear();
    const TestReport& r = report_;
    // Cancelled is checked before error, so an error in a cancelled run is not shown.
    if (r.cancelled) {
        status->setText("The test was cancelled.");
        return;
    }
    if (!r.error.empty()) {
        status->setText(qs(r.error));
        details->setPlainText(qs(r.serverOutput));
        return;
    }
    for (const ZoneTestResult& z : r.zones) {
        auto* item = new QTreeWidgetItem(zonelist);
        item->setText(0, qs(z.zone));
        item->setText(1, z.passed() ? "passed" : (z.refused ? "FAILED (not loaded)" : "FAILED"));
        // A zone the server did not load was asked nothing.
        item->setText(2, z.refused ? QString("-") : QString::number(z.questions));
        item->setText(3, z.refused ? QString("-") : QString::number(z.failures.size()));
        if (!z.passed()) {
            item->setForeground(1, QBrush(Qt::red));
            QFont bold = item->font(1);
            bold.setBold(true);
            item->setFont(1, bold);
        }
    }
    for (int c = 1; c < 4; ++c) zonelist->resizeColumnToContents(c);
    const size_t failed = r.failedZones();
    if (failed == 0)
        status->setText(QString("Every zone passed: %1 zones, %2 questions.").arg(r.zones.size()).arg(r.questions));
    else status->setText(QString("%1 of %2 zones failed.").arg(failed).arg(r.zones.size()));
    // The first failed zone is shown at once.
    int first = 0;
    // With zones passed, FAILED, FAILED, row 1 is chosen; when all passed, row 0 stays. Making the
    // item current calls showDetails() through currentItemChanged.
    for (int i = 0; i < int(r.zones.size()); ++i)
        if (!r.zones[size_t(i)].passed()) {
            first = i;
            break;
        }
    if (zonelist->topLevelItemCount() > 0) zonelist->setCurrentItem(zonelist->topLevelItem(first));
}

// Finds the zone by row number, so the rows must keep the order of report_.zones; sorting the list
// would show the wrong details. With no current item the index is -1 and the details are cleared.
void TestResultWindow::showDetails() {
    const int i = zonelist->indexOfTopLevelItem(zonelist->currentItem());
    if (i < 0 || size_t(i) >= report_.zones.size()) {
        details->clear();
        return;
    }
    details->setPlainText(qs(ZoneResultText(report_.zones[size_t(i)])));
}

void TestResultWindow::closeEvent(QCloseEvent* e) {
    // A running test is cancelled; its server stops on its thread.
    cancel();
    QDialog::closeEvent(e);
}

// Escape ends a dialog through reject() without a close event, so the test has to be cancelled
// here too.
void TestResultWindow::reject() {
    cancel();
    QDialog::reject();
}

// Closing only hides the window, so it is found again by the object name set in its constructor.
// If a test is still running, start() does nothing and the window just comes to the front.
TestResultWindow* showTestServer(Workspace& ws, QWidget* mainWindow) {
    auto* w = mainWindow->findChild<TestResultWindow*>("testresult", Qt::FindDirectChildrenOnly);
    if (!w) w = new TestResultWindow(ws, mainWindow);
    w->show();
    w->raise();
    w->activateWindow();
    w->start();
    return w;
}

}  // namespace vardolin::ui
