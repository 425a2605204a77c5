// Catalog zones: a primary publishes the list of its zones as a zone of its
// own, and secondaries that follow it learn from that list which zones to
// serve, with zone transfers and NOTIFY doing the rest.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

struct Workspace;

struct CatalogSettings {
    // On a primary: publish a catalog zone of every primary zone.
    bool publish = false;
    std::string zoneName;                  // empty: "catalog." + the server's domain
    std::vector<std::string> secondaries;  // addresses ("192.0.2.7" or "192.0.2.7 port 5301")
                                           // allowed to transfer and sent NOTIFY

    // On a secondary: follow the catalog zone of a primary.
    bool follow = false;
    std::string primaryAddress;  // "192.0.2.1" or "192.0.2.1 port 5300"
    std::string followZoneName;  // the primary's catalog zone's name
};

// An address with an optional port as the settings hold it.
struct CatalogPeer {
    std::string address;  // IPv4 dotted quad or IPv6 text
    int port = 0;         // 0: the standard port
};

// Reads "192.0.2.7", "192.0.2.7 port 5301" or "192.0.2.7#5301" (IPv6 in
// the same forms). nullopt when the address does not parse or the port is
// not 1-65535.
std::optional<CatalogPeer> ParseCatalogPeer(std::string_view text);

// The settings' form of a peer: "192.0.2.7" or "192.0.2.7 port 5301".
std::string CatalogPeerText(const CatalogPeer& peer);

// The domain of a server key: the text after "@", without the computer name
// when it begins with it ("alpha@alpha.zone.tld." -> "zone.tld."), with a
// final dot.
std::string ServerDomain(std::string_view serverKey);

// The name of the catalog zone a primary publishes: the setting, or
// "catalog." + the server's domain; absolute and lower case.
std::string PublishedCatalogName(const CatalogSettings& settings, std::string_view serverKey);

// The name a follower follows: followZoneName, or "catalog." + the
// follower's own domain; absolute and lower case.
std::string FollowedCatalogName(const CatalogSettings& settings, std::string_view serverKey);

// The first thing wrong with `settings` as the user typed them (a zone name
// that is no domain name, an address that does not parse), worded for a
// message box; empty when they can be used. Only what is switched on counts.
std::string CheckCatalogSettings(const CatalogSettings& settings);

// Stores `settings` as the catalog settings of the server `serverKey` (the
// other BIND 9 settings kept as they are), after the checks above (told to
// the user, titled "Attention!"); for the active server, named.conf and the
// catalog zone file are written again. False when refused or not stored.
bool StoreCatalogSettings(Workspace& ws, std::string_view serverKey, const CatalogSettings& settings);

// The file of a catalog zone in the server's data folder, and the folder
// (below it) where a follower keeps the zones it learns.
std::string CatalogFileName(std::string_view catalogName);
inline constexpr std::string_view kCatalogZoneDirectory = "catalog-zones";

// The member label of a zone: 16 hex digits of a 64-bit FNV-1a hash of the
// zone's name in wire form, lower case; the same name always gives the
// same label.
std::string CatalogMemberId(std::string_view zone);

// The catalog zone's file: SOA, NS "invalid.", version 2 and one PTR per
// member below "zones". Members are deduplicated (ignoring case) and sorted.
std::string CatalogZoneText(std::string_view catalogName, const std::vector<std::string>& zones, std::uint32_t serial);

// The SOA serial of a catalog zone text, nullopt when it has none.
std::optional<std::uint32_t> CatalogSerialOf(std::string_view text);

// The serial after `last` (none: no earlier file): the clock's seconds when
// they are ahead of `last` in serial number arithmetic, otherwise last + 1;
// so it always moves forward, and even a lost file starts ahead of what the
// secondaries hold.
std::uint32_t NextCatalogSerial(std::optional<std::uint32_t> last, std::time_t now);

// What a server's named.conf gains from its catalog settings.
struct CatalogConf {
    std::string options;     // inside "options { }": a follower's catalog-zones
    std::string memberZone;  // inside each primary zone's statement: transfers to and
                             // NOTIFY for the listed secondaries only
    std::string zones;       // whole zone statements: the catalog zone itself
};

// The statements for `settings` of the server `serverKey`; each text is
// empty when nothing is published or followed. Lines end with "\n" and are
// indented by `indent` (zone statements start unindented).
CatalogConf CatalogConfText(const CatalogSettings& settings, std::string_view serverKey,
                            std::string_view indent = "    ");

// Writes the catalog zone file `catalogName` of `zones` into `dataFolder`
// when its member list differs from the file there (or there is none),
// with the next serial. True when the file is current.
bool WriteCatalogZoneFile(const std::filesystem::path& dataFolder, std::string_view catalogName,
                          const std::vector<std::string>& zones, std::time_t now, std::string* error = nullptr);

// What a boot file serves as primary: its first directory line's folder
// (resolved through the drive table and the server's mapping letter) and
// the zones of its primary lines, forward and reverse.
struct BootPrimaries {
    std::optional<std::filesystem::path> dataFolder;
    std::vector<std::string> zones;
};
BootPrimaries ReadBootPrimaries(const Workspace& ws, std::string_view serverKey, const std::filesystem::path& bootPath);

// Written with the named.conf of the server `serverKey` (boot file
// `bootPath`): a publisher's catalog zone file, rewritten when its zones
// changed; a follower's folder for the zones it learns. True when there was
// nothing to do or it worked; otherwise `error` says why.
bool WriteCatalogFiles(const Workspace& ws, std::string_view serverKey, const std::filesystem::path& bootPath,
                       const CatalogSettings& settings, std::string* error = nullptr);

// The catalog fields as the command line names them: catalog-publish
// (yes|no), catalog-zone (a name, or default), catalog-secondaries
// (ADDR[,ADDR...], or none), catalog-follow (the primary's address, or no),
// catalog-follow-zone (a name, or default).
const std::vector<std::string>& CatalogFieldNames();

// A field's value as the command line shows it.
std::string CatalogFieldText(const CatalogSettings& settings, std::string_view field);

// Sets a field from its text. Empty when set; otherwise why it was refused
// (the settings are then as they were).
std::string SetCatalogField(CatalogSettings& settings, std::string_view field, std::string_view value);

}  // namespace vardolin
