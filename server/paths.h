// Backslash handling for path texts written in "named.boot", where a
// backslash is doubled.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// Every doubled backslash becomes a single one.
std::string undoubleBackslashes(std::string_view s);

// Every single backslash is doubled; one that already stands next to another
// is left as it is.
std::string doubleSingleBackslashes(std::string_view s);

}  // namespace vardolin
