// A dialog port for tests: answers come from a queue, and every box shown is
// recorded in a transcript the test compares with the expected words.
//
// Transcript lines:
//   "message|TITLE|TEXT"
//   "ask|KIND-TITLE|TEXT|Yes,No,Abort"
//   "box|TITLE|TEXT|OK,Cancel"            (messageButtons; answered by button())
//   "question|TEXT" or "question+suppress|TEXT"
//   "browse|TITLE"
//   "email"
//   "domain|COMPUTER"
//   "reversequest|ADDRESS|NAME|NAME|..."  (askReverseHostname; answered by reverseHost())
//   "pick|CAPTION|LABEL|ITEM|ITEM|..."     (pickFromList; answered by pick() or pickCancel())
//   "mapping|LOCAL-LETTER"                 (askDriveMapping; answered by driveLetter())
//   "windowsdir|TEXT"                      (askWindowsDirectory; answered by windowsDir())
//   "input|TITLE|PROMPT|INITIAL"           (inputBox; answered by input())
//   "DIALOG|TITLE|PROMPT|SUBJECT|INITIAL"  (a text question of another dialog; answered by input())
//   "DIALOG|CAPTION|LABEL|SUBJECT|ITEM|..." (a list of another dialog; answered by pick() or pickCancel())
// Progress, processing window, status and busy calls go to `events` instead.
//
// A call that needs an answer when none (or one of another kind) is queued
// throws, which fails the test at the point where the unexpected dialog came.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/prompter.h"

namespace vardolin::testing {

class ScriptedPrompter : public Prompter {
public:
    // Queue answers, in the order the dialogs will come.
    ScriptedPrompter& button(Button b);
    ScriptedPrompter& questionAnswer(std::string result, bool suppress = false);
    ScriptedPrompter& folder(std::optional<std::string> chosen);
    ScriptedPrompter& email(std::optional<std::string> text);
    ScriptedPrompter& domain(std::string text);
    // Treversequest: the position of the entry to select, nullopt for none.
    ScriptedPrompter& reverseHost(std::optional<int> selected);
    // Host pickers: Select with the item at `index` chosen (-1: nothing chosen),
    // or Cancel.
    ScriptedPrompter& pick(int index);
    ScriptedPrompter& pickCancel();
    // Tmapdialog: "OK" with this text in `dletter`, or nullopt for a dialog
    // closed another way.
    ScriptedPrompter& driveLetter(std::optional<std::string> text);
    // Tdirectoryquest: "Import!" with this text in `server`, or nullopt for "Cancel".
    ScriptedPrompter& windowsDir(std::optional<std::string> text);
    // Input box: OK with this text, or nullopt for Cancel.
    ScriptedPrompter& input(std::optional<std::string> text);

    bool allAnswersUsed() const { return answers_.empty(); }

    std::vector<std::string> transcript;
    std::vector<std::string> events;
    std::string status;
    bool progressShown = false;
    std::string progressCaption = "Progress...";

    // Prompter
    Button showMessage(const Message& m) override;
    QuestionAnswer question(std::string_view text, bool offerSuppress) override;
    std::optional<std::string> browseFolder(std::string_view title) override;
    std::optional<std::string> enterText(const TextRequest& r) override;
    ListPick choose(const ListRequest& r) override;
    void progress(const Progress& change) override;
    bool progressVisible() const override { return progressShown; }
    void setStatus(std::string_view text) override;
    void setBusy(bool busy) override;
    void pump() override {}

private:
    enum class Tag { Button, Question, Folder, Email, Domain, ReverseHost, Pick, DriveLetter, WindowsDir, Input };
    struct Answer {
        Tag tag;
        Button button = Button::None;
        std::string text;
        bool present = true;
        bool suppress = false;
        int number = -1;
    };
    Answer take(Tag tag, const std::string& what);
    std::deque<Answer> answers_;
};

}  // namespace vardolin::testing
