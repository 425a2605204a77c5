/*
 * Turns each named dialog into one request for the general calls the front end implements: message
 * boxes go to showMessage, text questions to enterText, list picks to choose, and both progress
 * windows to progress. The functions keep no state, so the calls need no order among themselves.
 * Answers pass back as they come, except that a missing server domain becomes an empty string and
 * a reverse mapping pick shrinks to an optional position. The requests hold views and spans into
 * the caller's arguments.
 */
#include "core/prompter.h"

namespace vardolin {

std::string_view dialogTitle(DialogKind kind) {
    switch (kind) {
        case DialogKind::Information: return "Information";
        case DialogKind::Warning: return "Warning";
        case DialogKind::Error: return "Error";
        case DialogKind::Confirmation: return "Confirmation";
    }
    // Reached only by a value cast from outside the enumeration, since each kind has its own case.
    return "";
}

std::string_view buttonName(Button b) {
    switch (b) {
        case Button::OK: return "OK";
        case Button::Cancel: return "Cancel";
        case Button::Yes: return "Yes";
        case Button::No: return "No";
        case Button::Abort: return "Abort";
        case Button::None: return "";
    }
    return "";
}

// The empty button list makes this a plain notice, so the returned button carries no answer and is
// dropped.
void Prompter::message(std::string_view text, std::string_view title) { showMessage({std::nullopt, title, text, {}}); }

Button Prompter::ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons) {
    return showMessage({kind, dialogTitle(kind), text, buttons});
}

Button Prompter::messageButtons(std::string_view text, std::string_view title, const std::vector<Button>& buttons) {
    return showMessage({std::nullopt, title, text, buttons});
}

std::optional<std::string> Prompter::askAdminEmail() {
    return enterText({.dialog = kAdminEmail,
                      .caption = "Enter E-Mail Address",
                      .prompt = "Enter the e-mail address of the DNS Administrator"});
}

std::string Prompter::askServerDomain(std::string_view computerName) {
    // The question is left only through "Save".
    return enterText({.dialog = kServerDomain,
                      .caption = "Database Requirement Change",
                      .prompt = "Question : What is the domain name of server:",
                      .subject = computerName})
        .value_or(std::string());
}

Prompter::ListPick Prompter::pickFromList(std::string_view caption, std::string_view label,
                                          const std::vector<std::string>& items) {
    return choose({.dialog = kHostPicker, .caption = caption, .label = label, .items = items});
}

// Only the position is given: the request's defaults already select the shared bar and the Show
// change.
void Prompter::showProgress(int position) { progress({.position = position}); }

void Prompter::setProgressCaption(std::string_view caption) {
    progress({.change = Progress::Change::Caption, .caption = caption});
}

void Prompter::hideProgress() { progress({.change = Progress::Change::Hide}); }

// The views point into `state`, which therefore has to outlive the progress call. The change stays
// at its default, Show, so one request carries headline, stage, text and position together.
void Prompter::showMapProcess(const MapProcess& state) {
    progress({.window = Progress::Window::Processing,
              .position = state.position,
              .caption = state.label1,
              .stage = state.stage,
              .processing = state.processing});
}

void Prompter::hideMapProcess() {
    progress({.window = Progress::Window::Processing, .change = Progress::Change::Hide});
}

std::optional<int> Prompter::askReverseHostname(std::string_view address, const std::vector<std::string>& names) {
    const ListPick pick = choose(
        {.dialog = kReverseHostname, .caption = "Hostname for Reverse Mapping", .subject = address, .items = names});
    // Both tests are needed: confirming with no entry selected gives `select` true with `index`
    // -1, and that must not reach the caller as a position.
    if (!pick.select || pick.index < 0) return std::nullopt;
    return pick.index;
}

std::optional<std::string> Prompter::askDriveMapping(std::string_view localLetter) {
    return enterText({.dialog = kDriveMapping,
                      .caption = "Network Drive Mapping",
                      .prompt = "Vardolin needs to know the remote drive letter for the following mapped drive:",
                      .subject = localLetter});
}

std::optional<std::string> Prompter::askWindowsDirectory(std::string_view text) {
    return enterText({.dialog = kWindowsDirectory, .caption = "Specify Your Windows Dir.", .prompt = text});
}

std::optional<std::string> Prompter::inputBox(std::string_view title, std::string_view prompt,
                                              std::string_view initial) {
    return enterText({.dialog = kInputBox, .caption = title, .prompt = prompt, .initial = initial});
}

}  // namespace vardolin
