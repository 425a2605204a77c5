// Secondary reverse zones of address blocks ("Specify IPs to be Serviced",
// TreverseipFields), their deletion on the "Addl Properties" tab, and "Reset Reverse
// Mapping".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// The reverse zone of the block from `lowest` to `highest`: the leading octets
// in which both agree (as text, at most four, an empty octet ends them), in
// reverse order, + ".IN-ADDR.ARPA". Empty when they differ already in the first
// octet: such a block has no reverse zone of its own.
std::string ReverseZoneOfBlock(std::string_view lowest, std::string_view highest);

struct TreverseipFields {
    static constexpr std::string_view kCaption = "Specify IPs to be Serviced";
    static constexpr std::string_view kFromCaption = "Enter the lowest IP number in your network block:";
    static constexpr std::string_view kFromHint = "The lowest IP number to be served. Example: 192.168.1.0";
    static constexpr std::string_view kToCaption = "Enter the highest IP number in your network block:";
    static constexpr std::string_view kToHint = "The highest IP number to be served. Example: 192.168.1.255";
    static constexpr std::string_view kPrimCaption =
        "Enter the IP# of the Primary DNS server from which you will receive updates:";
    static constexpr std::string_view kPrimHint =
        "The IP number of the DNS server from which you will receive updates for your reverse mapping.";

    std::vector<std::string> reversebox;  // zone + "     " + master (hidden)
    std::vector<std::string> display;     // the display texts (shown)
    int displayIndex = -1;                // chosen entry of display, -1 none
    std::string fromip, toip, primip;
    bool deleteEnabled = false;
    bool visible = false;

    // Showing the dialog: both lists start empty.
    void Show();
    // A click on entry `index` of display: chooses it and enables "Delete".
    void displayClick(int index);
    // "Add": checks the three addresses, then adds the declaration to the lists.
    void Button1Click(Workspace& ws);
    // "Delete": removes the chosen declaration after a question.
    void deleteClick(Workspace& ws);
    // "Save": adds every declaration to the catalogue, writes the boot file and
    // reloads it, and closes. False (dialog stays open, catalogue unchanged)
    // when the boot file could not be written.
    bool Button2Click(Workspace& ws);
    // Closing or hiding any other way: the entries are discarded.
    void FormHide();
};

// "Add" (addreversebtn) on the "Addl Properties" tab.
void addreversebtnClick(Workspace& ws, TreverseipFields& dlg);

// A click on entry `index` of secrevdisplay: enables "Delete " (deletereversebtn).
void secrevdisplayClick(Workspace& ws, int index);

// "Delete " (deletereversebtn): `selected` is the chosen entry of secrevdisplay
// (-1 for none).
void deletereversebtnClick(Workspace& ws, int selected);

// "Reset Reverse Mapping" (resetrevmap): empties reverseignore and stores it at
// once, then tells the user the program ends. Returns true: the main window
// must now be closed.
bool resetrevmapClick(Workspace& ws);

}  // namespace vardolin
