// Reading a BIND 9 configuration (named.conf) into the boot file of a server
// that is taken over or imported.
//
// The configuration is read through `named-checkconf -p -x`, which resolves
// its includes and prints it in one canonical form (secrets masked). That form
// is split into statements by a small tokenizer and turned into boot file
// lines of the forms our own boot file writer uses: the data directory,
// primary and secondary zones, the cache line of the hint zone, forwarders,
// the options (forward-only, no-recursion, query-log), the transfer and data
// size limits, xfrnets and bogusns. What a boot file cannot express is listed
// in `notes`; zones inside views are listed in `viewZones`, and a
// configuration with any is not taken over.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// One zone a boot file line is made for.
struct ConfZone {
    enum class Kind { Primary, Secondary, Cache };
    Kind kind = Kind::Primary;
    std::string name;                  // as the configuration spells it
    std::vector<std::string> masters;  // secondary: the primaries' addresses
    std::string file;                  // as the configuration names it
};

struct ConfTakeover {
    std::string directory;               // the data directory (a path text)
    bool directoryGiven = false;         // false: none in the configuration
    std::vector<ConfZone> zones;         // in the configuration's order
    std::vector<std::string> options;    // parameter lines (forwarders, options, limit, xfrnets, bogusns)
    std::vector<std::string> notes;      // what the boot file cannot express, one item each
    std::vector<std::string> viewZones;  // "view NAME" for each view that holds zones
    std::string error;                   // the text could not be read as a configuration
};

// True when `bytes` read as a named.conf rather than a boot file: a line
// opens an options, zone, view, acl, key, controls or logging statement, or
// an include.
bool LooksLikeNamedConf(std::string_view bytes);

// Reads the canonical text `named-checkconf -p` prints. `defaultDirectory`
// is the data directory when the configuration names none (the folder of
// the configuration file).
ConfTakeover ReadCanonicalNamedConf(std::string_view text, std::string_view defaultDirectory);

// The boot file lines of `conf`: the directory line, the primary zones, the
// secondary zones, the cache line, then the parameter lines.
std::vector<std::string> NamedConfBootLines(const ConfTakeover& conf);

// The run of named-checkconf on a configuration file.
struct CheckconfRun {
    bool ok = false;
    std::string text;   // the canonical form when ok
    std::string error;  // why not, for a message to the user
};

// Runs `named-checkconf -p -x FILE` in the file's folder (its time bounded
// through `timeout` when that is installed, its output bounded), `pump`
// letting window events run meanwhile. The program is looked for where BIND installs it, then in PATH;
// VARDOLIN_NAMED_CHECKCONF names another (empty: none is installed).
CheckconfRun RunNamedCheckconf(const std::filesystem::path& file, const std::function<void()>& pump = {});

}  // namespace vardolin
