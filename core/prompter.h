// The dialog port: every message box, question, picker, progress bar and status
// text that the logic shows goes through this interface. The Qt front end
// implements it with real windows; tests use a scripted implementation that
// answers from a queue and records a transcript of everything shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

enum class Button { None, OK, Cancel, Yes, No, Abort };

// Kinds of the platform's message dialog; the title names the kind.
enum class DialogKind { Information, Warning, Error, Confirmation };

std::string_view dialogTitle(DialogKind kind);  // "Information", "Warning", "Error", "Confirmation"
std::string_view buttonName(Button b);          // "OK", "Cancel", "Yes", "No", "Abort", ""

class Prompter {
public:
    virtual ~Prompter() = default;

    // Modal message box with an OK button and a short title ("Attention!", ...).
    virtual void message(std::string_view text, std::string_view title) = 0;

    // Message dialog of a kind with named buttons; returns the button pressed,
    // Button::None when the dialog was closed another way.
    virtual Button ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons) = 0;

    // Modal message box with a short title of its own ("Question!") and named
    // buttons (OK / Cancel, ...); returns the button pressed, Button::None when
    // the box was closed another way.
    virtual Button messageButtons(std::string_view text, std::string_view title,
                                  const std::vector<Button>& buttons) = 0;

    // The Question dialog ("Question", OK / Cancel, optional "Don't display
    // errors of this kind in the future. " box). Returns "OK", "CANCEL", or ""
    // when closed another way; the suppress box is reported through `suppress`.
    struct QuestionAnswer {
        std::string result;  // "OK", "CANCEL" or ""
        bool suppress = false;
    };
    virtual QuestionAnswer question(std::string_view text, bool offerSuppress) = 0;

    // Folder browser; returns the chosen folder as a path text (a drive path when
    // it lies under a known drive), nullopt when cancelled.
    virtual std::optional<std::string> browseFolder(std::string_view title) = 0;

    // "Enter E-Mail Address": the text of `email` when OK was pressed, nullopt
    // when the dialog was closed without OK.
    virtual std::optional<std::string> askAdminEmail() = 0;

    // "Database Requirement Change": the text in `serverdomain` when "Save" was
    // pressed for the computer `computerName`. The caller validates it.
    virtual std::string askServerDomain(std::string_view computerName) = 0;

    // The host pickers (Tselectnsform, Thostforalias): a modal dialog with the
    // caption, a label, a single-selection list of `items`, and the buttons
    // "Select" (default) and "Cancel" (cancel button); both close it.
    // `select` is true when Select was pressed; `index` is the position (from 0)
    // of the chosen item then, -1 when nothing was chosen.
    struct ListPick {
        bool select = false;
        int index = -1;
    };
    virtual ListPick pickFromList(std::string_view caption, std::string_view label,
                                  const std::vector<std::string>& items) = 0;

    // Shared progress window (Tprogbar).
    virtual void showProgress(int position) = 0;
    virtual void setProgressCaption(std::string_view caption) = 0;
    virtual void hideProgress() = 0;
    virtual bool progressVisible() const = 0;

    // Processing window (Tmapprocess): headline, stage, processing text, bar.
    struct MapProcess {
        std::string label1, stage, processing;
        int position = 0;
    };
    virtual void showMapProcess(const MapProcess& state) = 0;
    virtual void hideMapProcess() = 0;

    // "Hostname for Reverse Mapping" (Treversequest): modal, left only through
    // its OK button. Shows `address` in `ipname` and `names` in the
    // single-selection list `revcheck`; returns the position (from 0) of the
    // entry selected when OK was pressed, nullopt when none was selected.
    virtual std::optional<int> askReverseHostname(std::string_view address, const std::vector<std::string>& names) = 0;

    // "Network Drive Mapping" (Tmapdialog): shows `localLetter` in `sharename`
    // and asks for the drive letter the server uses itself. Returns the text
    // chosen or typed (`dletter`) when "OK" closed the dialog, nullopt when it
    // was closed another way. The caller checks that it is a single letter.
    virtual std::optional<std::string> askDriveMapping(std::string_view localLetter) = 0;

    // "Specify Your Windows Dir." (Tdirectoryquest): `text` above the edit
    // `server`. Returns the edit's text when "Import!" closed the dialog (it
    // stays open while the text names no existing directory), nullopt on
    // "Cancel".
    virtual std::optional<std::string> askWindowsDirectory(std::string_view text) = 0;

    // The platform's one-line input box: caption, prompt, initial text, OK and
    // Cancel. The text when OK was pressed, nullopt on Cancel.
    virtual std::optional<std::string> inputBox(std::string_view title, std::string_view prompt,
                                                std::string_view initial) = 0;

    // Status bar panel of the main window.
    virtual void setStatus(std::string_view text) = 0;

    // Hourglass cursor on / off.
    virtual void setBusy(bool busy) = 0;

    // Lets pending window events run during long work.
    virtual void pump() = 0;
};

}  // namespace vardolin
