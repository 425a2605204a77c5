// Catalog zones: a primary publishes the list of its zones as a zone of its
// own, and secondaries that follow it learn from that list which zones to
// serve, with zone transfers and NOTIFY doing the rest.
#pragma once

#include <string>
#include <vector>

namespace vardolin {

struct CatalogSettings {
    // On a primary: publish a catalog zone of every primary zone.
    bool publish = false;
    std::string zoneName;                  // empty: "catalog." + the server's domain
    std::vector<std::string> secondaries;  // addresses ("192.0.2.7" or "192.0.2.7 port 5301")
                                           // allowed to transfer and sent NOTIFY

    // On a secondary: follow the catalog zone of a primary.
    bool follow = false;
    std::string primaryAddress;            // "192.0.2.1" or "192.0.2.1 port 5300"
    std::string followZoneName;            // the primary's catalog zone's name
};

}  // namespace vardolin
