// What the server subsystem announces through the workspace
// (ws.notifications<ServerNotifications>()): the active server's boot options
// and zone catalogue read anew or changed, and a load that asks for the
// automatic backup. Raised by the logic of every subsystem that changes them.
#pragma once

#include "core/notify.h"

namespace vardolin {

struct ServerNotifications {
    // The boot file's options (main.paramlines) were read anew from a loaded
    // boot file, or emptied when no server is loaded any more.
    Notification<> bootOptionsChanged;

    // The catalogue's primary zones (primdns / primfiles) changed as a whole:
    // a server was loaded or put back, zones were created or deleted. Their
    // followers show them anew from the catalogue.
    Notification<> primaryZonesChanged;

    // The same for the secondary zones (secdns / secfiles and the grids).
    Notification<> secondaryZonesChanged;

    // Selecting a server loaded it and "Automatic Backup" (main.autoback) is
    // on: its files are to be backed up now, before the load ends.
    Notification<> backupDue;
};

}  // namespace vardolin
