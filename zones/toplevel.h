// "Top Level Domain and Country Support" (TtldformFields): the user's additions to
// the known top-level domains. The lists live in ws.tldform; the window shows
// toplist, copies its edit (toadd) and selection (toplistItemIndex) in, and
// calls the handlers. Changes take effect at once for EndsWithTld and reach the
// settings store ("TLD") at its next save.
#pragma once

#include "core/workspace.h"

namespace vardolin {

// The most domains the user may add.
inline constexpr size_t kMaxUserTlds = 40;

// "Modify TLD/Extensions": shows the dialog modally.
void ShowTldForm(Workspace& ws);

// "Add TLD / Extension": checks toadd, then adds it to mylist and toplist
// (kept sorted) and clears toadd. False after a refusal; the lists and toadd
// are as they were.
bool addClick(Workspace& ws);

// "Delete TLD/Extension": the selected entry, when the user added it, after
// the question. False when refused or cancelled (the lists unchanged).
bool BitBtn1Click(Workspace& ws);

// "Close".
void BitBtn2Click(Workspace& ws);

}  // namespace vardolin
