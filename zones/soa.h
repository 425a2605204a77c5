// The SOA editor (TsourceofauthorityFields) and the responsible-person editor
// (TprimpersonFields): the logic their windows call. The windows show the state kept
// in ws.sourceofauthority and ws.primperson, copy their edits into it before
// calling Save or Delete, and hide themselves when `visible` turns false.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// --- SOA editor ---

// When `show` is true: the editor becomes visible with textdisp and the visible
// edit set to `fieldName` ("User", "Serial", "Refresh", "Retry", "Expire",
// "Minimum"). In every case: copies sourceofauth items 1 to 8 into soa,
// source2, user, serial, refresh, retry, expire, minimum (missing items as
// empty texts) and runs ApplySoaFields. Returns what ApplySoaFields returned.
bool OpenSoaField(Workspace& ws, bool show, std::string_view fieldName);

// Checks the editor's texts, normalises the contact mailbox, then replaces
// sourceofauth and rebuilds soadisplay. False after telling the user.
bool ApplySoaFields(Workspace& ws);

// The Save button: apply, the empty-field checks, SaveZone, hide. True when the
// zone was saved (the editor is then hidden).
bool SoaEditorSave(Workspace& ws);

// Cancel, close or hide: clears the eight texts, hides the six edits.
void SoaEditorClose(Workspace& ws);

// The nine lines of the SOA summary for the eight values.
std::vector<std::string> BuildSoaDisplay(const TsourceofauthorityFields& f);

// A refresh, retry, expire or minimum value as the name server reads it: a
// decimal number, or numbers each followed by a unit (w, d, h, m or s, either
// case) such as "1w2d", worth at most 4294967295 seconds.
bool IsSoaTimer(std::string_view text);

// --- responsible-person editor ---

// Sets responsibleindex to n, stages pair n and fills first, second and third
// from it; then runs Delete without showing (del = true) or shows the editor.
// False when n names no pair (nothing changes) or when the delete failed.
bool OpenResponsible(Workspace& ws, int n, bool del);

// The tree's New command: responsibleindex "-1", then the editor is shown.
void NewResponsible(Workspace& ws);

// Showing the editor: Delete is enabled only for an existing pair; the fields
// are cleared for a new one.
void ResponsibleShow(Workspace& ws);

// The Save button: every check, then the pair is stored, the zone saved, the
// record announced as added or renamed (zones/notifications.h) and the editor
// hidden. True when saved.
bool ResponsibleSave(Workspace& ws);

// The Delete button: removes pair responsibleindex, saves, announces the
// clicked record removed, hides. True when saved.
bool ResponsibleDelete(Workspace& ws);

// Cancel, close or hide: drops the staged pair.
void ResponsibleClose(Workspace& ws);

}  // namespace vardolin
