// The first stage of a reverse mapping run: the host-address records of the
// primary zones, each zone read through the zone reader, with the networks
// they fall in and the name servers the zones name; then the records of the
// names the user excluded are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tld.h"
#include "core/workspace.h"
#include "platform/ascii.h"
#include "platform/containers.h"
#include "reverse/mapprocess.h"
#include "zones/zonefile.h"

namespace vardolin::revmap {

// One gathered host-address record (realhostip / realhostaddr); its texts
// live in the arena of the Gathered that holds it: the address, then at once
// the host name.
struct Record {
    uint32_t ipOff, ipLen;  // the address, trimmed
    uint32_t hostLen;       // the qualified host name after it, ending in "."
    uint32_t octetAt;       // where in the address the text after its last dot begins, trimmed;
                            // it runs to the address's end (which is trimmed already)
    uint32_t rawPrefix;     // id of the address's text up to and including its third dot
    uint32_t ipHash, hostHash;  // hash32 of the address and of the host name
    uint32_t hostBits;          // charBits of the host name
};

// Bits of the (lower-cased) characters a text holds, folded into 32: a text
// can hold another only when it has all of the other's bits. Each letter has
// a bit of its own, the digits share four, "." one, and every other
// character the last.
struct CharBitTable {
    uint32_t bit[256] = {};
    constexpr CharBitTable() {
        for (unsigned c = 0; c < 256; ++c) {
            const char l = platform::lowerAscii(char(c));
            unsigned b = 31;
            if (l >= 'a' && l <= 'z') b = unsigned(l - 'a');
            else if (l >= '0' && l <= '9') b = 26 + unsigned(l - '0') % 4;
            else if (l == '.') b = 30;
            bit[c] = uint32_t(1) << b;
        }
    }
};
inline constexpr CharBitTable kCharBits;
inline uint32_t charBits(std::string_view s) {
    uint32_t m = 0;
    for (char c : s) m |= kCharBits.bit[static_cast<unsigned char>(c)];
    return m;
}

// What the gathering found, in discovery order.
struct Gathered {
    std::vector<std::string> reversehost;      // reverse zone names
    std::vector<std::string> ipforcomparebox;  // their network prefixes ("o1.o2.o3.")
    std::vector<std::string> rawPrefixes;      // address texts up to the third dot, as found
    std::vector<std::string> reversename;      // name-server names, each ending in "."
    platform::TextArena arena;
    platform::PodVector<Record> records;

    std::string_view at(uint32_t off, uint32_t len) const { return arena.view(off, len); }
    std::string_view ip(size_t i) const { return at(records[i].ipOff, records[i].ipLen); }
    std::string_view host(size_t i) const { return at(records[i].ipOff + records[i].ipLen, records[i].hostLen); }
    std::string_view octet(size_t i) const {
        return at(records[i].ipOff + records[i].octetAt, records[i].ipLen - records[i].octetAt);
    }
};

// One zone's share of the gathering, made from its file alone, on any
// thread: its records with their texts, the networks they fall in (in the
// order its records first name them), the name servers it names, and what
// reading it would have told the user.
struct ZoneShare {
    struct Network {
        std::string raw;          // the address text up to and including its third dot
        std::string reverseZone;  // o3.o2.o1.IN-ADDR.ARPA
        std::string prefix;       // o1.o2.o3.
    };
    ZoneNotes notes;
    std::vector<std::string> nameservers;  // each ending in "."
    platform::TextArena text;              // the records' texts
    std::vector<Record> records;           // offsets into `text`; rawPrefix indexes `networks`
    std::vector<Network> networks;
};

class Gatherer {
public:
    Gatherer(Workspace& ws, MapProcess& progress);

    // Reads every primary zone of the catalogue and adds its records, zone
    // by zone in catalogue order; each zone is a point where the work may
    // stop (WorkStep), and false says it stopped there. Zones are read and
    // parsed several at once where the computer has processors for it; what
    // each read tells the user is shown in catalogue order all the same.
    bool gatherZones();

    // Drops the records of the names in ws.maindata.reverseignore.
    void applyExclusions();

    const Gathered& gathered() const { return g_; }

private:
    // Zone `i`'s share, from its file; touches nothing but `scratch`.
    ZoneShare readShare(size_t i, ZoneAddresses& scratch) const;
    // Takes a share in: its messages, its name servers and networks, its
    // texts and records.
    void take(size_t i, ZoneShare& share);

    Workspace& ws_;
    MapProcess& progress_;
    TldSet tlds_;
    Gathered g_;
    platform::FlatIndex networkIndex_, rawPrefixIndex_, nameIndex_;
    std::vector<uint32_t> ids_;  // the networks of the share being taken, as rawPrefixes ids
};

}  // namespace vardolin::revmap
