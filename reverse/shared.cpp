#include "reverse/shared.h"

#include <algorithm>
#include <optional>
#include <string>

#include "reverse/revtexts.h"

namespace vardolin::revmap {

using platform::FlatIndex;

// Only an address that records of two host names share can bring up
// Treversequest. Records with the same address have the same text up to the
// third dot, so addresses are grouped within each such prefix, where the
// tables stay small. Host names are told apart only inside the shared groups;
// a name excluded there is then taken out of every record.
std::vector<char> ResolveSharedAddresses(Workspace& ws, MapProcess& progress, const Gathered& gathered) {
    const auto& records = gathered.records;
    const size_t n = records.size();
    std::vector<char> keep(n, 1);
    if (n == 0) return keep;
    const auto ip = [&](size_t i) { return gathered.ip(i); };
    const auto host = [&](size_t i) { return gathered.host(i); };
    progress.noteProcessing(ip(n - 1));

    // Records ordered by prefix, in record order within each prefix, with
    // their address hashes beside them.
    const size_t prefixes = gathered.rawPrefixes.size();
    std::vector<uint32_t> start(prefixes + 1, 0);
    for (size_t i = 0; i < n; ++i) ++start[records[i].rawPrefix + 1];
    for (size_t r = 0; r < prefixes; ++r) start[r + 1] += start[r];
    struct Placed {
        uint32_t record, ipHash;
    };
    std::vector<Placed> order(n);
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) order[fill[records[i].rawPrefix]++] = {uint32_t(i), records[i].ipHash};
    }

    // Address groups: recGroup per record; a group is shared when a later
    // record of it names another host than its first record.
    std::vector<uint32_t> recGroup(n);
    std::vector<uint32_t> groupFirst;
    groupFirst.reserve(n);
    std::vector<uint32_t> sharedGroups;
    FlatIndex local;
    for (size_t r = 0; r < prefixes; ++r) {
        const uint32_t base = static_cast<uint32_t>(groupFirst.size());
        local.clear(start[r + 1] - start[r]);
        const auto ipOf = [&](uint32_t g) { return ip(groupFirst[base + g]); };
        for (uint32_t k = start[r]; k < start[r + 1]; ++k) {
            const uint32_t i = order[k].record;
            bool fresh = false;
            const uint32_t next = static_cast<uint32_t>(groupFirst.size()) - base;
            // The key text is read only when another address has the same hash.
            const uint32_t g =
                base + local.insertHashed(
                           order[k].ipHash, next, [&](uint32_t other) { return ipOf(other) == ip(i); }, fresh);
            if (fresh) groupFirst.push_back(i);
            recGroup[i] = g;
        }
    }
    std::vector<char> shared(groupFirst.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t g = recGroup[i];
        const uint32_t f = groupFirst[g];
        if (shared[g] || f == i) continue;
        if (records[f].hostHash != records[i].hostHash || host(f) != host(i)) {
            shared[g] = 1;
            sharedGroups.push_back(g);
        }
    }
    if (sharedGroups.empty()) return keep;  // no address carries two names

    // The shared groups by their place in sharedGroups: the tables below are
    // as long as the shared groups, not as all groups.
    std::vector<uint32_t> slotOf(groupFirst.size(), FlatIndex::kNone);
    for (size_t k = 0; k < sharedGroups.size(); ++k) slotOf[sharedGroups[k]] = static_cast<uint32_t>(k);

    // The host names of the shared groups: ids, and per group its distinct
    // names in first-occurrence order.
    std::vector<uint32_t> nameFirst;  // per name id: a record holding it
    FlatIndex names;
    names.clear(64);
    const auto nameOf = [&](uint32_t h) { return host(nameFirst[h]); };
    std::vector<std::vector<uint32_t>> members(sharedGroups.size());
    // The records of the shared groups, in record order, with their name ids.
    struct SharedRecord {
        uint32_t record, name;
    };
    std::vector<SharedRecord> sharedRecords;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t g = recGroup[i];
        if (!shared[g]) continue;
        bool fresh = false;
        const uint32_t h =
            names.insert(host(i), records[i].hostHash, static_cast<uint32_t>(nameFirst.size()), nameOf, fresh);
        if (fresh) nameFirst.push_back(static_cast<uint32_t>(i));
        sharedRecords.push_back({uint32_t(i), h});
        auto& m = members[slotOf[g]];
        if (std::find(m.begin(), m.end(), h) == m.end()) m.push_back(h);
    }
    // live[slot]: names of the group still kept; groupsOf: the slots of the
    // shared groups of each name.
    std::vector<int> live(sharedGroups.size(), 1);
    std::vector<std::vector<uint32_t>> groupsOf(nameFirst.size());
    for (uint32_t k = 0; k < sharedGroups.size(); ++k) {
        live[k] = static_cast<int>(members[k].size());
        for (uint32_t h : members[k]) groupsOf[h].push_back(k);
    }
    std::vector<char> excluded(nameFirst.size(), 0);
    std::vector<uint32_t> excludedNames;
    auto exclude = [&](uint32_t h) {
        if (excluded[h]) return;
        excluded[h] = 1;
        excludedNames.push_back(h);
        for (uint32_t slot : groupsOf[h]) --live[slot];
    };

    auto& ignore = ws.maindata.reverseignore;
    std::vector<std::string> revcheck;
    std::vector<uint32_t> revcheckIds;
    for (const auto& [i, h] : sharedRecords) {
        const uint32_t slot = slotOf[recGroup[i]];
        if (excluded[h] || live[slot] <= 1) continue;

        revcheck.clear();
        revcheckIds.clear();
        for (uint32_t other : members[slot]) {
            if (other == h || excluded[other]) continue;
            revcheck.emplace_back(nameOf(other));
            revcheckIds.push_back(other);
        }
        revcheck.emplace_back(host(i));
        revcheckIds.push_back(h);

        const std::string address(ip(i));
        progress.processing(address);
        ws.prompter.setBusy(false);
        const std::optional<int> chosen = ws.prompter.askReverseHostname(address, revcheck);
        ws.prompter.setBusy(true);
        if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(revcheck.size())) {
            ws.prompter.message(kSelectOneText, kSelectOneTitle);
            continue;
        }
        for (size_t k = 0; k < revcheck.size(); ++k) {
            if (static_cast<int>(k) == *chosen) continue;
            ignore.push_back(revcheck[k]);
            exclude(revcheckIds[k]);
        }
    }
    progress.noteProcessing(ip(n - 1));
    if (excludedNames.empty()) return keep;

    // Remove the excluded names from the working copies, everywhere.
    FlatIndex gone;
    gone.clear(excludedNames.size());
    const auto goneOf = [&](uint32_t k) { return nameOf(excludedNames[k]); };
    bool fresh = false;
    for (size_t k = 0; k < excludedNames.size(); ++k)
        gone.insert(goneOf(static_cast<uint32_t>(k)), static_cast<uint32_t>(k), goneOf, fresh);
    for (size_t i = 0; i < n; ++i)
        if (gone.find(host(i), records[i].hostHash, goneOf) != FlatIndex::kNone) keep[i] = 0;
    return keep;
}

}  // namespace vardolin::revmap
