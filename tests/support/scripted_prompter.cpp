/*
 * Stands in for the user in tests: the test first queues answers, then the code under test calls
 * the dialog methods, which use the queue up from the front. Each dialog method builds a text line
 * from its request, adds it to the transcript and then asks take() for an answer of the matching
 * kind, so the line is on record even when take() throws. A message without buttons is the
 * exception that needs no answer. Progress, status and busy calls use no answers either and are
 * logged in `events`.
 */
#include "tests/support/scripted_prompter.h"

namespace vardolin::testing {

namespace {
// The names are indexed by the value of Tag, so they must keep the order of that enum: 2 gives
// "folder". There is no range check, so a new Tag needs a name here too.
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
// The literal true fills `present`, which has to be given because `suppress` comes after it in
// Answer.
ScriptedPrompter& ScriptedPrompter::questionAnswer(std::string result, bool suppress) {
    answers_.push_back({Tag::Question, Button::None, std::move(result), true, suppress});
    return *this;
}
// A nullopt is queued as empty text with `present` false, which keeps a cancelled dialog distinct
// from one confirmed with an empty string.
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

// An index of -1 still leaves `present` true, so choose() reports an accepted dialog with nothing
// chosen; pickCancel() is the way to script a cancel.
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

// Answers must be queued in the exact order of the dialogs, as only the front one is looked at.
// One of the wrong kind throws and stays in the queue, so allAnswersUsed() is then false. `what`
// is the transcript line, which makes the failure name the dialog.
ScriptedPrompter::Answer ScriptedPrompter::take(Tag tag, const std::string& what) {
    if (answers_.empty()) throw std::runtime_error("unscripted dialog (no answer queued): " + what);
    Answer a = answers_.front();
    if (a.tag != tag)
        throw std::runtime_error(std::string("dialog answered with a queued ") + tagName(int(a.tag)) +
                                 " answer: " + what);
    answers_.pop_front();
    return a;
}

namespace {
std::string buttonList(const std::vector<Button>& buttons) {
    std::string list;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) list += ",";
        list += buttonName(buttons[i]);
    }
    return list;
}
}  // namespace

// The kind is tested first, so a message with a kind needs a queued button even if its button list
// is empty. The queued button is returned without checking that it is among those offered.
Button ScriptedPrompter::showMessage(const Message& m) {
    if (m.kind) {
        const std::string line =
            "ask|" + std::string(m.title) + "|" + std::string(m.text) + "|" + buttonList(m.buttons);
        transcript.push_back(line);
        return take(Tag::Button, line).button;
    }
    // With nothing to choose between, OK is returned at once and the queue is left alone.
    if (m.buttons.empty()) {
        transcript.push_back("message|" + std::string(m.title) + "|" + std::string(m.text));
        return Button::OK;
    }
    const std::string line = "box|" + std::string(m.title) + "|" + std::string(m.text) + "|" + buttonList(m.buttons);
    transcript.push_back(line);
    return take(Tag::Button, line).button;
}

// offerSuppress changes only the recorded line; the scripted suppress flag is returned whether or
// not the choice was offered.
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

std::optional<std::string> ScriptedPrompter::enterText(const TextRequest& r) {
    std::string line(r.dialog);
    // Dialogs not named below keep this tag, so they are answered by input() just like the plain
    // input box.
    Tag tag = Tag::Input;
    if (r.dialog == kAdminEmail) {
        tag = Tag::Email;
    } else if (r.dialog == kServerDomain) {
        tag = Tag::Domain;
        line += "|" + std::string(r.subject);
    } else if (r.dialog == kDriveMapping) {
        tag = Tag::DriveLetter;
        line += "|" + std::string(r.subject);
    } else if (r.dialog == kWindowsDirectory) {
        tag = Tag::WindowsDir;
        line += "|" + std::string(r.prompt);
    } else if (r.dialog == kInputBox) {
        line += "|" + std::string(r.caption) + "|" + std::string(r.prompt) + "|" + std::string(r.initial);
    } else {
        // An unnamed dialog also records its subject, between prompt and initial text, which the
        // input box line leaves out.
        line += "|" + std::string(r.caption) + "|" + std::string(r.prompt) + "|" + std::string(r.subject) + "|" +
                std::string(r.initial);
    }
    transcript.push_back(line);
    Answer a = take(tag, line);
    if (!a.present) return std::nullopt;
    return a.text;
}

Prompter::ListPick ScriptedPrompter::choose(const ListRequest& r) {
    std::string line(r.dialog);
    Tag tag = Tag::Pick;
    if (r.dialog == kReverseHostname) {
        tag = Tag::ReverseHost;
        line += "|" + std::string(r.subject);
    } else if (r.dialog == kHostPicker) {
        line += "|" + std::string(r.caption) + "|" + std::string(r.label);
    } else {
        line += "|" + std::string(r.caption) + "|" + std::string(r.label) + "|" + std::string(r.subject);
    }
    // The items are appended in the order given, so an index passed to pick() or reverseHost()
    // counts from 0 in the order seen in the transcript.
    for (const std::string& item : r.items) line += "|" + item;
    transcript.push_back(line);
    Answer a = take(tag, line);
    // With reverseHost(nullopt) the dialog still counts as accepted and carries -1 for no
    // selection, whereas pickCancel() yields a default ListPick.
    if (!a.present) return tag == Tag::ReverseHost ? ListPick{true, -1} : ListPick{};
    return {true, a.number};
}

void ScriptedPrompter::progress(const Progress& change) {
    using Change = Progress::Change;
    // The processing window is only logged: it leaves progressShown alone, so progressVisible()
    // speaks for the progress window alone. Changes other than Show and Hide leave no event here.
    if (change.window == Progress::Window::Processing) {
        if (change.change == Change::Hide) {
            events.push_back("mapprocess-hide");
        } else if (change.change == Change::Show) {
            events.push_back("mapprocess|" + std::string(change.caption) + "|" + std::string(change.stage) + "|" +
                             std::string(change.processing) + "|" + std::to_string(change.position));
        }
        return;
    }
    switch (change.change) {
        case Change::Show:
            progressShown = true;
            events.push_back("progress|" + std::to_string(change.position));
            break;
        case Change::Caption:
            // The caption outlives Hide, so a test can still read the last one after the window
            // has gone.
            progressCaption = change.caption;
            events.push_back("caption|" + std::string(change.caption));
            break;
        case Change::Hide:
            progressShown = false;
            events.push_back("hide");
            break;
    }
}

void ScriptedPrompter::setStatus(std::string_view text) {
    // `status` holds just the latest text, while `events` keeps the earlier ones in order with the
    // progress and busy calls.
    status = text;
    events.push_back("status|" + std::string(text));
}
void ScriptedPrompter::setBusy(bool busy) { events.push_back(busy ? "busy" : "idle"); }

}  // namespace vardolin::testing
