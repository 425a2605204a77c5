/*
 * Runs a piece of work on a worker thread while the window thread keeps an event loop going and,
 * if the work takes long enough, shows a progress window. The two sides meet in State: the worker
 * writes reports under its mutex, a timer on the window thread copies them into the dialog, and
 * Cancel sets an atomic flag that the worker polls. The end of the work comes back as a queued
 * call, after which the worker is joined and its exception, if any, rethrown to the caller.
 */
#include "core/ui/longwork.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "core/ui/qtprompter.h"
#include "core/workstep.h"

namespace vardolin::ui {

namespace {

// Points at a local object of LongWork::run and is set only while that call lasts. It is atomic
// because other threads may ask for it through active().
std::atomic<LongWork*> current{nullptr};

// How often the progress window takes up what the work reported.
constexpr int kUpdateMs = 50;

}  // namespace

bool onWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the answer is true, so runOnWindowThread calls directly
    // instead of posting to a null receiver.
    return !app || QThread::currentThread() == app->thread();
}

void runOnWindowThread(const std::function<void()>& call) {
    // This branch is required, not just quicker: a blocking queued call to the thread's own
    // objects would deadlock.
    if (onWindowThread()) {
        call();
        return;
    }
    // An exception of the call comes back to the thread that asked for it.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // The exception must not travel through Qt's event delivery, so it is stored here. The
            // caller is blocked meanwhile, which keeps the captured references alive.
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
}

// ---------------------------------------------------------------------------
// Progress window

LongWorkDialog::LongWorkDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("longwork");
    setWindowTitle("Progress...");
    setWindowModality(Qt::ApplicationModal);

    caption = new QLabel(this);
    caption->setObjectName("caption");
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    stepText = new QLabel(this);
    stepText->setObjectName("stepText");
    stepText->setMinimumWidth(360);
    // With the Ignored policy a long step text does not widen the window; the minimum width alone
    // sets the floor.
    stepText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar = new QProgressBar(this);
    bar->setObjectName("bar");
    bar->setRange(0, 100);
    bar->setValue(0);
    count = new QLabel(this);
    count->setObjectName("count");
    cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(count, 1);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(stepText);
    layout->addWidget(bar);
    layout->addLayout(row);

    connect(cancel, &QPushButton::clicked, this, &LongWorkDialog::requestStop);
}

// Does not call QDialog::reject, so Escape and the close box leave the window open until run hides
// it.
void LongWorkDialog::reject() { requestStop(); }

void LongWorkDialog::requestStop() {
    // Makes repeated requests harmless: stopClicked is emitted once per dialog.
    if (stop_) return;
    stop_ = true;
    cancel->setEnabled(false);
    cancel->setText("Stopping...");
    emit stopClicked();
}

// ---------------------------------------------------------------------------
// The run

struct LongWork::State {
    std::mutex m;
    std::string caption, step;
    size_t done = 0, total = 0;
    int percent = 0;
    bool stepsLast = false;  // the last report was a count of steps, not a percentage
    // Atomic, so the worker can poll it without taking the mutex that guards the fields above.
    std::atomic<bool> stop{false};
};

class LongWork::Monitor : public WorkMonitor {
public:
    explicit Monitor(State& s) : s_(s) {}
    void step(size_t done, size_t total, std::string_view what) override {
        std::lock_guard lock(s_.m);
        s_.done = done;
        s_.total = total;
        // An empty text keeps the previous step on show while the count moves on.
        if (!what.empty()) s_.step = std::string(what);
        s_.stepsLast = true;
    }
    bool stopRequested() const override { return s_.stop.load(); }

private:
    State& s_;
};

LongWork* LongWork::active() { return current.load(); }

void LongWork::setPercent(int position) {
    // state_ points at a local of run, so the setters may be called only during the run. The last
    // kind of report decides what the bar shows: this one switches it from counts back to percent.
    std::lock_guard lock(state_->m);
    state_->percent = std::clamp(position, 0, 100);
    state_->stepsLast = false;
}

void LongWork::setCaption(std::string_view caption) {
    // The shared progress window's resting caption names no work.
    if (caption == "Progress...") return;
    std::lock_guard lock(state_->m);
    state_->caption = std::string(caption);
}

void LongWork::setStep(std::string_view text) {
    std::lock_guard lock(state_->m);
    state_->step = std::string(text);
}

bool LongWork::run(Workspace& ws, QWidget* parent, std::string_view caption, const std::function<void()>& work,
                   bool canStop) {
    // Work started inside other work runs directly on the calling thread. The result then reflects
    // the stop request of the work around it.
    if (!QCoreApplication::instance() || !onWindowThread() || current.load() || CurrentWorkMonitor()) {
        work();
        return !WorkStopRequested();
    }

    LongWork self;
    State state;
    state.caption = std::string(caption);
    self.state_ = &state;

    current = &self;

    QEventLoop loop;
    QObject relay;  // on the windows' thread: where the work's end is reported
    bool finished = false;
    std::exception_ptr error;
    std::thread worker([&] {
        // Declared before the scope, so the monitor outlives its registration.
        Monitor monitor(state);
        WorkScope scope(monitor);
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued so that finished is touched only on the window thread and needs no lock. The
        // event also waits for a running loop, so quit cannot be lost if the work ends before
        // exec.
        QMetaObject::invokeMethod(
            &relay,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });

    // A short run ends before anything shows; the user's input waits for it.
    QTimer::singleShot(kShowAfterMs, &relay, [&] { loop.quit(); });
    // Returns for either of two reasons, the work's end or the timer, and finished tells which. If
    // the work ends first, the pending timer dies with relay and never touches the destroyed loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        LongWorkDialog dialog(parent ? parent->window() : nullptr);
        self.dialog_ = &dialog;
        QObject::connect(&dialog, &LongWorkDialog::stopClicked, &relay, [&state, canStop] {
            // Escape still reaches this point when the Cancel button is hidden, so canStop must be
            // tested here too.
            if (canStop) state.stop = true;
        });
        dialog.cancel->setVisible(canStop);
        auto show = [&] {
            // Held for the whole refresh, so done and total come from the same report.
            std::lock_guard lock(state.m);
            dialog.setWindowTitle(qs(state.caption));
            dialog.caption->setText(qs(state.caption));
            dialog.stepText->setText(qs(state.step));
            if (state.stepsLast && state.total > 0) {
                // The bar takes int values, so a total of 3000000000 is cut to 2147483647. The
                // label below still shows the real figures.
                const int total = int(std::min<size_t>(state.total, size_t(INT32_MAX)));
                dialog.bar->setRange(0, total);
                dialog.bar->setValue(int(std::min<size_t>(state.done, size_t(total))));
                dialog.count->setText(QString("%1 of %2").arg(state.done).arg(state.total));
            } else {
                dialog.bar->setRange(0, 100);
                dialog.bar->setValue(state.percent);
                dialog.count->clear();
            }
        };
        show();
        QTimer update;
        // Polling caps the cost of display: thousands of reports within one interval lead to a
        // single refresh.
        update.setInterval(kUpdateMs);
        QObject::connect(&update, &QTimer::timeout, &dialog, show);
        update.start();
        dialog.adjustSize();
        centerOnScreen(&dialog);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        while (!finished) loop.exec();
        update.stop();
        dialog.hide();
        self.dialog_ = nullptr;
    }
    // Must come before error is read and before State goes out of scope, as the worker uses both.
    worker.join();

    current = nullptr;
    // Thrown only after current is cleared; otherwise later work would take this run as still
    // active and run on the window thread.
    if (error) std::rethrow_exception(error);
    return !state.stop.load();
}

}  // namespace vardolin::ui
