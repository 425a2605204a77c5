// The reverse mapping generator: one run builds every IN-ADDR.ARPA zone of the
// active server from the host-address records of all its primary zones, writes
// one reverse zone file per three-octet network plus the loopback (local) zone
// file, and replaces the boot file's primary reverse lines (revprimlines).
//
// A run reads each primary zone through the zone reader, keeps one host name
// per shared address (asking the user through Treversequest), and ends with
// SaveBootFile followed by LoadBootFile. Work grows linearly with the records:
// addresses, host names and networks are looked up through hash indexes, the
// name-server lines (the same in every normal reverse file of a run) are built
// once, and each network's PTR lines come from a bucket of its own records.
//
// The run sequences three stages, each in a file of its own: gather.h (the
// records of every zone), shared.h (one name per shared address) and
// writer.h (the reverse files).
#pragma once

#include <string>
#include <string_view>

#include "core/workspace.h"
#include "reverse/revtexts.h"

namespace vardolin {

// One complete run (the handler of the "Reverse Mapping" button calls only
// this). Returns true when every reverse file and the boot file were written;
// false when the run stopped (the user has been told) or could not start
// because another run is in progress (ws.busy). While it runs, ws.busy is set;
// the main window disables its commands while that flag is on.
bool GenerateReverseMapping(Workspace& ws);

// Fills ws.createprimary.reversesoa with the six SOA lines shared by every
// reverse file of a run. A default timer setting that is empty or does not
// begin with a digit is replaced in the settings field by its fallback
// (refresh "1080", retry "3600", expire "604800", minimum "86400").
void BuildReverseSoa(Workspace& ws);

// The SOA mailbox: the administrator address with "." appended when it does
// not end in ".", then every "@" replaced by ".". An empty (or all-blank)
// address becomes "root." + the SOA server name, so the SOA line keeps its
// two names.
std::string ReverseSoaMailbox(std::string_view emailaddr, std::string_view soaServer);

// The SOA server name of the reverse files: the server key's qualifier
// (firstzone) as stored; when it is empty, the server name + ".".
std::string ReverseSoaServer(const Workspace& ws);

// True exactly when `host` equals an entry of ws.maindata.reverseignore.
bool IsExcluded(const Workspace& ws, std::string_view host);

}  // namespace vardolin
