// Fast Add: many primary zones at once, each with an SOA built from the Setup
// page's defaults and the default name server, without the wizard. The dialog
// (TfastaddFields) is made anew for each use; its window copies the typed name in,
// calls the handlers, and closes when `closed` turns true.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// "Fast Add"
struct TfastaddFields {
    std::string Label1 = "Adding Server ";  // during GO: "Adding Server " + running number
    std::vector<std::string> addthem;       // the collected zone names, as typed, in order
    std::string newname;
    bool closed = false;  // GO finished: the dialog closes

    // Called during GO each time Label1 changes, before the zone is made, so
    // that the window can show the running number (the window's events are
    // then let run through ws.prompter.pump()).
    std::function<void(const TfastaddFields&)> onLabel1;
};

// "Fast Add" button: without a default name server, the plain message and
// nothing else (false). Otherwise runs the dialog modally through `runDialog`
// (a fresh TfastaddFields shown, then discarded), then announces the primary
// zones changed.
bool fastaddbtnClick(Workspace& ws, const std::function<void(TfastaddFields&)>& runDialog);

// Showing the dialog empties the list and the edit.
void FormShow(Workspace& ws, TfastaddFields& form);

// "Add": the name checks of a new zone (also against the list), then the
// name joins the list as typed and the edit is cleared. False after a refusal;
// the list and the edit are as they were.
bool AddClick(Workspace& ws, TfastaddFields& form);

// "GO": every listed name becomes a zone file, a catalogue entry and a boot
// line, one after the other; then the count box and the dialog closes (true).
// False when nothing was listed or a default value is unusable (nothing was
// written), or when a file could not be written: the zones made before it stay
// made and leave the list, the dialog stays open with the rest.
bool GOClick(Workspace& ws, TfastaddFields& form);

// The file Fast Add writes for a zone (lower case, without final dot).
std::string FastZoneText(const Workspace& ws, std::string_view zone);

}  // namespace vardolin
