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

void CliPrompter::message(std::string_view text, std::string_view title) {
    std::string line = std::string(title) + ": " + std::string(text);
    shown.push_back(line);
    if (contains(text, "could not be") || contains(text, "cannot be read") || contains(text, "could not read") ||
        contains(text, "Cannot open file"))
        ioFailure = true;
    std::cerr << line << "\n";
}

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
    std::string options;
    if (has(buttons, Button::Yes) || has(buttons, Button::OK)) options = "--yes";
    if (has(buttons, Button::No) || has(buttons, Button::Cancel)) options += options.empty() ? "--no" : " or --no";
    throw Unanswered(std::string(title), std::string(text) + " [" + buttonList(buttons) + "]", options);
}

Button CliPrompter::ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons) {
    // A notice with the one button OK is a message.
    if (buttons.size() == 1 && buttons[0] == Button::OK) {
        message(text, dialogTitle(kind));
        return Button::OK;
    }
    return answer(dialogTitle(kind), text, buttons);
}

Button CliPrompter::messageButtons(std::string_view text, std::string_view title, const std::vector<Button>& buttons) {
    if (buttons.size() == 1 && buttons[0] == Button::OK) {
        message(text, title);
        return Button::OK;
    }
    return answer(title, text, buttons);
}

Prompter::QuestionAnswer CliPrompter::question(std::string_view text, bool) {
    const Button b = answer("Question", text, {Button::OK, Button::Cancel});
    return {b == Button::OK ? "OK" : "CANCEL", false};
}

std::optional<std::string> CliPrompter::browseFolder(std::string_view title) {
    if (!answers.folders.empty()) {
        std::string f = answers.folders.front();
        answers.folders.pop_front();
        return f;
    }
    throw Unanswered("Browse", std::string(title), "the option that names the folder");
}

std::optional<std::string> CliPrompter::askAdminEmail() {
    throw Unanswered("Enter E-Mail Address", "Enter the administrator's e-mail address.",
                     "'setup email ADDRESS' first");
}

std::string CliPrompter::askServerDomain(std::string_view computerName) {
    throw Unanswered("Database Requirement Change",
                     "Enter the domain of the computer " + std::string(computerName) + ".", "--domain");
}

Prompter::ListPick CliPrompter::pickFromList(std::string_view caption, std::string_view label,
                                             const std::vector<std::string>& items) {
    if (!answers.picks.empty()) {
        int i = answers.picks.front();
        answers.picks.pop_front();
        return {true, i};
    }
    std::string text = std::string(label) + " [";
    for (size_t k = 0; k < items.size(); ++k) text += (k ? ", " : "") + items[k];
    throw Unanswered(std::string(caption), text + "]", "a name that has a host address record");
}

std::optional<int> CliPrompter::askReverseHostname(std::string_view address, const std::vector<std::string>& names) {
    std::string list;
    for (size_t k = 0; k < names.size(); ++k) list += (k ? ", " : "") + names[k];
    switch (answers.shared) {
        case SharedAnswer::First: return names.empty() ? std::nullopt : std::optional<int>(0);
        case SharedAnswer::Fail:
            throw Refused("The address " + std::string(address) + " is shared by " + list +
                          "; the reverse mapping was not generated (--shared fail).");
        case SharedAnswer::Ask: break;
    }
    throw Unanswered("Hostname for Reverse Mapping",
                     "The address " + std::string(address) + " is used by more than one host name: " + list +
                         ". Select the name its reverse record gives.",
                     "--shared first or --shared fail");
}

std::optional<std::string> CliPrompter::askDriveMapping(std::string_view localLetter) {
    throw Unanswered("Network Drive Mapping",
                     "Which drive letter does the server itself use for the drive " + std::string(localLetter) + "?",
                     "a host path (beginning with \"/\") instead of a drive path");
}

std::optional<std::string> CliPrompter::askWindowsDirectory(std::string_view text) {
    throw Unanswered("Specify Your Windows Dir.", std::string(text), "--boot-dir");
}

std::optional<std::string> CliPrompter::inputBox(std::string_view title, std::string_view prompt, std::string_view) {
    throw Unanswered(std::string(title), std::string(prompt), "an option of the command");
}

void CliPrompter::setStatus(std::string_view text) { lastStatus = std::string(text); }

}  // namespace vardolin::cli
