#include "tests/support/scripted_prompter.h"

namespace vardolin::testing {

namespace {
const char* tagName(int t) {
    static const char* names[] = {"button",      "question", "folder",      "email",      "domain",
                                  "reverseHost", "pick",     "driveLetter", "windowsDir", "input"};
    return names[t];
}
}  // namespace

ScriptedPrompter& ScriptedPrompter::button(Button b) {
    answers_.push_back({Tag::Button, b});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::questionAnswer(std::string result, bool suppress) {
    answers_.push_back({Tag::Question, Button::None, std::move(result), true, suppress});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::folder(std::optional<std::string> chosen) {
    answers_.push_back({Tag::Folder, Button::None, chosen.value_or(""), chosen.has_value()});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::email(std::optional<std::string> text) {
    answers_.push_back({Tag::Email, Button::None, text.value_or(""), text.has_value()});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::domain(std::string text) {
    answers_.push_back({Tag::Domain, Button::None, std::move(text)});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::reverseHost(std::optional<int> selected) {
    Answer a{Tag::ReverseHost};
    a.number = selected.value_or(-1);
    a.present = selected.has_value();
    answers_.push_back(a);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::pick(int index) {
    Answer a{Tag::Pick};
    a.number = index;
    answers_.push_back(a);
    return *this;
}
ScriptedPrompter& ScriptedPrompter::pickCancel() {
    Answer a{Tag::Pick};
    a.present = false;
    answers_.push_back(a);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::driveLetter(std::optional<std::string> text) {
    answers_.push_back({Tag::DriveLetter, Button::None, text.value_or(""), text.has_value()});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::windowsDir(std::optional<std::string> text) {
    answers_.push_back({Tag::WindowsDir, Button::None, text.value_or(""), text.has_value()});
    return *this;
}
ScriptedPrompter& ScriptedPrompter::input(std::optional<std::string> text) {
    answers_.push_back({Tag::Input, Button::None, text.value_or(""), text.has_value()});
    return *this;
}

ScriptedPrompter::Answer ScriptedPrompter::take(Tag tag, const std::string& what) {
    if (answers_.empty()) throw std::runtime_error("unscripted dialog (no answer queued): " + what);
    Answer a = answers_.front();
    if (a.tag != tag)
        throw std::runtime_error(std::string("dialog answered with a queued ") + tagName(int(a.tag)) +
                                 " answer: " + what);
    answers_.pop_front();
    return a;
}

void ScriptedPrompter::message(std::string_view text, std::string_view title) {
    transcript.push_back("message|" + std::string(title) + "|" + std::string(text));
}

Button ScriptedPrompter::ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons) {
    std::string line = "ask|" + std::string(dialogTitle(kind)) + "|" + std::string(text) + "|";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) line += ",";
        line += buttonName(buttons[i]);
    }
    transcript.push_back(line);
    return take(Tag::Button, line).button;
}

Button ScriptedPrompter::messageButtons(std::string_view text, std::string_view title,
                                        const std::vector<Button>& buttons) {
    std::string line = "box|" + std::string(title) + "|" + std::string(text) + "|";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) line += ",";
        line += buttonName(buttons[i]);
    }
    transcript.push_back(line);
    return take(Tag::Button, line).button;
}

Prompter::QuestionAnswer ScriptedPrompter::question(std::string_view text, bool offerSuppress) {
    std::string line = std::string(offerSuppress ? "question+suppress|" : "question|") + std::string(text);
    transcript.push_back(line);
    Answer a = take(Tag::Question, line);
    return {a.text, a.suppress};
}

std::optional<std::string> ScriptedPrompter::browseFolder(std::string_view title) {
    std::string line = "browse|" + std::string(title);
    transcript.push_back(line);
    Answer a = take(Tag::Folder, line);
    if (!a.present) return std::nullopt;
    return a.text;
}

std::optional<std::string> ScriptedPrompter::askAdminEmail() {
    transcript.push_back("email");
    Answer a = take(Tag::Email, "email");
    if (!a.present) return std::nullopt;
    return a.text;
}

std::string ScriptedPrompter::askServerDomain(std::string_view computerName) {
    std::string line = "domain|" + std::string(computerName);
    transcript.push_back(line);
    return take(Tag::Domain, line).text;
}

Prompter::ListPick ScriptedPrompter::pickFromList(std::string_view caption, std::string_view label,
                                                  const std::vector<std::string>& items) {
    std::string line = "pick|" + std::string(caption) + "|" + std::string(label);
    for (const std::string& item : items) line += "|" + item;
    transcript.push_back(line);
    Answer a = take(Tag::Pick, line);
    if (!a.present) return {};
    return {true, a.number};
}

void ScriptedPrompter::showProgress(int position) {
    progressShown = true;
    events.push_back("progress|" + std::to_string(position));
}
void ScriptedPrompter::setProgressCaption(std::string_view caption) {
    progressCaption = caption;
    events.push_back("caption|" + std::string(caption));
}
void ScriptedPrompter::hideProgress() {
    progressShown = false;
    events.push_back("hide");
}
void ScriptedPrompter::showMapProcess(const MapProcess& s) {
    events.push_back("mapprocess|" + s.label1 + "|" + s.stage + "|" + s.processing + "|" + std::to_string(s.position));
}
void ScriptedPrompter::hideMapProcess() { events.push_back("mapprocess-hide"); }

std::optional<int> ScriptedPrompter::askReverseHostname(std::string_view address,
                                                        const std::vector<std::string>& names) {
    std::string line = "reversequest|" + std::string(address);
    for (const std::string& n : names) line += "|" + n;
    transcript.push_back(line);
    Answer a = take(Tag::ReverseHost, line);
    if (!a.present) return std::nullopt;
    return a.number;
}
std::optional<std::string> ScriptedPrompter::askDriveMapping(std::string_view localLetter) {
    std::string line = "mapping|" + std::string(localLetter);
    transcript.push_back(line);
    Answer a = take(Tag::DriveLetter, line);
    if (!a.present) return std::nullopt;
    return a.text;
}

std::optional<std::string> ScriptedPrompter::askWindowsDirectory(std::string_view text) {
    std::string line = "windowsdir|" + std::string(text);
    transcript.push_back(line);
    Answer a = take(Tag::WindowsDir, line);
    if (!a.present) return std::nullopt;
    return a.text;
}

std::optional<std::string> ScriptedPrompter::inputBox(std::string_view title, std::string_view prompt,
                                                      std::string_view initial) {
    std::string line = "input|" + std::string(title) + "|" + std::string(prompt) + "|" + std::string(initial);
    transcript.push_back(line);
    Answer a = take(Tag::Input, line);
    if (!a.present) return std::nullopt;
    return a.text;
}

void ScriptedPrompter::setStatus(std::string_view text) {
    status = text;
    events.push_back("status|" + std::string(text));
}
void ScriptedPrompter::setBusy(bool busy) { events.push_back(busy ? "busy" : "idle"); }

}  // namespace vardolin::testing
