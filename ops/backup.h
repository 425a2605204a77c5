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
// (ServerNotifications::backupDue). True when every file was copied. Reports its end
// only when "Automatic Backup" (ws.main.autoback) is off; a failure is always
// reported. It may be stopped between two files (core/workstep.h); every
// copy in the backup folder is whole then. A file the backup folder already
// holds byte for byte is not copied again.
//
// Every copy is made as platform/safecopy.h describes: a backup folder that is
// a link, another account's or writable by others is refused (nothing is
// written), data entries that are links or not regular files are passed over
// and named, and no copy takes the mode of the file it replaces.
bool BackupServer(Workspace& ws);

// "Utilities" > "Restore Server". True when every file was copied back. The
// backup folder must pass the same test as for a backup; the files it will
// replace are listed and the user is asked first (No: nothing is copied, and
// false). The loaded server is not reloaded here; the windows show it anew
// from the files afterwards. It may be stopped between two files
// (core/workstep.h): the boot file, copied last, then stays as it was.
bool RestoreServer(Workspace& ws);

}  // namespace vardolin
