// The server list and the active server.
#pragma once

#include "core/workspace.h"

namespace vardolin {

// A change of the selector's text (main.servercomboboxText).
void SelectServer(Workspace& ws);

// Makes the server named by tobelname / tobeloaded active.
void LoadServer(Workspace& ws);

// Shows the active server anew from its files, as selecting it does but
// without the automatic backup: for a command that changed files under the
// catalogue and the trees. Nothing when no server is active.
void ReloadServer(Workspace& ws);

}  // namespace vardolin
