// The shared Question dialog and progress window.
#pragma once

#include <string>
#include <string_view>

#include "core/prompter.h"

namespace vardolin {

// "OK", "ALL" (OK with the suppress box checked), "CANCEL", or "" when the
// dialog was closed another way.
std::string AskQuestion(Prompter& p, std::string_view message, bool offerSuppress);

void ShowProgress(Prompter& p, int position);
void HideProgress(Prompter& p);

}  // namespace vardolin
