// The boot file "named.boot" and the zone catalogue read from it.
#pragma once

#include "core/workspace.h"

namespace vardolin {

// Loads the active server's boot file (tobeloaded, tobelname) into the
// catalogue; false when the load was abandoned.
bool LoadBootFile(Workspace& ws, bool acceptMissingFiles);

// Writes the catalogue as "named.boot" in `path`. False, after telling the
// user, when the file could not be written (the old file stays whole).
bool SaveBootFile(Workspace& ws);

void SelectPrimaryZone(Workspace& ws, int i);
void SelectSecondaryZone(Workspace& ws, int i);

}  // namespace vardolin
