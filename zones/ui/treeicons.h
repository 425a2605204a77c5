// The image list of the zone trees (shared by the primary and the secondary
// tree): 0 a zone, 1 unused, 2 a category, 3 a record, 4 a line kept as the
// file has it (under "Other Records").
#pragma once

#include <QIcon>

namespace vardolin::ui {

// The icon at an image index; a null icon for an index outside the list.
QIcon zoneTreeImage(int index);

}  // namespace vardolin::ui
