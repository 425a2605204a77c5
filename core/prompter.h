// The dialog port: every message box, question, picker, progress bar and status
// text that the logic shows goes through this interface. The Qt front end
// implements it with real windows; tests use a scripted implementation that
// answers from a queue and records a transcript of everything shown.
//
// An implementation provides a few general calls: a message box, a text
// question, a list pick and a progress change, plus the two dialogs of a shape
// of their own (the Question dialog with its suppress box, the folder
// browser), the status text, the busy cursor and event pumping. The named
// questions (askAdminEmail, askDriveMapping, ...) are built on the general
// calls: each sends a request naming its dialog, and the front end shows the
// window it has for that name, or its plain input box or picker for a name it
// does not know. A new dialog therefore needs a name and, where it has a window
// of its own, that window's registration in the front end; no implementation
// and nothing here has to change.
#pragma once

#include <optional>
#include <span>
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

    // ---- Requests of the general calls. Their texts are views the caller
    // keeps alive for the length of the call.

    // A modal message box.
    struct Message {
        // The platform's message dialog of a kind (its icon; `title` is then
        // the kind's name), or, without one, a box whose short title
        // ("Attention!", "Question!", ...) suggests its icon.
        std::optional<DialogKind> kind;
        std::string_view title;
        std::string_view text;
        // The buttons offered, the first the default. None named: a notice
        // with an OK button, which asks nothing.
        std::vector<Button> buttons;
    };

    // Names of the dialogs behind the text questions and list picks.
    static constexpr std::string_view kInputBox = "input";                // the platform's input box
    static constexpr std::string_view kAdminEmail = "email";              // Temaildialogform
    static constexpr std::string_view kServerDomain = "domain";           // Tdbrequireform
    static constexpr std::string_view kDriveMapping = "mapping";          // Tmapdialog
    static constexpr std::string_view kWindowsDirectory = "windowsdir";   // Tdirectoryquest
    static constexpr std::string_view kHostPicker = "pick";               // Tselectnsform, Thostforalias
    static constexpr std::string_view kReverseHostname = "reversequest";  // Treversequest

    // A question answered with a line of text.
    struct TextRequest {
        std::string_view dialog = kInputBox;  // which dialog asks
        std::string_view caption;             // its title
        std::string_view prompt;              // the question above the edit
        std::string_view subject;             // what it asks about, shown on its own (a computer, a drive)
        std::string_view initial;             // the text the edit starts with
    };

    // A question answered by choosing one entry of a list.
    struct ListRequest {
        std::string_view dialog = kHostPicker;
        std::string_view caption;
        std::string_view label;    // the text above the list
        std::string_view subject;  // what it asks about, shown on its own (an address)
        std::span<const std::string> items;
    };
    // `select` is true when the choice was confirmed (Select, OK); `index` is
    // the position (from 0) of the chosen item then, -1 when nothing was chosen.
    struct ListPick {
        bool select = false;
        int index = -1;
    };

    // The state of the processing window (Tmapprocess): headline, stage,
    // processing text, bar.
    struct MapProcess {
        std::string label1, stage, processing;
        int position = 0;
    };

    // A change to one of the two progress windows: the shared progress bar
    // (Tprogbar) or the processing window.
    struct Progress {
        enum class Window { Bar, Processing };
        enum class Change { Show, Caption, Hide };
        Window window = Window::Bar;
        Change change = Change::Show;
        int position = 0;             // Show: where the bar stands
        std::string_view caption;     // Caption: the bar's title; Show of the processing window: its headline
        std::string_view stage;       // Show of the processing window: the stage
        std::string_view processing;  // ... and what it is working on
    };

    // ---- The calls an implementation provides.

    // Shows the box; returns the button pressed, Button::None when the box was
    // closed another way.
    virtual Button showMessage(const Message& message) = 0;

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

    // The text when the question was confirmed, nullopt when it was left
    // another way.
    virtual std::optional<std::string> enterText(const TextRequest& request) = 0;

    virtual ListPick choose(const ListRequest& request) = 0;

    virtual void progress(const Progress& change) = 0;
    // Whether the shared progress bar is on screen.
    virtual bool progressVisible() const = 0;

    // Status bar panel of the main window.
    virtual void setStatus(std::string_view text) = 0;

    // Hourglass cursor on / off.
    virtual void setBusy(bool busy) = 0;

    // Lets pending window events run during long work.
    virtual void pump() = 0;

    // ---- The named dialogs, built on the calls above.

    // Modal message box with an OK button and a short title ("Attention!", ...).
    void message(std::string_view text, std::string_view title);

    // Message dialog of a kind with named buttons; returns the button pressed,
    // Button::None when the dialog was closed another way.
    Button ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons);

    // Modal message box with a short title of its own ("Question!") and named
    // buttons (OK / Cancel, ...); returns the button pressed, Button::None when
    // the box was closed another way.
    Button messageButtons(std::string_view text, std::string_view title, const std::vector<Button>& buttons);

    // "Enter E-Mail Address": the text of `email` when OK was pressed, nullopt
    // when the dialog was closed without OK.
    std::optional<std::string> askAdminEmail();

    // "Database Requirement Change": the text in `serverdomain` when "Save" was
    // pressed for the computer `computerName`. The caller validates it.
    std::string askServerDomain(std::string_view computerName);

    // The host pickers (Tselectnsform, Thostforalias): a modal dialog with the
    // caption, a label, a single-selection list of `items`, and the buttons
    // "Select" (default) and "Cancel" (cancel button); both close it.
    ListPick pickFromList(std::string_view caption, std::string_view label, const std::vector<std::string>& items);

    // Shared progress window (Tprogbar).
    void showProgress(int position);
    void setProgressCaption(std::string_view caption);
    void hideProgress();

    // Processing window (Tmapprocess).
    void showMapProcess(const MapProcess& state);
    void hideMapProcess();

    // "Hostname for Reverse Mapping" (Treversequest): modal, left only through
    // its OK button. Shows `address` in `ipname` and `names` in the
    // single-selection list `revcheck`; returns the position (from 0) of the
    // entry selected when OK was pressed, nullopt when none was selected.
    std::optional<int> askReverseHostname(std::string_view address, const std::vector<std::string>& names);

    // "Network Drive Mapping" (Tmapdialog): shows `localLetter` in `sharename`
    // and asks for the drive letter the server uses itself. Returns the text
    // chosen or typed (`dletter`) when "OK" closed the dialog, nullopt when it
    // was closed another way. The caller checks that it is a single letter.
    std::optional<std::string> askDriveMapping(std::string_view localLetter);

    // "Specify Your Windows Dir." (Tdirectoryquest): `text` above the edit
    // `server`. Returns the edit's text when "Import!" closed the dialog (it
    // stays open while the text names no existing directory), nullopt on
    // "Cancel".
    std::optional<std::string> askWindowsDirectory(std::string_view text);

    // The platform's one-line input box: caption, prompt, initial text, OK and
    // Cancel. The text when OK was pressed, nullopt on Cancel.
    std::optional<std::string> inputBox(std::string_view title, std::string_view prompt, std::string_view initial);
};

}  // namespace vardolin
