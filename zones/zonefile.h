// The zone file of one primary zone and the loaded zone (ws.createprimary).
#pragma once

#include <string_view>

#include "core/workspace.h"

namespace vardolin {

// Reads the file (relative to datapath) into the loaded zone; leaves the
// display lists empty. False when the file could not be read or its SOA was
// malformed (the user has been told).
bool LoadZone(Workspace& ws, std::string_view fileName, std::string_view zoneName);

// Rebuilds the display lists and the SOA summary from the record lines.
void RefreshZoneViews(Workspace& ws);

// Takes the next serial from the counter and writes the zone, then the boot
// file. False when nothing (or not everything) was written; the user was told.
bool SaveZone(Workspace& ws);

// Writes the loaded zone to primfilename, then the boot file.
bool WriteZoneFile(Workspace& ws);

}  // namespace vardolin
