// The name checks: what a user typed into a name field becomes the absolute
// name written into a zone file, asking where the meaning is ambiguous.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/workspace.h"

namespace vardolin {

// Name-server and mail-server names, alias names: absolute name or "FALSE".
std::string CheckServerName(Workspace& ws, std::string_view name, std::string_view zone);

// Host names and alias targets: absolute name or "FALSE".
std::string CheckHostName(Workspace& ws, std::string_view name, std::string_view zone);

// After CheckServerName in the NS and MX editors: "TRUE" or "FALSE".
// `showHostPicker(caption)` shows the host picker modally (it writes the picked
// host into the calling editor's name field).
std::string CheckHostReference(Workspace& ws, std::string_view name, std::string_view kind,
                               const std::function<void(std::string_view caption)>& showHostPicker);

}  // namespace vardolin
