/*
 * Answers the dialogs of the program's logic without a window: plain messages go to standard error
 * and are kept in a list, and questions are resolved from the Answers taken from the flags. Boxes
 * with a choice of buttons pass through answer(), while folders, typed text and list picks have
 * calls of their own, which use up a queued value or throw Unanswered. The wording of a message
 * also decides ioFailure, which the commands turn into exit code 3. A throw leaves the running
 * command at once, so the steps behind the question do not run.
 */
#include "cli/cliprompter.h"

#include <algorithm>
#include <iostream>

namespace vardolin::cli {

namespace {

bool has(const std::vector<Button>& buttons, Button b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string buttonList(const std::vector<Button>& buttons) {
    std::string s;
    for (Button b : buttons) {
        if (!s.empty()) s += "/";
        s += std::string(buttonName(b));
    }
    return s;
}

}  // namespace

// Questions are recognised by fragments of their wording, so a changed message text falls through
// to Button::None and the flags decide instead. A fragment counts only when the button it would
// press is on the box.
Button AnsweredByArguments(std::string_view text, const std::vector<Button>& buttons) {
    // The name checks: a name typed without its zone "will reference" the
    // absolute name; on the command line the name is read as in a zone file.
    if (contains(text, "This will reference") && has(buttons, Button::OK)) return Button::OK;
    // The folder named by --boot-dir is the server's folder.
    if (contains(text, "Please press YES to confirm that") && contains(text, "is your Windows directory") &&
        has(buttons, Button::Yes))
        return Button::Yes;
    // A server or alias target named on the command line without a host
    // address record in the zone: it is taken as given.
    if (contains(text, "You have not defined a host address record for") && has(buttons, Button::OK)) return Button::OK;
    return Button::None;
}

void CliPrompter::show(std::string_view text, std::string_view title) {
    std::string line = std::string(title) + ": " + std::string(text);
    shown.push_back(line);
    // The text alone is searched, not the title. Once set, the mark stays for the life of the
    // prompter, so a later harmless message does not hide an earlier failed file operation.
    if (contains(text, "could not be") || contains(text, "cannot be read") || contains(text, "could not read") ||
        contains(text, "Cannot open file"))
        ioFailure = true;
    std::cerr << line << "\n";
}

// The order matters: questions settled by the arguments come first, so even --no does not refuse
// them unless --strict is given. Then a flag picks the button the box really has: with OK and
// Cancel, --yes gives OK and --no gives Cancel. A box without a fitting button ends in the throw.
Button CliPrompter::answer(std::string_view title, std::string_view text, const std::vector<Button>& buttons) {
    if (!answers.strict) {
        if (Button b = AnsweredByArguments(text, buttons); b != Button::None) return b;
    }
    if (answers.yes) {
        if (has(buttons, Button::Yes)) return Button::Yes;
        if (has(buttons, Button::OK)) return Button::OK;
    }
    if (answers.no) {
        if (has(buttons, Button::No)) return Button::No;
        if (has(buttons, Button::Cancel)) return Button::Cancel;
    }
    // The hint names just the flags that could press a button of this box, for example "--yes or
    // --no" for OK and Cancel.
    std::string options;
    if (has(buttons, Button::Yes) || has(buttons, Button::OK)) options = "--yes";
    if (has(buttons, Button::No) || has(buttons, Button::Cancel)) options += options.empty() ? "--no" : " or --no";
    throw Unanswered(std::string(title), std::string(text) + " [" + buttonList(buttons) + "]", options);
}

Button CliPrompter::showMessage(const Message& m) {
    // A notice, or a box with the one button OK, is a message.
    if (m.buttons.empty() || (m.buttons.size() == 1 && m.buttons[0] == Button::OK)) {
        show(m.text, m.title);
        return Button::OK;
    }
    return answer(m.title, m.text, m.buttons);
}

Prompter::QuestionAnswer CliPrompter::question(std::string_view text, bool) {
    const Button b = answer("Question", text, {Button::OK, Button::Cancel});
    return {b == Button::OK ? "OK" : "CANCEL", false};
}

std::optional<std::string> CliPrompter::browseFolder(std::string_view title) {
    // Each queued folder answers one browse and is then gone, so a command must queue as many
    // folders as it opens browsers.
    if (!answers.folders.empty()) {
        std::string f = answers.folders.front();
        answers.folders.pop_front();
        return f;
    }
    throw Unanswered("Browse", std::string(title), "the option that names the folder");
}

// No typed text is ever supplied here: each branch throws, and the known dialogs differ in naming
// the option that avoids the question.
std::optional<std::string> CliPrompter::enterText(const TextRequest& r) {
    const std::string caption(r.caption), subject(r.subject);
    if (r.dialog == kAdminEmail)
        throw Unanswered(caption, "Enter the administrator's e-mail address.", "'setup email ADDRESS' first");
    if (r.dialog == kServerDomain)
        throw Unanswered(caption, "Enter the domain of the computer " + subject + ".", "--domain");
    if (r.dialog == kDriveMapping)
        throw Unanswered(caption, "Which drive letter does the server itself use for the drive " + subject + "?",
                         "a host path (beginning with \"/\") instead of a drive path");
    if (r.dialog == kWindowsDirectory) throw Unanswered(caption, std::string(r.prompt), "--boot-dir");
    std::string text(r.prompt);
    if (!subject.empty()) text += " " + subject;
    throw Unanswered(caption, text, "an option of the command");
}

Prompter::ListPick CliPrompter::choose(const ListRequest& r) {
    std::string list;
    for (size_t k = 0; k < r.items.size(); ++k) list += (k ? ", " : "") + r.items[k];
    if (r.dialog == kReverseHostname) {
        const std::string address(r.subject);
        switch (answers.shared) {
            // The first name is index 0; an empty list gives -1, as there is no item to point at.
            case SharedAnswer::First: return {true, r.items.empty() ? -1 : 0};
            case SharedAnswer::Fail:
                throw Refused("The address " + address + " is shared by " + list +
                              "; the reverse mapping was not generated (--shared fail).");
            case SharedAnswer::Ask: break;
        }
        throw Unanswered(std::string(r.caption),
                         "The address " + address + " is used by more than one host name: " + list +
                             ". Select the name its reverse record gives.",
                         "--shared first or --shared fail");
    }
    if (!answers.picks.empty()) {
        int i = answers.picks.front();
        answers.picks.pop_front();
        return {true, i};
    }
    throw Unanswered(std::string(r.caption), std::string(r.label) + " [" + list + "]",
                     "a name that has a host address record");
}

void CliPrompter::setStatus(std::string_view text) { lastStatus = std::string(text); }

}  // namespace vardolin::cli
