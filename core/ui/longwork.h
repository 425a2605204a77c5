// Long work without a frozen window: a backup of thousands of files, a server
// load, a deletion, a reverse mapping run on a worker thread while the window
// keeps turning and shows how far it has come, with Cancel.
//
//   LongWork::run(ws, parent, "Backing up data files...", [&] { BackupServer(ws); });
//
// returns once the work has ended. Meanwhile:
//   - the window's events keep running; the user's input waits for the first
//     moment, then a modal progress window ("longwork": caption, step, bar
//     with the count, Cancel) holds it until the end, so that nothing else
//     works on the Workspace meanwhile;
//   - every question, message and status text the work shows through the
//     dialog port (QtPrompter) runs on the window's thread while the work
//     waits for it, and so does every notification (core/notify.h) a window
//     follows: the windows subscribe with runOnWindowThread as the relay;
//     the progress calls of the port (showProgress, the processing window)
//     show in the progress window instead;
//   - Cancel asks the work to stop: WorkStep() (core/workstep.h) returns false
//     from then on, and the logic stops at its next point where every file
//     is whole.
// Work started while other long work runs, or without an application object,
// runs at once on the calling thread.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/prompter.h"
#include "core/workspace.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vardolin::ui {

// True on the thread the windows live on.
bool onWindowThread();

// Runs `call` on the windows' thread and waits for its end; at once when
// already there. The relay of every notification a window follows.
void runOnWindowThread(const std::function<void()>& call);

template <class F>
auto callOnWindowThread(F&& call) -> decltype(call()) {
    using R = decltype(call());
    if constexpr (std::is_void_v<R>) {
        runOnWindowThread(std::function<void()>(std::forward<F>(call)));
    } else {
        std::optional<R> result;
        runOnWindowThread([&] { result.emplace(call()); });
        return std::move(*result);
    }
}

// The progress window of long work.
class LongWorkDialog : public QDialog {
    Q_OBJECT
public:
    explicit LongWorkDialog(QWidget* parent = nullptr);

    QLabel* caption;   // what the work is ("Backing up data files...")
    QLabel* stepText;  // the step under way
    QProgressBar* bar;
    QLabel* count;  // "1234 of 10000"
    QPushButton* cancel;

    bool stopRequested() const { return stop_; }

signals:
    void stopClicked();

protected:
    // Escape and the close box are Cancel; the window closes when the work ends.
    void reject() override;

private:
    void requestStop();
    bool stop_ = false;
};

class LongWork {
public:
    // Runs `work` as described at the top. False when the user pressed Cancel
    // while it ran (the work itself decided how far it went). Work that has no
    // point where it could stop with every file whole is run with `canStop`
    // false: its window offers no Cancel.
    static bool run(Workspace& ws, QWidget* parent, std::string_view caption, const std::function<void()>& work,
                    bool canStop = true);

    // The run in progress, null when none. Its progress window while shown.
    static LongWork* active();
    LongWorkDialog* dialog() const { return dialog_; }

    // The progress calls of the dialog port during the run (any thread).
    void setPercent(int position);
    void setCaption(std::string_view caption);
    void setStep(std::string_view text);

    // Milliseconds of work before the progress window shows.
    static constexpr int kShowAfterMs = 250;

private:
    struct State;
    class Monitor;
    LongWork() = default;
    State* state_ = nullptr;
    LongWorkDialog* dialog_ = nullptr;
};

}  // namespace vardolin::ui
