// What the zones subsystem announces through the workspace
// (ws.notifications<ZoneNotifications>()): records of the loaded zone saved
// at the place the user last clicked (the point remembered in xcoord /
// ycoord), zones made by fast add, a new zone waiting for its wizard; and
// whether the primary zone wizard is showing, which the logic reads.
#pragma once

#include <string>

#include "core/notify.h"

namespace vardolin {

struct ZoneNotifications {
    // A new record was saved into the category the user last clicked; its
    // caption as the zone's record list shows it.
    Notification<std::string> recordAdded;
    // The record the user last clicked was saved under a new caption.
    Notification<std::string> clickedRecordRenamed;
    // The record the user last clicked was deleted from the zone.
    Notification<> clickedRecordRemoved;

    // Fast add created the zone and put it into the boot file (the catalogue
    // as a whole changes once the run ends).
    Notification<std::string> zoneCreated;

    // "Start Wizard" created the zone: the primary zone wizard is to be shown
    // for it (its hidden field `name` := zone, then FormShow).
    Notification<std::string> zoneAwaitsWizard;

    // True from the wizard's FormShow to its FormHide.
    bool wizardShowing = false;
};

}  // namespace vardolin
