#include "reverse/writer.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/folderindex.h"
#include "platform/paths.h"
#include "reverse/revtexts.h"

namespace vardolin::revmap {

namespace {

namespace fs = std::filesystem;
using platform::FlatIndex;
using platform::hash32;

constexpr std::string_view kNsPrefix = "@     IN     NS     ";
constexpr std::string_view kPtrInfix = "     IN     PTR     ";
constexpr std::string_view kCrLf = "\r\n";

void appendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append(kCrLf);
}

std::vector<std::string> splitBlock(std::string_view block) {
    std::vector<std::string> lines;
    for (size_t b = 0; b < block.size();) {
        const size_t e = block.find(kCrLf, b);
        lines.emplace_back(block.substr(b, e - b));
        b = e + kCrLf.size();
    }
    return lines;
}

// The data directory, listed once per run, so that each file written finds an
// existing entry of its name without regard to case exactly as
// platform::locateForWrite does, without a lookup on disk per file.
class DataFolder {
public:
    explicit DataFolder(Workspace& ws) : ws_(ws) {
        ws.cwd = ws.maindata.datapath;
        auto dir = ws.locate(ws.maindata.datapath);
        std::error_code ec;
        if (!dir || !fs::is_directory(*dir, ec)) return;
        // The leftovers of killed saves are swept once for the whole run.
        (void)platform::removeStaleTemporaryFiles(*dir);
        index_.open(*dir);
    }

    // Whether `file` lies in the folder swept at the start of the run.
    bool swept(const fs::path& file) const { return index_.listed() && file.parent_path() == index_.dir(); }

    std::optional<fs::path> target(const std::string& name) {
        if (!index_.listed() || name.find_first_of("/\\") != std::string::npos || name.empty() || name == "." ||
            name == "..") {
            ws_.cwd = ws_.maindata.datapath;
            return ws_.locateForWrite(name);
        }
        return index_.target(name);
    }

private:
    Workspace& ws_;
    platform::FolderIndex index_;
};

// One run's writing: the blocks every file shares, built once, and each
// network's records in a bucket of its own.
class Writer {
public:
    Writer(Workspace& ws, MapProcess& progress, const Gathered& g, const std::vector<char>& keep)
        : ws(ws), progress(progress), g(g), keep(keep) {}

    bool run(WriteCounts& counts);

private:
    bool kept(size_t i) const { return keep[i] != 0; }

    // Lines 1-10 of a file; the rest follows the name-server heading.
    void appendHead(std::string& out, std::string_view handled, std::string_view soaBlock) const {
        appendLine(out, ";[*-Vardolin-*]");
        appendLine(out, ";VARDOLIN REVERSE MAPPING FILE");
        out.append(";Reverse Mapping for :").append(ws.main.servername).append(kCrLf);
        out.append(";Handles: ").append(handled).append(kCrLf);
        appendLine(out, kReverseFileComment);
        appendLine(out, ";");
        appendLine(out, ";[SOA]");
        out.append(soaBlock);
        appendLine(out, ";");
        appendLine(out, ";[Name Servers]");
    }

    bool writeFile(const std::string& fileName, std::string_view bytes) {
        if (!folder) folder.emplace(ws);
        platform::WriteResult r;
        auto target = folder->target(fileName);
        if (!target) r.error = "the data directory cannot be reached";
        else
            r = platform::writeFileAtomic(*target, bytes,
                                          folder->swept(*target) ? platform::Sweep::No : platform::Sweep::Yes);
        if (r) return true;
        progress.flush();
        ws.prompter.message("The reverse mapping file " + platform::joinPath(ws.maindata.datapath, fileName) +
                                " could not be written: " + r.error +
                                ". Reverse mapping has stopped; the files written before it are complete and "
                                "named.boot was not changed.",
                            kWriteErrorTitle);
        return false;
    }

    Workspace& ws;
    MapProcess& progress;
    const Gathered& g;
    const std::vector<char>& keep;
    std::optional<DataFolder> folder;
    std::string scratch;
};

bool Writer::run(WriteCounts& counts) {
    const auto& records = g.records;
    const auto& reversehost = g.reversehost;
    const auto& reversename = g.reversename;
    const auto& ipforcomparebox = g.ipforcomparebox;
    const auto& rawPrefixes = g.rawPrefixes;
    const auto host = [this](size_t i) { return g.host(i); };
    const auto octet = [this](size_t i) { return g.octet(i); };
    auto& cp = ws.createprimary;
    auto& revprim = ws.main.revprimlines;
    const std::string& server = ws.main.servername;
    FlatIndex bootIndex;
    bootIndex.clear(reversehost.size() + 1);
    const auto bootOf = [&](uint32_t k) -> std::string_view { return revprim[k]; };
    auto addBoot = [&](std::string line) {
        bool fresh = false;
        bootIndex.insert(line, static_cast<uint32_t>(revprim.size()), bootOf, fresh);
        if (fresh) revprim.push_back(std::move(line));
    };

    std::string soaBlock;
    for (const auto& l : cp.reversesoa) appendLine(soaBlock, l);

    // Name-server lines: every kept record whose host name holds a
    // name-server name, once per such name; the same for every file.
    std::vector<std::string> nsLower;
    nsLower.reserve(reversename.size());
    for (const auto& nm : reversename) {
        platform::toLowerAsciiInto(trimCtl(nm), scratch);
        nsLower.push_back(scratch);
    }
    std::vector<uint32_t> nsBits;
    nsBits.reserve(nsLower.size());
    for (const auto& nm : nsLower) nsBits.push_back(charBits(nm));
    std::string nsBlock;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!kept(i)) continue;
        const std::string_view h = trimCtl(host(i));
        const uint32_t bits = records[i].hostBits;
        bool lowered = false;
        for (size_t n = 0; n < nsLower.size(); ++n) {
            if (nsBits[n] & ~bits) continue;  // a character of the name is missing
            if (!lowered) {
                platform::toLowerAsciiInto(h, scratch);
                lowered = true;
            }
            if (scratch.find(nsLower[n]) == std::string::npos) continue;
            nsBlock.append(kNsPrefix).append(scratch).append(kCrLf);
        }
    }
    // Lines the local zone file adds: every name-server name, case kept.
    std::string localNsBlock;
    for (const auto& nm : reversename) localNsBlock.append(kNsPrefix).append(trimCtl(nm)).append(kCrLf);

    // Each network's records: those whose address, lower-cased, begins
    // with the network prefix, lower-cased. Networks whose prefixes differ
    // only in case share their records (chained through sameLower).
    const size_t nets = reversehost.size();
    std::vector<std::string> lowerPrefix(nets);
    std::vector<uint32_t> sameLower(nets, FlatIndex::kNone);
    FlatIndex prefixIndex;
    prefixIndex.clear(nets);
    const auto prefixOf = [&](uint32_t k) -> std::string_view { return lowerPrefix[k]; };
    for (size_t k = 0; k < nets; ++k) {
        platform::toLowerAsciiInto(ipforcomparebox[k], lowerPrefix[k]);
        bool fresh = false;
        const uint32_t first = prefixIndex.insert(lowerPrefix[k], static_cast<uint32_t>(k), prefixOf, fresh);
        if (!fresh) {  // append k to the chain that starts at `first`
            uint32_t last = first;
            while (sameLower[last] != FlatIndex::kNone) last = sameLower[last];
            sameLower[last] = static_cast<uint32_t>(k);
        }
    }
    // The first network of each distinct address text before the third dot.
    std::vector<uint32_t> rawNet(rawPrefixes.size());
    for (size_t r = 0; r < rawPrefixes.size(); ++r) {
        platform::toLowerAsciiInto(rawPrefixes[r], scratch);
        rawNet[r] = prefixIndex.find(scratch, prefixOf);
    }
    std::vector<uint32_t> recNet(records.size(), FlatIndex::kNone);
    std::vector<uint32_t> bucketStart(nets + 1, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!kept(i)) continue;
        const uint32_t k = rawNet[records[i].rawPrefix];
        recNet[i] = k;
        for (uint32_t m = k; m != FlatIndex::kNone; m = sameLower[m]) ++bucketStart[m + 1];
    }
    for (size_t k = 0; k < nets; ++k) bucketStart[k + 1] += bucketStart[k];
    std::vector<uint32_t> bucket(bucketStart.back());
    {
        std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t i = 0; i < records.size(); ++i)
            for (uint32_t m = recNet[i]; m != FlatIndex::kNone; m = sameLower[m])
                bucket[fill[m]++] = static_cast<uint32_t>(i);
    }

    std::string file;
    std::vector<std::pair<size_t, size_t>> ptrSpan;  // the PTR lines of `file`
    FlatIndex ptrIndex;
    const auto ptrOf = [&](uint32_t j) { return std::string_view(file).substr(ptrSpan[j].first, ptrSpan[j].second); };
    auto keepLastFile = [&](std::string_view nsLines) {
        cp.reversens = splitBlock(nsLines);
        cp.reverseaddr.clear();
        for (size_t j = 0; j < ptrSpan.size(); ++j) cp.reverseaddr.emplace_back(ptrOf(static_cast<uint32_t>(j)));
    };

    bool localWritten = false;
    for (size_t k = 0; k < nets; ++k) {
        const std::string& z = reversehost[k];
        const bool local = (z == kLocalReverseZone);
        const std::string_view handled = local ? std::string_view("Local") : std::string_view(z);

        // The file is built in place; the room its PTR lines can take is
        // made first, so that the lines the duplicate test looks at never
        // move, and each line is copied straight into it.
        size_t ptrRoom = 0;
        for (uint32_t b = bucketStart[k]; b < bucketStart[k + 1]; ++b)
            ptrRoom += records[bucket[b]].ipLen + kPtrInfix.size() + records[bucket[b]].hostLen + kCrLf.size();
        file.clear();
        file.reserve(300 + server.size() + z.size() + soaBlock.size() + nsBlock.size() +
                     (local ? localNsBlock.size() : 0) + ptrRoom);
        appendHead(file, handled, soaBlock);
        file.append(nsBlock);
        if (local) file.append(localNsBlock);
        appendLine(file, ";");
        appendLine(file, ";[Addresses to Names]");
        ptrSpan.clear();
        ptrIndex.clear(bucketStart[k + 1] - bucketStart[k]);
        size_t at = file.size();
        file.resize(at + ptrRoom);
        char* const out = file.data();
        const auto put = [&](size_t& to, std::string_view t) {
            std::memcpy(out + to, t.data(), t.size());
            to += t.size();
        };
        for (uint32_t b = bucketStart[k]; b < bucketStart[k + 1]; ++b) {
            const uint32_t i = bucket[b];
            const std::string_view o = octet(i);
            size_t end = at;
            put(end, o);
            put(end, kPtrInfix);
            put(end, host(i));
            const std::string_view line(out + at, end - at);
            // Lines whose octet holds no blank are equal exactly when octet
            // and host name are: their hash comes from the two parts.
            const uint32_t h =
                std::memchr(o.data(), ' ', o.size()) == nullptr
                    ? static_cast<uint32_t>(platform::hashMix(records[i].hostHash ^ (uint64_t(hash32(o)) << 32)))
                    : hash32(line);
            bool fresh = false;
            ptrIndex.insert(line, h, static_cast<uint32_t>(ptrSpan.size()), ptrOf, fresh);
            if (!fresh) continue;  // the next line goes where this one was
            ptrSpan.emplace_back(at, line.size());
            put(end, kCrLf);
            at = end;
        }
        file.resize(at);
        appendLine(file, ";");

        const std::string fileName = local ? server + ".local.DNS" : z + ".reverse.DNS";
        const bool ok = writeFile(fileName, file);
        if (!ok || k + 1 == nets) keepLastFile(local ? nsBlock + localNsBlock : nsBlock);
        if (!ok) return false;
        ++counts.files;
        counts.ptrs += ptrSpan.size();
        if (local) localWritten = true;
        progress.noteProcessing(z);
        addBoot("primary     " + z + "     " + fileName);
    }

    if (!localWritten) {
        const std::string fileName = server + ".local.DNS";
        file.clear();
        appendHead(file, "Local", soaBlock);
        file.append(localNsBlock);
        appendLine(file, ";");
        appendLine(file, ";[Addresses to Names]");
        appendLine(file, ";");
        ptrSpan.clear();
        keepLastFile(localNsBlock);
        if (!writeFile(fileName, file)) return false;
        ++counts.files;
        addBoot("primary     " + std::string(kLocalReverseZone) + "     " + fileName);
    }
    return true;
}

}  // namespace

bool WriteReverseFiles(Workspace& ws, MapProcess& progress, const Gathered& g, const std::vector<char>& keep,
                       WriteCounts& counts) {
    return Writer(ws, progress, g, keep).run(counts);
}

}  // namespace vardolin::revmap
