// Top-level-domain lists.
#pragma once

#include <string>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// The 247 built-in domains, sorted.
const std::vector<std::string>& BuiltinTlds();

// toplist := bglist + mylist, sorted; bglist is filled with the built-ins when empty.
void RebuildTopList(Ttldform& tld);

}  // namespace vardolin
