// The primary zone wizard (TprimarywizFields): fills a zone that "Start Wizard" has
// just created with its first records, in five pages - the start-of-authority
// timers, up to five host addresses, name servers, aliases and mail servers.
//
// The wizard is a plain set of fields named as its window's controls plus the
// page shown. The window shows them, copies what the user typed in, and calls
// the handlers below; every message goes through ws.prompter. Nothing is
// written before "Finish" passes all its checks. Leaving the wizard any other
// way deletes the zone made for it, silently, once.
//
// Driving it:
//   shown:   "Start Wizard" creates the zone and raises ZoneNotifications::
//            zoneAwaitsWizard (zone); its follower sets `name` := zone, calls
//            FormShow and shows the window. From FormShow to FormHide the
//            zones' wizardShowing is true, as `visible` is.
//   buttons: page 1 BitBtn1 "Cancel", BitBtn11 "Back", BitBtn10 "Next";
//            page 2 BitBtn2 "Back", BitBtn5 "Next"; page 3 BitBtn4 "Back",
//            BitBtn3 "Next"; page 4 BitBtn6 "Back", BitBtn7 "Next";
//            page 5 BitBtn8 "Back", BitBtn9 "Finish".
//   closed:  the window's close event (title-bar button, Alt+F4) calls
//            FormClose; it does nothing once the wizard is hidden.
// The window disables the main window while `visible` is true and shows the
// page `page`; a handler that returns true has moved on (next page, hidden).
#pragma once

#include <string>
#include <string_view>

#include "core/workspace.h"
#include "zones/newprimfile.h"

namespace vardolin {

enum class WizPage { ZoneInformation, HostAddresses, NameServers, Aliases, MailServers };

struct TprimarywizFields {
    bool visible = false;
    WizPage page = WizPage::ZoneInformation;

    // Hidden fields.
    std::string name;      // the new zone's name
    std::string finished;  // "FALSE" while shown, "TRUE" once Finish passed its checks
    std::string user;      // the SOA mailbox, converted on page 1

    // Page "Zone Information".
    std::string serial, refresh, retry, expire, minimum;
    // Page "Host Addresses": names and their addresses, row by row.
    std::string name1, name2, name3, name4, name5;
    std::string ipone, iptwo, ipthree, ipfour, ipfive;
    // Page "Name Servers".
    std::string nameserver1, nameserver2, nameserver3, nameserver4, nameserver5;
    // Page "Aliases": alias names and the names they point to.
    std::string alias1, alias2, alias3, alias4, alias5;
    std::string actual1, actual2, actual3, actual4, actual5;
    // Page "Mail Servers", in priority order.
    std::string mailserver1, mailserver2, mailserver3, mailserver4, mailserver5;

    // Row k (1 to 5) of each page.
    std::string& hostName(int k);
    std::string& hostAddress(int k);
    std::string& nameServer(int k);
    std::string& aliasName(int k);
    std::string& aliasTarget(int k);
    std::string& mailServer(int k);
    const std::string& hostName(int k) const { return const_cast<TprimarywizFields*>(this)->hostName(k); }
};

inline constexpr std::string_view kPrimaryWizardCaption = "Primary Zone Wizard ";

// Page headings (the notebook's page names are the same texts, except the
// first page "Zone Information" whose heading is "Start of Authority").
std::string_view PageName(WizPage page);
std::string_view PageHeading(WizPage page);

// The mailbox used when no administrator e-mail address is set: "hostmaster."
// + zone + ".".
std::string PlaceholderMailbox(std::string_view zone);

// Showing (each time): finished "FALSE", first page, the SOA fields and the
// row defaults from the Setup values, `user` from the administrator address.
void FormShow(Workspace& ws, TprimarywizFields& wiz);

// Hiding (after Finish, or when it closes): clears every field of the pages
// except `serial`.
void FormHide(Workspace& ws, TprimarywizFields& wiz);

// "Next" of the pages 1 to 4 and "Finish" of page 5. Each runs its page's
// checks in order and stops at the first failure, leaving the page open with
// what was typed (rows accepted before the failure keep their absolute forms);
// true when the next page is shown (or, for Finish, the zone was written and
// the wizard hidden).
bool BitBtn10Click(Workspace& ws, TprimarywizFields& wiz);  // Zone Information: Next
bool BitBtn5Click(Workspace& ws, TprimarywizFields& wiz);   // Host Addresses: Next
bool BitBtn3Click(Workspace& ws, TprimarywizFields& wiz);   // Name Servers: Next
bool BitBtn7Click(Workspace& ws, TprimarywizFields& wiz);   // Aliases: Next
bool BitBtn9Click(Workspace& ws, TprimarywizFields& wiz);   // Mail Servers: Finish

// "Back" on pages 2 to 5: the previous page, without any check.
void BitBtn2Click(Workspace& ws, TprimarywizFields& wiz);
void BitBtn4Click(Workspace& ws, TprimarywizFields& wiz);
void BitBtn6Click(Workspace& ws, TprimarywizFields& wiz);
void BitBtn8Click(Workspace& ws, TprimarywizFields& wiz);

// Leaving without Finish. Each deletes the zone made for the wizard once,
// without a question, and hides the wizard.
// The deletion is the Delete Primary command with `stealth` "ON" for the
// wizard's zone; `stealth` is "OFF" afterwards whatever the command did.
void BitBtn1Click(Workspace& ws, TprimarywizFields& wiz);  // "Cancel" on page 1
void BitBtn11Click(Workspace& ws, TprimarywizFields& wiz,
                   TcreatenewprimFields& create);       // "Back" on page 1, then the create dialog again
void FormClose(Workspace& ws, TprimarywizFields& wiz);  // closed any other way (nothing once hidden)

// The page's "Next" (or "Finish") and "Back" by the page shown, for a window
// with one pair of buttons.
bool NextClick(Workspace& ws, TprimarywizFields& wiz);
void BackClick(Workspace& ws, TprimarywizFields& wiz, TcreatenewprimFields& create);

// Generating the zone (the end of Finish, after all checks): the SOA and the
// record lists of the loaded zone from the wizard's fields, the common zone
// save, the boot file written and reloaded, the wizard hidden and the primary
// zones announced as changed. False, with the loaded zone as it was, `finished` "FALSE" and
// the wizard open on its last page, when the zone could not be saved (the user
// was told).
bool GenerateZone(Workspace& ws, TprimarywizFields& wiz);

}  // namespace vardolin
