// Replication at a glance: which serial of each primary zone the primary and
// each of its secondaries serve, asked by SOA query.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/catalog.h"

namespace vardolin {

struct Workspace;

// One server's answer for one zone.
struct SoaAnswer {
    enum class Kind {
        Serial,     // an authoritative SOA answer
        NotServed,  // an answer without the zone's SOA (refused, not authoritative, ...)
        NoAnswer,   // nothing came back in time
    };
    Kind kind = Kind::NoAnswer;
    std::uint32_t serial = 0;
    std::string detail;  // NotServed: why ("REFUSED", "not authoritative", ...)
};

// Asks every server in `servers` for the SOA of every zone in `zones`, all at
// once over UDP, resending what is still unanswered, for at most `timeout`.
// The result holds one row per server, one answer per zone. `pump` (when
// given) is called every few milliseconds meanwhile.
std::vector<std::vector<SoaAnswer>> QuerySoaSerials(const std::vector<CatalogPeer>& servers,
                                                    const std::vector<std::string>& zones,
                                                    std::chrono::milliseconds timeout,
                                                    const std::function<void()>& pump = {});

// The serial of the SOA record in a zone file's text; nullopt when it has none.
std::optional<std::uint32_t> ZoneFileSerial(std::string_view text);

// The state of one zone.
struct ReplicationRow {
    std::string zone;
    std::optional<std::uint32_t> fileSerial;  // the zone file's serial, the current one
    std::vector<SoaAnswer> served;            // per server, in the order of `servers`
};

struct ReplicationReport {
    std::vector<std::string> servers;  // "primary 127.0.0.1 port 5300", then each secondary's address
    std::vector<CatalogPeer> peers;    // the same, as asked
    std::vector<ReplicationRow> rows;  // every primary zone of the catalogue, in its order
};

// Whether `answer` serves the zone file's serial.
bool ServesCurrentSerial(const ReplicationRow& row, const SoaAnswer& answer);

// The active server's primary zones as their files say and as the server
// itself (its listen address, 127.0.0.1 when it listens everywhere) and each
// secondary of its catalog settings serve them.
ReplicationReport CheckReplication(const Workspace& ws, std::chrono::milliseconds timeout,
                                   const std::function<void()>& pump = {});

// A cell's text: "2026122001", "2026122001 (behind)" (or "(differs)" when it
// is ahead of the file), "not served (REFUSED)",
// "no answer".
std::string ReplicationCellText(const ReplicationRow& row, const SoaAnswer& answer);

// One line on the whole report: how many zones every secondary serves at the
// file's serial, or that no secondary is listed.
std::string ReplicationSummary(const ReplicationReport& report);

}  // namespace vardolin
