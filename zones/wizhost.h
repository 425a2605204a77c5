// The primary zone wizard's host picker (Twizhostselect) and the host-record
// prompt of its name-server, alias and mail-server pages: a name that should
// point to a host but matches none of the page-2 host names is questioned, and
// the user may pick one of those names instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "zones/wizprimzone.h"

namespace vardolin {

// The picker titles, which also name the field a pick is written into.
inline constexpr std::string_view kNameServerSelection = "Name Server Selection...";
inline constexpr std::string_view kAliasHostSelection = "Alias Host Address Selection...";
inline constexpr std::string_view kMailServerSelection = "Mail Server Selection...";

struct Twizhostselect {
    std::string Caption;  // one of the three titles above
    std::string Label1 = "Select a host address for your alias.";
    int number = 0;                      // hidden: the row, 1 to 5
    std::vector<std::string> hostaddrs;  // name1 ... name5, empty ones included
    int ItemIndex = -1;                  // chosen entry, -1 for none
    bool visible = false;
};

// Show: fills the list with the wizard's five host names, in order.
void FormShow(const TprimarywizFields& wiz, Twizhostselect& picker);

// "Select": with no entry chosen (or an empty one) shows "You must select one
// item to continue." and the picker stays open (false); otherwise writes the
// entry into the field named by title and row (nameserver k, actual k or
// mailserver k) and closes (true).
bool selectnsClick(Workspace& ws, TprimarywizFields& wiz, Twizhostselect& picker);

// "Cancel": closes without change.
void cancelnsClick(Twizhostselect& picker);

// Runs the picker modally through the dialog port until it closes.
void ShowWizHostSelect(Workspace& ws, TprimarywizFields& wiz, std::string_view title, int row);

// The host-record prompt for row `row` (1 to 5) and the name `n` of that row:
// nothing is asked when n is one of the host names; otherwise the question
// (with Yes only when some host name exists). Yes shows the picker with
// `pickerTitle`, then goes on; OK goes on; Cancel stops (false). `kind` is
// "name" or "alias".
bool HostRecordPrompt(Workspace& ws, TprimarywizFields& wiz, std::string_view kind, int row, const std::string& n,
                      std::string_view pickerTitle);

// The row words of the messages: "one" ... "five", "first" ... "fifth".
std::string_view RowWord(int row);
std::string_view RowOrdinal(int row);

}  // namespace vardolin
