// The record editors of the loaded primary zone: name servers (NS), mail
// servers (MX), host addresses (A) and aliases (CNAME), and the two host
// pickers. Each editor is a plain set of fields named as its window's controls;
// the window shows them, copies the user's input in, and calls the handlers
// below. The handlers read and write the loaded zone (ws.createprimary), show
// every message through ws.prompter, save through SaveZone, and announce each
// record added, renamed or removed at the clicked place (zones/notifications.h).
//
// The tree drives the editors:
//   New:    set the kind's index field (nameserverindex, ...) to "-1", then
//           FormShow and show the window.
//   Edit:   OpenNameServer(n, false) and so on; the window is shown when the
//           form's `visible` became true.
//   Delete: after its own confirmation (for hosts also delebox := "YES"),
//           OpenNameServer(n, true) and so on; nothing is shown.
// The window disables the main window while it is shown and enables it again
// when it is hidden; handlers that return true have hidden the editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// State every editor window carries besides its fields.
struct RecordEditor {
    bool visible = false;           // the window is shown
    bool delprimnsEnabled = false;  // "Delete" button
    std::string stagedLine;         // the record line being edited ("" for a new one)
    std::string stagedDisplay;      // its display item
};

// "Name Servers"
struct TprimnameaddFields : RecordEditor {
    std::string second;  // "Enter a Server Name:"
};

// "Mail Servers"
struct TprimmailaddFields : RecordEditor {
    std::string second;  // "Name"
    std::string value;   // "Priority Level (between 0 and 65535)"
};

// "Hosts"
struct TprimhostaddFields : RecordEditor {
    std::string first;    // "Host Name"
    std::string second;   // "IP Address assigned to Host Name:"
    std::string delebox;  // hidden: "YES" when the tree's Delete asks for its node to go
};

// "Alias Records"
struct TprimaliasaddformFields : RecordEditor {
    std::string first;   // "Alias"
    std::string second;  // "Name to point Alias to:"
};

// Host picker for the name-server and mail-server editors.
struct Tselectnsform {
    std::string Caption;                 // "Select host for name server..." / "... mail server..."
    std::string Label1;                  // repeats the caption
    std::vector<std::string> hostaddrs;  // the list: owner of every A record + " "
    int ItemIndex = -1;                  // chosen item, -1 for none
};

// Host picker for the alias editor.
struct Thostforalias {
    std::string Caption = "Select host...";
    std::string Label1 = "Select the host address you would like to use:";
    std::vector<std::string> hostaddrs;
    int ItemIndex = -1;
};

// The four editor windows of one program run, for the code that drives them
// (the zone tree, zone deletion).
struct RecordEditors {
    TprimnameaddFields primnameadd;
    TprimmailaddFields primmailadd;
    TprimhostaddFields primhostadd;
    TprimaliasaddformFields primaliasaddform;
};

inline constexpr std::string_view kSelectHostForNameServer = "Select host for name server...";
inline constexpr std::string_view kSelectHostForMailServer = "Select host for mail server...";

// --- entry points used by the zone tree ---
// Each sets the kind's index field to n, stages record n and its display item
// (the display lists must be current: RefreshZoneViews), fills the fields, then
// deletes the record (del = true) or shows the editor (form.visible). False,
// with nothing changed, when n names no record.
bool OpenNameServer(Workspace& ws, TprimnameaddFields& form, int n, bool del);
bool OpenMailServer(Workspace& ws, TprimmailaddFields& form, int n, bool del);
bool OpenHost(Workspace& ws, TprimhostaddFields& form, int n, bool del);
bool OpenAlias(Workspace& ws, TprimaliasaddformFields& form, int n, bool del);

// --- window events ---
// Show: Delete disabled; for a new record (index "-1") the fields are cleared,
// otherwise Delete is enabled.
void FormShow(Workspace& ws, TprimnameaddFields& form);
void FormShow(Workspace& ws, TprimmailaddFields& form);
void FormShow(Workspace& ws, TprimhostaddFields& form);
void FormShow(Workspace& ws, TprimaliasaddformFields& form);

// Hide or close: drops the staged record.
void FormHide(Workspace& ws, RecordEditor& form);

// Cancel: closes without any change.
void cancelbtnClick(Workspace& ws, RecordEditor& form);

// Save: runs the kind's checks in order; on success stores the record, saves
// the zone, announces the record added or renamed and hides the editor
// (true). False when a check refused the input or the zone could not be
// saved; the editor stays open with the input (names a check made absolute
// keep that form) and the zone, its file and the tree are as before.
bool saveitClick(Workspace& ws, TprimnameaddFields& form);
bool saveitClick(Workspace& ws, TprimmailaddFields& form);
bool saveitClick(Workspace& ws, TprimhostaddFields& form);
bool saveitClick(Workspace& ws, TprimaliasaddformFields& form);

// Delete (the editor's button, or the tree through the entry points): removes
// the record at the index, saves the zone, announces the clicked record removed
// and hides the editor (true). The host editor also drops the host from
// reverseignore and announces the removal only when it is visible or delebox
// is "YES".
bool delprimnsClick(Workspace& ws, TprimnameaddFields& form);
bool delprimnsClick(Workspace& ws, TprimmailaddFields& form);
bool delprimnsClick(Workspace& ws, TprimhostaddFields& form);
bool delprimnsClick(Workspace& ws, TprimaliasaddformFields& form);

// --- pickers ---
// The list a host picker shows: the owner of every A record line, in record
// order, each followed by one blank.
std::vector<std::string> HostPickerItems(const Workspace& ws);

// Show: fills the list; the name-server picker's label repeats its caption.
void FormShow(Workspace& ws, Tselectnsform& picker);
void FormShow(Workspace& ws, Thostforalias& picker);

// Select: with nothing chosen shows "You must select one item to continue.";
// otherwise writes the chosen text into the target field. The picker closes
// either way.
void selectnsClick(Workspace& ws, Tselectnsform& picker, std::string& target);
void selectnsClick(Workspace& ws, Thostforalias& picker, TprimaliasaddformFields& alias);

// Runs a picker modally through the dialog port: the name-server picker with
// the given caption writing into `target`, the alias picker writing into the
// alias editor's target field.
void ShowSelectNs(Workspace& ws, std::string_view caption, std::string& target);
void ShowHostForAlias(Workspace& ws, TprimaliasaddformFields& alias);

// --- helpers shared with other zone editors ---

// True when the SOA owner of the loaded zone is "@" (the editors then skip
// their name checks).
bool ZoneOwnerIsAt(const Workspace& ws);

// The owner written into NS and MX lines: "@", or primdnsname with one final ".".
std::string RecordOwner(const Workspace& ws);

// A whole IPv4 address as a name server reads it: four decimal parts 0-255
// without leading zeros, optionally followed by one ".".
bool IsIpv4Address(std::string_view text);

// A name a name server accepts as a domain name in a zone file: "@", or labels
// of 1 to 63 characters separated by single dots (one final dot allowed), at
// most 255 octets once made absolute against `zone`.
bool IsZoneFileName(std::string_view name, std::string_view zone);

// A name that also passes a name server's host-name checks (check-names,
// which refuse a primary zone by default): "@", or labels that neither begin
// nor end with "-". Owners of address records and the targets of name-server
// and mail-server records must be such names.
bool IsHostNameText(std::string_view name);

// A name as the name server sees it: absolute against `zone`, lower case.
std::string CanonicalOwner(std::string_view name, std::string_view zone);

}  // namespace vardolin
