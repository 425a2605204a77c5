#include "core/prompter.h"

namespace vardolin {

std::string_view dialogTitle(DialogKind kind) {
    switch (kind) {
        case DialogKind::Information: return "Information";
        case DialogKind::Warning: return "Warning";
        case DialogKind::Error: return "Error";
        case DialogKind::Confirmation: return "Confirmation";
    }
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

}  // namespace vardolin
