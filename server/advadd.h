// The boot options editor ("Advanced Boot Options:" on the "Addl Properties"
// tab): the parameter directives of the active server's boot file, shown from
// paramlines after every boot-file load and written back by "Update", which
// keeps the parameter lines the editor cannot show; and the
// entry dialog (TadvancedaddFields) behind its three "Add" buttons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "server/namedconf.h"

namespace vardolin {

// The editor's controls as the logic holds them.
struct BootOptions {
    bool forwardonly = false;          // "Forward Only": options forward-only
    bool norecursion = false;          // "No Recursion": options no-recursion
    bool querylog = false;             // "Query Log": options query-log
    bool limittransfersin = false;     // "Limit Transfers-In"
    std::string transfersin;           //   its value
    bool limittransfersperns = false;  // "Limit-Xfers-Per-NS"
    std::string transfersns;           //   its value

    std::vector<std::string> xfrnetbox;      // "XFRNets": address or address&mask
    std::vector<std::string> bogusbox;       // "BogusNS"
    std::vector<std::string> forwardersbox;  // "Forwarders"

    // The selected entry of each list, -1 for none.
    int xfrnetboxIndex = -1;
    int bogusboxIndex = -1;
    int forwardersboxIndex = -1;
};

// Fills the editor from ws.main.paramlines (after every boot-file load). A line
// is read by its directive (its first word): every word of a forwarders,
// xfrnets or bogusns line is an entry of that list; each word of an options
// line the editor has a box for checks it; "limit transfers-in" and "limit
// transfers-per-ns" give their value. Other words and lines are not shown.
void FillBootOptions(const Workspace& ws, BootOptions& ed);

// The parameter lines the editor stands for, in the order they are written.
std::vector<std::string> BootOptionLines(const BootOptions& ed);

// The parameter lines after "Update": the editor's lines, then, in their
// order and as they stood, the lines of `paramlines` the editor does not show
// ("limit datasize 64M", an options line with a word the editor has no box
// for). Such an options line loses only the words whose boxes were cleared,
// and an option it keeps is not written a second time.
std::vector<std::string> UpdatedParameterLines(const std::vector<std::string>& paramlines, const BootOptions& ed);

// "Update" (saveit): checks the two limit values, rebuilds paramlines from the
// editor and the lines it does not show (UpdatedParameterLines), writes the
// boot file and reads it back. False when a check refused the values or the
// file could not be written: the user has been told, and paramlines, the boot
// file and the editor are as they were. Does nothing (and returns false) while
// no server is loaded.
bool SaveBootOptions(Workspace& ws, const BootOptions& ed);

// "Delete" under each list: removes the selected entry, or tells the user that
// none is selected.
void delxfrnetClick(Workspace& ws, BootOptions& ed);
void deletebogusnsClick(Workspace& ws, BootOptions& ed);
void deleteforwarderClick(Workspace& ws, BootOptions& ed);

// The entry dialog opened by the three "Add" buttons, created per use.
struct TadvancedaddFields {
    static constexpr int kHelpTopic = 1001;

    // The kinds an opener puts into `param`.
    static constexpr std::string_view kXfr = "XFR";
    static constexpr std::string_view kBogus = "BOGUS";
    static constexpr std::string_view kForwarder = "FORWARDER";

    std::string option;  // the edit
    std::string param;   // hidden: the kind

    // Caption and refusal message of the kind in `param` (empty for another
    // text).
    std::string_view caption() const;
    std::string_view refusal() const;

    // "Add" (Button1): checks `option` and, when it passes, appends it exactly
    // as typed to the list of the kind and returns true (the dialog closes).
    // Otherwise tells the user (title "Re-Enter.") and returns false (the
    // dialog stays open with the entry as typed).
    bool Button1Click(Workspace& ws, BootOptions& ed) const;
};

// Openers of the entry dialog: a fresh dialog of the kind.
TadvancedaddFields addxfnetDialog();
TadvancedaddFields addbogusnsDialog();
TadvancedaddFields addforwarderDialog();

// The BIND 9 settings of the active server on the same tab: each one is
// stored as soon as it is changed, and named.conf is written again with it.

// The active server's settings (the defaults while no server is loaded).
Bind9Settings ActiveBind9Settings(const Workspace& ws);

// Sets one field (by its command-line name, see SetBind9Field) of the active
// server's settings, stores them and writes named.conf again. A refused value
// is told to the user (title "Re-Enter.") and nothing is stored; a named.conf
// that cannot be written is said on the status bar, the setting kept. False
// when nothing was stored.
bool ApplyBind9Field(Workspace& ws, std::string_view field, std::string_view value);

}  // namespace vardolin
