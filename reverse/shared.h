// The second stage of a reverse mapping run: an address that records of two
// or more host names share gets one name. The user picks it (Treversequest);
// the names not picked join the exclusion list and leave every record.
#pragma once

#include <vector>

#include "core/workspace.h"
#include "reverse/gather.h"

namespace vardolin::revmap {

// Per record of `g`: 1 while it stays in the reverse files, 0 once its host
// name was excluded here.
std::vector<char> ResolveSharedAddresses(Workspace& ws, MapProcess& progress, const Gathered& g);

}  // namespace vardolin::revmap
