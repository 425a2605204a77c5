// The dialog port on real windows: message boxes, the Question dialog, the
// progress window, the e-mail and server-domain questions, the folder browser,
// the host pickers, busy cursor, event pumping and the status bar text. A text
// question or list pick is shown in the window registered for its dialog's
// name (the port's own windows, or those other folders hand in), else in the
// platform's input box or the host picker.
// Called from a worker thread (core/ui/longwork.h), every call runs on the
// windows' thread while the worker waits; during long work the progress
// calls show in the long work's own window.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/prompter.h"
#include "platform/paths.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vardolin::ui {

// Text conversions between the logic's byte strings and Qt.
QString qs(std::string_view text);
std::string ss(const QString& text);

// Moves a window to the centre of its screen (of the primary screen when it
// has none yet).
void centerOnScreen(QWidget* w);

// Shows a window in front and active; one not yet on screen is first given
// its size and centred.
void showInFront(QWidget* w);

// Help topic numbers carried by controls; F1 opens the topic of the focused
// control, or of the nearest parent that has one.
void setHelpTopic(QWidget* w, int topic);
int helpTopicOf(const QWidget* w);  // 0 when neither it nor a parent has one

// The Question dialog.
class Tdialog : public QDialog {
    Q_OBJECT
public:
    explicit Tdialog(QWidget* parent = nullptr);

    // Shows the dialog modally; `result` then holds "OK", "CANCEL", or stays
    // empty when the dialog was closed another way.
    void ask(const QString& message, bool offerSuppress);

    std::string result;
    QLabel* question;
    QPushButton* Save;
    QPushButton* Cancel;
    QCheckBox* displayagain;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SaveClick();
    void CancelClick();
};

// The shared progress window: a small tool window above the others, never modal.
class Tprogbar : public QWidget {
    Q_OBJECT
public:
    explicit Tprogbar(QWidget* parent = nullptr);
    void showAt(int position);

    QProgressBar* ProgressBar1;
};

// "Enter E-Mail Address".
class Temaildialogform : public QDialog {
    Q_OBJECT
public:
    explicit Temaildialogform(QWidget* parent = nullptr);

    QLineEdit* email;
    QPushButton* Button1;
};

// "Database Requirement Change": the domain of a server whose key has none.
class Tdbrequireform : public QDialog {
    Q_OBJECT
public:
    explicit Tdbrequireform(QWidget* parent = nullptr);

    // Shows the question for one computer; returns the text when "Save" was pressed.
    QString askFor(const QString& computerName);

    QLabel* servname;
    QLineEdit* serverdomain;
    QPushButton* Button1;

    // The question is answered only through "Save".
    void reject() override {}
};

// The host pickers: caption, label, a single-selection list, "Select" and "Cancel".
class Tpickform : public QDialog {
    Q_OBJECT
public:
    explicit Tpickform(QWidget* parent = nullptr);
    Prompter::ListPick pick(const QString& caption, const QString& label, std::span<const std::string> items);

    QLabel* Label1;
    QListWidget* hostaddrs;
    QPushButton* selectns;
    QPushButton* cancelns;
};

// "Hostname for Reverse Mapping": the reverse mapping run asks which one host
// name keeps the reverse record of an address that several host names share.
// Modal, centred, without title-bar buttons: the only way out is its OK button.
class Treversequest : public QDialog {
    Q_OBJECT
public:
    static constexpr std::string_view kCaption = "Hostname for Reverse Mapping";
    static constexpr std::string_view kText1 =
        "has been assigned to more than one host address. While you can have multiple hostnames point to the "
        "same IP#, you can only have one host name for an IP#'s reverse mapping.";
    static constexpr std::string_view kText2 =
        "The host names listed below are the one you are assigning this IP# to and the one that is this IP# "
        "currently maps to.  Please select the one you wish to use:";

    explicit Treversequest(QWidget* parent = nullptr);

    // Shows `address` in ipname and `names` in revcheck, nothing selected, and
    // waits for OK. The position (from 0) of the entry selected then; nullopt
    // when none was.
    std::optional<int> askFor(std::string_view address, std::span<const std::string> names);

    QLabel* ipname;
    QLabel* Label1;
    QLabel* Label2;
    QListWidget* revcheck;
    QPushButton* BitBtn1;

protected:
    // Neither Escape nor the window manager's close leaves the question.
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;
};

// What the processing window (shown by the server windows) offers the port.
class MapProcessView {
public:
    virtual ~MapProcessView() = default;
    virtual void showState(const Prompter::MapProcess& state) = 0;
    virtual void hideWindow() = 0;
};

class QtPrompter : public Prompter {
public:
    QtPrompter();
    ~QtPrompter() override;

    // The window the boxes belong to (the main window), the drive table that
    // folder choices are turned back into drive paths with, the processing
    // window and the status bar.
    void setParentWindow(QWidget* w);
    void setDrives(const platform::DriveTable* drives) { drives_ = drives; }
    void setMapProcessView(MapProcessView* view) { mapProcess_ = view; }
    void setStatusSink(std::function<void(std::string_view)> sink) { status_ = std::move(sink); }

    // A window of another folder behind a text question or list pick: shown
    // for every request naming `dialog`, on the windows' thread, with the
    // floating progress windows out of its way. It answers as the port does.
    using TextDialog = std::function<std::optional<std::string>(const TextRequest&)>;
    using ListDialog = std::function<ListPick(const ListRequest&)>;
    void setTextDialog(std::string_view dialog, TextDialog show);
    void setListDialog(std::string_view dialog, ListDialog show);

    // The server subsystem's own windows behind askDriveMapping (Tmapdialog)
    // and askWindowsDirectory (Tdirectoryquest); each receives the question's
    // subject (the drive letter) or text. Without them, plain input dialogs
    // with the same captions stand in.
    using TextQuestion = std::function<std::optional<std::string>(std::string_view)>;
    void setDriveMappingDialog(TextQuestion show);
    void setWindowsDirectoryDialog(TextQuestion show);

    Tdialog& dialog() { return *dialog_; }
    Tprogbar& progbar() { return *progbar_; }
    Temaildialogform& emaildialogform() { return *email_; }
    Tdbrequireform& dbrequireform() { return *dbrequire_; }

    // Prompter
    Button showMessage(const Message& m) override;
    QuestionAnswer question(std::string_view text, bool offerSuppress) override;
    std::optional<std::string> browseFolder(std::string_view title) override;
    std::optional<std::string> enterText(const TextRequest& r) override;
    ListPick choose(const ListRequest& r) override;
    void progress(const Progress& change) override;
    bool progressVisible() const override;
    void setStatus(std::string_view text) override;
    void setBusy(bool busy) override;
    void pump() override;

private:
    void makeWindows();

    QWidget* parent_ = nullptr;
    const platform::DriveTable* drives_ = nullptr;
    MapProcessView* mapProcess_ = nullptr;
    std::function<void(std::string_view)> status_;
    std::map<std::string, TextDialog, std::less<>> textDialogs_;
    std::map<std::string, ListDialog, std::less<>> listDialogs_;
    bool busy_ = false;

    Tdialog* dialog_ = nullptr;
    Tprogbar* progbar_ = nullptr;
    Temaildialogform* email_ = nullptr;
    Tdbrequireform* dbrequire_ = nullptr;
    Tpickform* pick_ = nullptr;
    Treversequest* reverse_ = nullptr;
};

}  // namespace vardolin::ui
