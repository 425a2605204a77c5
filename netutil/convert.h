// Whole numbers typed into the "Utilities" pages, read as the platform's own
// conversion reads them, and its message when a text is not one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vardolin {

// Leading blanks, an optional sign, then decimal digits only; the value must
// fit a 32-bit signed number. nullopt otherwise.
std::optional<int> StrToInt(std::string_view text);

// "'" + text + "' is not a valid integer value."
std::string NotAnIntegerMessage(std::string_view text);

}  // namespace vardolin
