// The BIND 9 side of a managed server: its per-server settings (where it
// listens, whether it sends NOTIFY, how its control channel is reached, whether
// it runs as a system service), the named.conf written beside every boot file
// with the boot file's meaning, and the control key that configuration names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "server/catalog.h"

namespace vardolin {

// Per-server settings of the BIND 9 that runs a managed server, kept with the
// other settings under the server's name.
struct Bind9Settings {
    std::string listenAddress;  // empty: named's own default (all addresses)
    int listenPort = 53;
    bool notify = true;
    std::string rndcAddress = "127.0.0.1";
    int rndcPort = 953;
    std::string rndcKeyFile;     // empty: the key Vardolin keeps beside the boot file
    bool systemService = false;  // started through the service manager
    CatalogSettings catalog;     // catalog zone published or followed
};

// Reads and writes a server's settings (by its key in the server table; the
// key's part before "@", the server's computer name, finds the same settings).
// Missing or damaged values take the defaults above. Saving tells the user
// when the settings file could not be written.
Bind9Settings LoadBind9Settings(const Workspace& ws, std::string_view serverName);
bool SaveBind9Settings(Workspace& ws, std::string_view serverName, const Bind9Settings& settings);

// The settings by the names the command line gives them: "listen-address",
// "listen-port", "notify", "rndc-address", "rndc-port", "rndc-key",
// "system-service".
const std::vector<std::string>& Bind9FieldNames();
// A field's value as text ("yes"/"no" for the switches; "" for an empty
// address or key file). Empty for an unknown field.
std::string Bind9FieldText(const Bind9Settings& settings, std::string_view field);
// Sets a field from text: addresses must parse (IPv4 or IPv6; "" or "any" for
// the listen address clears it), ports are 1 to 65535, switches "yes" or
// "no", the key file must exist ("" or "default" for the one beside the boot
// file; a relative name is taken against the current folder). Empty on
// success, otherwise the reason, and `settings` is left as it was.
std::string SetBind9Field(Bind9Settings& settings, std::string_view field, std::string_view value);

// How a configuration is composed. The normal form is the one written beside
// the boot file; the test form serves the zones only, from a throwaway folder.
struct NamedConfOptions {
    bool test = false;                 // zones only: recursion no, notify no, no forwarders,
                                       // no controls, no catalog, no secondaries
    std::string listenAddress;         // test form: where it listens (127.0.0.1)
    int listenPort = 0;                // test form: its port
    std::filesystem::path workFolder;  // test form: pid file, session key and the like
};

// The named.conf text with the meaning of the boot file `bootPath` of the
// server `serverName`, zone files resolved through the drive table as
// everywhere. Lines the configuration cannot express appear as comments that
// say so, among them a primary zone whose file is not there (named would not
// load it) and a root cache that is missing or empty (named then uses its own
// root hints). The files named keeps for itself lie beside the boot file (in
// the test form: in `workFolder`): named.pid, session.key, the managed keys,
// the dump "named_dump.db" and the statistics "named.stats". Empty when the
// boot file cannot be read.
std::string ComposeNamedConf(const Workspace& ws, std::string_view serverName, const std::filesystem::path& bootPath,
                             const Bind9Settings& settings, const NamedConfOptions& options = {});

// The generated configuration's path: "named.conf" beside the boot file.
std::filesystem::path NamedConfPath(const std::filesystem::path& bootPath);

// The control key kept beside the boot file ("rndc.key", mode 0600), created
// once per server.
std::filesystem::path DefaultRndcKeyPath(const std::filesystem::path& bootPath);

// The name of the control key Vardolin makes for a server:
// "vardolin-" + its computer name.
std::string RndcKeyName(std::string_view serverName);

// Creates the control key file `keyFile` (HMAC-SHA256, a secret of 32 random
// bytes, mode 0600) when there is none; an existing file is never replaced.
// False, with `error` set, when it could not be made.
bool EnsureRndcKey(const std::filesystem::path& keyFile, std::string_view serverName, std::string* error = nullptr);

// Writes named.conf beside the boot file `bootPath` of the server
// `serverName` with its stored settings (and the key when the settings name
// none and it is missing), atomically and only when its text changes. False,
// with `error` set, when it could not be written.
bool WriteNamedConfFor(const Workspace& ws, std::string_view serverName, const std::filesystem::path& bootPath,
                       std::string* error = nullptr);

// Whether `file` is a named.conf Vardolin wrote. Any other file of that name
// beside a boot file is never replaced: WriteNamedConfFor then fails and says so.
bool IsGeneratedNamedConf(const std::filesystem::path& file);

// Removes what WriteNamedConfFor made beside the boot file `bootPath` (the
// named.conf it wrote, the key it made), when a server's files are deleted.
void RemoveGeneratedNamedConf(const std::filesystem::path& bootPath);

// WriteNamedConfFor the active server's boot file. Called after every boot
// file write.
bool WriteNamedConf(Workspace& ws, std::string* error = nullptr);

}  // namespace vardolin
