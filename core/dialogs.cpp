#include "core/dialogs.h"

#include <algorithm>

namespace vardolin {

std::string AskQuestion(Prompter& p, std::string_view message, bool offerSuppress) {
    // The suppress box starts unchecked and only counts when it was shown.
    const Prompter::QuestionAnswer answer = p.question(message, offerSuppress);
    if (answer.result == "OK") return (offerSuppress && answer.suppress) ? "ALL" : "OK";
    if (answer.result == "CANCEL") return "CANCEL";
    return "";
}

void ShowProgress(Prompter& p, int position) { p.showProgress(std::clamp(position, 0, 100)); }

void HideProgress(Prompter& p) { p.hideProgress(); }

}  // namespace vardolin
