// Adding a server that already runs on another computer of the network, from
// page 1 of the New Server Wizard:
//
//   "Take Control of a server on a networked computer" (ctlimport): the
//   server is recorded as it is; its boot file and zone files stay where they
//   are and are edited in place.
//
//   "Import Server from a networked computer" (copyimport): boot file and zone
//   files are copied under a Windows directory of the user's choice and the
//   copy is recorded. With "Convert imported server files to secondary"
//   (`secondary`) the zone files are not copied and every forward primary
//   zone becomes a secondary zone of one master.
//
// Both read the wizard's `name` and `firstzone`, and `secondary` each time the
// import needs it; they end with the new server recorded in the settings,
// selected and loaded, and the wizard closed.
//
// Before either writes any file of the server, the source's boot file and the
// files it names (zone files, secondary and stub files, the cache file,
// included boot files) are copied unchanged into a folder
// "vardolin-originals-YYYYMMDD-HHMMSS" beside the server's boot file (the
// source's for a take-over, the copy's for an import), and the user is told
// where once the run ends. The folder is made once: a later run that finds
// one there keeps it and copies nothing. When the copy cannot be made, the
// run stops, says why, and nothing of the server has been written.
//
// Paths. The Windows directory is a drive path ("F:\WINNT", resolved through
// the drive table) or a host path ("/srv/alpha/WINNT"). A UNC path
// ("\\alpha\c\WINNT") reaches nothing on this computer: a share is reached by
// giving the folder where it is mounted a letter in the drive table (then it
// is a mapped drive, and the drive-letter questions apply) or by that folder's
// host path (this computer's own, so no drive-letter question comes up).
#pragma once

#include "admin/newserver.h"
#include "core/workspace.h"

namespace vardolin {

// The import or take-over; `copy` is false for "Take Control of a server on a
// networked computer" and true for "Import Server from a networked computer".
// True when the server was recorded and loaded; false when a check, a
// cancelled question or a failure stopped it (the user has been told, except
// after Abort on the question for the source's data directory). ws.busy is
// set while it runs; it refuses to start while ws.busy is set.
bool ImportServer(Workspace& ws, TnewservfrmFields& f, bool copy);

// The wizard's two buttons.
inline bool ctlimportClick(Workspace& ws, TnewservfrmFields& f) { return ImportServer(ws, f, false); }
inline bool copyimportClick(Workspace& ws, TnewservfrmFields& f) { return ImportServer(ws, f, true); }

// The pass over the primary zones of the loaded catalogue after an import:
// every relative name of a zone whose SOA owner is not "@" is made absolute
// and the zone is written back. Stops at the first zone without a complete
// SOA, after telling the user; false then.
bool QualifyImportedZones(Workspace& ws);

// The rule for one name of such a zone: "@" and names ending in "." stay;
// a name ending in a top-level domain of `toplist` gets "."; any other gets
// "." + zone + ".".
std::string QualifyImportedName(std::string_view name, std::string_view zone, const std::vector<std::string>& toplist);

}  // namespace vardolin
