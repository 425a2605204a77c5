// The working state of the whole program: the fields and lists of the main
// window (TdnsmainFields), of the catalogue form (TmaindataFields) and of the background
// data form (TcreateprimaryFields), plus the few facilities every operation needs
// (dialog port, drive table, current directory, debug log, the subsystems'
// notifications). Windows observe and edit it and follow its notifications;
// the logic takes it by reference.
#pragma once

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/notify.h"
#include "core/prompter.h"
#include "platform/paths.h"
#include "platform/textlist.h"

namespace vardolin {

// One row of the server table (StringGrid1): key, full path of the boot file.
struct ServerRow {
    std::string key;
    std::string path;
};

using platform::ShownList;
using platform::TextList;

using Grid2 = std::vector<std::array<std::string, 2>>;
using Grid3 = std::vector<std::array<std::string, 3>>;

// Fields and lists kept on the main window.
struct TdnsmainFields {
    // Hidden and shown facts.
    std::string vertext;  // local platform family
    std::string exepath;  // the program's own directory (path text)
    std::string path;     // "Current Path:" - boot file directory with final separator
    std::string servername = "Not Loaded";
    std::string inifile = "Not Loaded";
    std::string realpath;  // data directory as the server names it (backslashes doubled)
    std::string version;   // settings layout version, "1.50" after every load
    std::string firsttime;

    // "Setup" tab.
    std::string emailaddr;
    bool autoback = true;
    std::string defaultsecondary;
    std::string nicmailto, nicserver, nicaddr, nicname;
    std::string defaultns1, defaultns2, defaultns3, defaultns4, defaultns5;
    std::string defaultmail1, defaultmail2, defaultmail3, defaultmail4, defaultmail5;
    std::string defaulthost1, defaulthost2, defaulthost3, defaulthost4, defaulthost5;
    std::string defaultalias1, defaultalias2, defaultalias3, defaultalias4, defaultalias5;
    std::string defaultserial, defaultrefresh, defaultretry, defaultexpire, defaultminimum;

    // Zone catalogue lists held on the main window.
    std::vector<std::string> primlines, seclines, revprimlines, secrevlines, secrevdisplay, paramlines;
    std::vector<std::string> commonlist;
    Grid2 primarygrid;           // "Serving Primary for", "Forward Mapping File"
    Grid3 secondarygrid;         // hidden: zone, all masters, file
    Grid3 secondarygriddisplay;  // zone, first master, file

    // Server selector.
    std::vector<std::string> serverItems;  // servercombobox entries
    std::string servercomboboxText = "Select A Server";

    // Root-cache text on "Addl Properties" (richedit1), its caption (whatis)
    // and the FTP server the root cache is fetched from ("host" or
    // "host:port"; the user may point it elsewhere).
    std::string richedit1;
    std::string whatis = "Current Cache File";
    std::string cacheserver = "ftp.internic.net";

    // Server command state (hidden edit serverstats): "serverstats" until a
    // start or stop was issued in this run, then "START" or "STOP".
    std::string serverstats = "serverstats";

    // Enabled state of the server-dependent commands and the selection buttons.
    bool serverCommandsEnabled = false;
    bool deleteprimEnabled = false;
    bool deletesecondarybtnEnabled = false;
    bool deletereversebtnEnabled = false;

    // The hidden "X" button (Button1) of the "Domain Edit" tab: invisible until
    // the hidden maintenance name is typed into the new-zone dialog.
    bool Button1Visible = false;
};

// The catalogue form: zone identities, server table, active server.
struct TmaindataFields {
    std::vector<std::string> primdns, primfiles, secdns, secfiles;
    std::vector<std::string> primdnssort, primfilesort, secdnssort, secfilesort;
    std::string primfilename, primdnsname, secdnsname, secipaddr;

    std::vector<ServerRow> StringGrid1{ServerRow{}};  // the server table, at least one row

    std::string tobelname, tobeloaded, firstzone;
    std::string datapath;
    std::string defaultos = "Default Operating System";

    std::vector<std::string> reverseignore;

    // Silent deletion: "ON" makes the next zone deletion skip its question (and
    // sets it to "OFF").
    std::string stealth;

    // Secondary zone tree: last mouse position, text of the node last
    // double-clicked and of its parent.
    int xcoordsec = 0, ycoordsec = 0;
    std::string fileclicksec, zoneclicksec;

    // Primary zone tree: the last mouse position (decimal texts) and the
    // captions of the node a command works on, its parent and its zone.
    std::string xcoord, ycoord;
    std::string fileclick, typeclick, zoneclick;
};

// The background data form: the loaded primary zone and working lists.
struct TcreateprimaryFields {
    std::string dnsname;
    std::vector<std::string> sourceofauth;  // owner, primary, contact, serial, refresh, retry, expire, minimum
    std::vector<std::string> soadisplay;
    // The record lines (spans into the file's text as read, where they read
    // the same) and what the editors show of each, made where it is read.
    TextList nameservers;
    ShownList nameserversdisplay;
    TextList mailservers;
    ShownList mailserversdisplay;
    TextList hostaddrs;
    ShownList hostaddrsdisplay;
    TextList aliases;
    ShownList aliasesdisplay;
    TextList responsible;
    ShownList responsibledisplay;
    TextList textfiles;
    ShownList textfilesdisplay;
    std::string nameserverindex, mailserverindex, hostaddrindex, aliasesindex, responsibleindex;

    // Suppression flags: "YES" or empty.
    std::string hostall, nameall, mailall, aliasnamall, aliasptall;

    std::vector<std::string> reversesoa, reversens, reverseaddr, reverseaddrtemp;

    // What the file holds beyond the records the editors manage: every line
    // the reader did not take into a list (other record types, "$" directives,
    // comments, multi-line records, records in forms it does not edit), one
    // item per entry (the physical lines of a multi-line entry joined by "\n"),
    // in file order. The first `otherbeforesoa` items stood before the SOA and
    // are written before it; the rest follow the records the editors write.
    TextList otherlines;
    size_t otherbeforesoa = 0;

    // The SOA's own time to live as the file gave it ("" for none), written
    // back with the SOA line.
    std::string soattl;

    // Whether the SOA's primary server follows the first name server line
    // (as in the zones this program writes, and in a zone that has no name
    // server yet) or stays as the file gave it.
    bool soaprimaryfollowsns = true;

    // Why the loaded zone cannot be saved as it stands (a kept line whose
    // meaning the save would change, SOA numbers that are not whole numbers):
    // the message a save shows instead of writing. Empty when it can be saved.
    std::string saveblock;
};

// The top-level-domain lists of TtldformFields.
struct TtldformFields {
    std::vector<std::string> bglist;   // built-in, sorted, fixed
    std::vector<std::string> mylist;   // the user's, in order added
    std::vector<std::string> toplist;  // bglist + mylist, sorted

    // The dialog's controls: the edit under "Enter a new TLD/Ext. here." and
    // the selected entry of toplist (-1 for none).
    std::string toadd;
    int toplistItemIndex = -1;
    bool visible = false;
};

// The SOA editor (sourceofauthority): the field being edited and its eight
// texts (soa and source2 hidden and read-only, the other six edits).
struct TsourceofauthorityFields {
    bool visible = false;
    std::string textdisp;   // "User", "Serial", "Refresh", "Retry", "Expire" or "Minimum"
    std::string shownEdit;  // which of the six edits is visible (same names); empty for none
    std::string soa, source2, user, serial, refresh, retry, expire, minimum;
};

// The responsible-person editor (primperson): its three fields, the Delete
// button's state and the staged pair (RP line, its display item, TXT line).
struct TprimpersonFields {
    bool visible = false;
    bool delprimnsEnabled = false;
    std::string first, second, third;
    std::string stagedLine, stagedDisplay, stagedText;
};

// Registration form defaults and name lists. The defaults are held by the
// settings value name of their section ("DomainReg", "HostReg", "ContactReg");
// the three lists are the drop-down lists of the forms' name fields.
struct Registration {
    std::map<std::string, std::string> DomainReg;
    std::map<std::string, std::string> HostReg;
    std::map<std::string, std::string> ContactReg;
    std::vector<std::string> DomainNameEdit;  // from "domains.cbx"
    std::vector<std::string> HostName;        // from "hosts.cbx"
    std::vector<std::string> Contactname;     // from "contacts.cbx"
};

// The mail sender and message of registration mail, as handed over by the
// settings load ("NIC-Server", "NIC-EMail", "NIC-Name").
struct MailSender {
    std::string server;       // SMTP server
    std::string fromAddress;  // sender address of the message
    std::string fromName;     // sender name of the message
    int port = 25;            // the SMTP server's port
    bool requireTls = false;  // refuse to send unless the server takes STARTTLS
};

// Where the "Utilities" pages connect, as the user set them on each page.
struct NetworkSettings {
    std::string whoisServer = "whois.internic.net";
    int whoisPort = 43;
    int fingerPort = 79;
    // The name server "NS LookUp" asks and its port: what the user last
    // asked, or the active server's own address and port when it has them.
    std::string nsLookupServer;
    int nsLookupPort = 53;
};

struct Workspace {
    explicit Workspace(Prompter& p) : prompter(p) {}

    Prompter& prompter;
    TdnsmainFields main;
    TmaindataFields maindata;
    TcreateprimaryFields createprimary;
    TtldformFields tldform;
    TsourceofauthorityFields sourceofauthority;
    TprimpersonFields primperson;
    Registration registration;
    MailSender mail;
    NetworkSettings network;

    // What the subsystems announce (core/notify.h): each declares its own set,
    // a struct of Notification members, and finds it as ws.notifications<Set>().
    template <class T>
    T& notifications() {
        return notificationRegistry.get<T>();
    }
    NotificationRegistry notificationRegistry;

    // The per-user drive table (drive letter -> host folder).
    platform::DriveTable drives;

    // The working state's own current directory (a path text), against which
    // relative names resolve. The process's own directory never changes.
    std::string cwd;

    // The settings file.
    std::filesystem::path settingsFile;

    // The per-user data folder ($XDG_DATA_HOME/vardolin), fixed for the whole
    // run and never the program's own folder: the registration records and
    // templates, their name lists and the lookup files (cache.tmp, the
    // nslookup batch files) live here, whatever `cwd` is at the moment.
    // exepath holds the same folder as a path text. Empty: the default folder.
    std::filesystem::path datafolder;

    DebugLog debug;

    // True while a long run that dispatches window events is in progress (the
    // reverse mapping generator); the main window disables its commands while
    // it is set, and the run refuses to start a second time.
    bool busy = false;

    // Zone saves hold the new text to what the old file meant and to BIND's
    // own checker before replacing it. Off only for the saves of a zone that
    // is being deleted, whose file goes away right after.
    bool checkzonesaves = true;

    // Today's date; tests set a fixed clock.
    std::function<std::tm()> today = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
    };

    // Convenience: resolve and locate names against the current directory.
    std::optional<std::filesystem::path> locate(std::string_view text) const {
        return platform::locate(drives, cwd, text);
    }
    std::optional<std::filesystem::path> locateForWrite(std::string_view text) const {
        return platform::locateForWrite(drives, cwd, text);
    }
    bool fileExists(std::string_view text) const { return platform::fileExists(drives, cwd, text); }
    bool directoryExists(std::string_view text) const { return platform::directoryExists(drives, cwd, text); }
};

}  // namespace vardolin
