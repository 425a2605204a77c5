// The zone file of one primary zone and the loaded zone (ws.createprimary).
//
// At the heart are two pure steps: ReadZoneText turns a zone file's text into
// a zone value (its lists, its SOA, the lines it keeps as they stand) and
// ZoneText turns a zone value into the file's text. LoadZone and the common
// save (WriteZoneFile) are thin steps around them for the loaded zone; work
// that goes through many zones (reverse mapping, the import, Fast Add) reads
// each into a value of its own and leaves the loaded zone alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// A message, or a line of the debug log, that a read made away from the
// window's thread holds for its caller to pass on (PassOnZoneNotes).
struct ZoneNote {
    enum class Kind : uint8_t { Debug, Information, Titled };
    Kind kind = Kind::Debug;
    std::string title;  // Titled: the box's title
    std::string text;
};
using ZoneNotes = std::vector<ZoneNote>;

// Shows the notes, in order, as the read would have shown them itself.
void PassOnZoneNotes(Workspace& ws, const ZoneNotes& notes);

// Where a read's messages go: `info` for a line that is not taken, an
// Information box in the program; `attention` for an incomplete SOA. Either
// may be empty (the message is dropped).
struct ZoneSink {
    std::function<void(std::string_view)> info;
    std::function<void(std::string_view)> attention;

    // Messages as the user sees them when a zone is loaded.
    static ZoneSink dialogs(Workspace& ws);
    // The same messages held in `notes`.
    static ZoneSink into(ZoneNotes& notes);
};

// Reads a zone file's text into `zone` (every field set anew; the display
// lists and the reverse working lists are left empty). `fileName` names the
// file in messages, `zoneName` is the zone it is read as. False when the read
// stopped at a malformed SOA; what was read before it is in `zone`.
bool ReadZoneText(std::string_view text, std::string_view fileName, std::string_view zoneName, const ZoneSink& sink,
                  TcreateprimaryFields& zone);

// The text of the zone file of `zone`, read as `zoneName`.
std::string ZoneText(const TcreateprimaryFields& zone, std::string_view zoneName);

// Reads the zone file `fileName` (relative to datapath) into `zone`. False
// when the file could not be read (the user has been told) or its SOA was
// malformed.
bool ReadZoneFile(Workspace& ws, std::string_view fileName, std::string_view zoneName, const ZoneSink& sink,
                  TcreateprimaryFields& zone);

// What a reverse mapping takes from a zone file: its name-server and
// host-address record lines as the editors see them and the SOA's owner. The
// lines are views into `text` (or into `made`, for a line that reads otherwise
// there); they stay valid as long as the value is neither changed nor moved.
struct ZoneAddresses {
    std::vector<std::string_view> nameservers, hostaddrs;
    bool soaFound = false;
    std::string soaOwner;
    std::string text;  // the file's text, when it was read by ReadZoneAddresses
    std::deque<std::string> made;
};

// Reads what ZoneAddresses holds from a zone file's text (which must outlive
// the views), with the same messages as ReadZoneText and the same result.
bool ReadZoneAddressText(std::string_view text, std::string_view fileName, std::string_view zoneName,
                         const ZoneSink& sink, ZoneAddresses& zone);

// The same from the zone file `fileName` (relative to the data directory
// `datapath`, a path text of `drives`), as ReadZoneFile reads it. Touches no
// workspace and may run on any thread: every message and debug line that
// ReadZoneFile would give goes, in order, to `notes`.
bool ReadZoneAddresses(const platform::DriveTable& drives, std::string_view datapath, std::string_view fileName,
                       std::string_view zoneName, ZoneNotes& notes, ZoneAddresses& zone);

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

// Writes `zone` as the file `fileName` of the zone `zoneName`, then the boot
// file; the same checks as the save of the loaded zone.
bool WriteZoneFile(Workspace& ws, const TcreateprimaryFields& zone, std::string_view fileName,
                   std::string_view zoneName);

}  // namespace vardolin
