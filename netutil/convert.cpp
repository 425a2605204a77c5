/*
 * Reads a decimal text into a 32-bit number by widening to 64 bits and checking the range, and
 * words the message for a text that fails.
 */
#include "netutil/convert.h"

#include <cstdint>

namespace vardolin {

std::optional<int> StrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text, blanks alone or a bare sign hold no digit.
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked at each digit, so the 64-bit value cannot overflow. INT32_MAX + 1 passes here
        // because "-2147483648" needs it; without the minus the check below rejects it.
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return int(value);
}

std::string NotAnIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value.";
}

}  // namespace vardolin
