// One backup copy of the active server's files beside them: every file of the
// data directory and the boot file are copied into "dnsbackup" inside the
// data directory, and the zone files, the root cache and the boot file can be
// copied back from there.
#pragma once

#include <string>

#include "core/workspace.h"

namespace vardolin {

// The backup folder: the data directory followed by "\dnsbackup" ("/" after a
// host path).
std::string BackupFolder(const Workspace& ws);

// "Utilities" > "Backup Server", and the automatic backup after a server load
// (ws.hooks.backupServer). True when every file was copied. Reports its end
// only when "Automatic Backup" (ws.main.autoback) is off; a failure is always
// reported.
bool BackupServer(Workspace& ws);

// "Utilities" > "Restore Server". True when every file was copied back. The
// loaded server is not reloaded.
bool RestoreServer(Workspace& ws);

}  // namespace vardolin
