// The server list and the active server.
#pragma once

#include "core/workspace.h"

namespace vardolin {

// A change of the selector's text (main.servercomboboxText).
void SelectServer(Workspace& ws);

// Makes the server named by tobelname / tobeloaded active.
void LoadServer(Workspace& ws);

}  // namespace vardolin
