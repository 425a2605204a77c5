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
    std::string listenAddress;             // empty: named's own default (all addresses)
    int listenPort = 53;
    bool notify = true;
    std::string rndcAddress = "127.0.0.1";
    int rndcPort = 953;
    std::string rndcKeyFile;               // empty: the key Vardolin keeps beside the boot file
    bool systemService = false;            // started through the service manager
    CatalogSettings catalog;               // catalog zone published or followed
};

// Reads and writes a server's settings (by its key in the server table).
// Missing values take the defaults above.
Bind9Settings LoadBind9Settings(const Workspace& ws, std::string_view serverName);
bool SaveBind9Settings(Workspace& ws, std::string_view serverName, const Bind9Settings& settings);

// How a configuration is composed. The normal form is the one written beside
// the boot file; the test form serves the zones only, from a throwaway folder.
struct NamedConfOptions {
    bool test = false;                     // zones only: recursion no, notify no, no forwarders,
                                           // no controls, no catalog, no secondaries
    std::string listenAddress;             // test form: where it listens (127.0.0.1)
    int listenPort = 0;                    // test form: its port
    std::filesystem::path workFolder;      // test form: pid file, session key and the like
};

// The named.conf text with the meaning of the boot file `bootPath` of the
// server `serverName`, zone files resolved through the drive table as
// everywhere. Lines the configuration cannot express appear as comments that
// say so.
std::string ComposeNamedConf(const Workspace& ws, std::string_view serverName,
                             const std::filesystem::path& bootPath, const Bind9Settings& settings,
                             const NamedConfOptions& options = {});

// The generated configuration's path: "named.conf" beside the boot file.
std::filesystem::path NamedConfPath(const std::filesystem::path& bootPath);

// The control key kept beside the boot file ("rndc.key", mode 0600), created
// once per server.
std::filesystem::path DefaultRndcKeyPath(const std::filesystem::path& bootPath);

// Writes named.conf (and the key when missing) beside the active server's boot
// file, atomically and only when its text changes. Called after every boot
// file write. False, with `error` set, when it could not be written.
bool WriteNamedConf(Workspace& ws, std::string* error = nullptr);

}  // namespace vardolin
