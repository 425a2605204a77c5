// The dialog port of the command line: messages are written to standard error
// under their titles, and every question is answered from the command's flags.
// A question no flag answers stops the command: ask() and the other answering
// calls throw Unanswered, which the command turns into exit code 2.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/prompter.h"

namespace vardolin::cli {

// A question the command's flags did not answer.
struct Unanswered : std::runtime_error {
    Unanswered(std::string title, std::string text, std::string options)
        : std::runtime_error(text), title(std::move(title)), text(std::move(text)), options(std::move(options)) {}
    std::string title;    // the dialog's title
    std::string text;     // the question as the window shows it
    std::string options;  // the flags that would answer it
};

// A refusal the command's flags asked for (e.g. --shared fail).
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How the shared-address question of the reverse mapping generator is answered.
enum class SharedAnswer { Ask, First, Fail };

struct Answers {
    bool yes = false;     // --yes: Yes (or OK) to every Yes / No question
    bool no = false;      // --no:  No (or Cancel)
    bool strict = false;  // --strict: no question is taken as answered by the arguments
    SharedAnswer shared = SharedAnswer::Ask;
    // Folders the folder browser returns, in order (the arguments that name them).
    std::deque<std::string> folders;
    // The picker's answers (index of the item), in order.
    std::deque<int> picks;
};

class CliPrompter : public Prompter {
public:
    Answers answers;

    // Every message shown, as "Title: text" (also written to stderr).
    std::vector<std::string> shown;
    // True once a message naming a failed file operation was shown.
    bool ioFailure = false;

    Button showMessage(const Message& m) override;
    QuestionAnswer question(std::string_view text, bool offerSuppress) override;
    std::optional<std::string> browseFolder(std::string_view title) override;
    std::optional<std::string> enterText(const TextRequest& r) override;
    ListPick choose(const ListRequest& r) override;
    void progress(const Progress&) override {}
    bool progressVisible() const override { return false; }
    void setStatus(std::string_view text) override;
    void setBusy(bool) override {}
    void pump() override {}

    std::string lastStatus;

private:
    void show(std::string_view text, std::string_view title);
    Button answer(std::string_view title, std::string_view text, const std::vector<Button>& buttons);
};

// The questions the command's own arguments answer (unless --strict): a name
// the user typed being taken against the zone, a folder the user named being
// the server's folder, a name given without an address record of its own.
// The button that goes on, or Button::None when the question is not one of them.
Button AnsweredByArguments(std::string_view text, const std::vector<Button>& buttons);

}  // namespace vardolin::cli
