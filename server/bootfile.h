// The boot file "named.boot" and the zone catalogue read from it.
#pragma once

#include <string>
#include <string_view>

#include "core/workspace.h"

namespace vardolin {

// Loads the active server's boot file (tobeloaded, tobelname) into the
// catalogue; false when the load was abandoned. The file is written back in
// the layout of the writer; with `rewrite` false only when the load changed
// what it names (a file just written by SaveBootFile is not written again).
bool LoadBootFile(Workspace& ws, bool acceptMissingFiles, bool rewrite = true);

// Writes the catalogue as "named.boot" in `path`. The lines of the file it
// replaces that the catalogue does not describe (comments, directives the
// reader does not interpret) are written back as they stood, in their order,
// and a comment that stood on a directive stays on the line written for it.
// False, after telling the user, when the file could not be written (the old
// file stays whole).
bool SaveBootFile(Workspace& ws);

// The directive of a boot file line as the name server reads it: the comment
// (from the first ";") and the blanks before it cut off, leading blanks
// removed, and tabs read as blanks (in a line with tabs every run of blanks
// and tabs becomes one blank). Empty for a comment line. Its first field names the
// directive ("directory", "primary", ...).
std::string BootDirective(std::string_view line);

// Makes the i-th primary zone of the catalogue the current one (its file and
// zone names). False, and nothing changed, when the catalogue has no zone or
// no file at that place.
bool SelectPrimaryZone(Workspace& ws, int i);
void SelectSecondaryZone(Workspace& ws, int i);

}  // namespace vardolin
