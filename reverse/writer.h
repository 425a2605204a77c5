// The last stage of a reverse mapping run before the boot file: one reverse
// zone file per network of the gathered records and the loopback (local) zone
// file, written into the data directory, with a boot line for each in
// ws.main.revprimlines.
#pragma once

#include <cstddef>
#include <vector>

#include "core/workspace.h"
#include "reverse/gather.h"

namespace vardolin::revmap {

struct WriteCounts {
    size_t files = 0;  // reverse zone files, the local one included
    size_t ptrs = 0;   // PTR records in them
};

// Writes the files of the records `keep` marks (see ResolveSharedAddresses).
// The name-server and PTR lines of the last file written stay in
// ws.createprimary (reversens, reverseaddr). False when a file could not be
// written: the user has been told, and the files before it are complete.
bool WriteReverseFiles(Workspace& ws, MapProcess& progress, const Gathered& g, const std::vector<char>& keep,
                       WriteCounts& counts);

}  // namespace vardolin::revmap
