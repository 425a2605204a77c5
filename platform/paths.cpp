/*
 * Turns path texts into host paths in two stages. resolve() works on the text and the drive table
 * alone; locate(), locateForWrite() and the existence checks pass its result to the disk, trying
 * the exact path first and going through folders name by name only when that fails. That walk
 * rests on findInFolder(), which asks for the exact entry and then consults a listing cached per
 * thread, so the cache needs no lock.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"

namespace vardolin::platform {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits the part of a path after its root into components; "." is dropped,
// ".." pops, empty components (doubled separators) are ignored.
std::vector<std::string> components(std::string_view rest, bool backslashSeparates) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // A ".." with nothing left to pop is ignored: "a\..\..\b" gives just b, so the list
            // never climbs above the folder it is appended to.
            if (!out.empty()) out.pop_back();
        } else {
            out.push_back(cur);
        }
        cur.clear();
    };
    for (char c : rest) {
        if (c == '/' || (backslashSeparates && c == '\\')) flush();
        else cur += c;
    }
    // The last component has no separator after it, so it is still in cur here.
    flush();
    return out;
}

// Maps each lower-cased name to its spelling on disk, and counts as current only while the
// folder's inode and modification time match.
struct Listing {
    struct timespec mtime {};
    ino_t inode = 0;
    std::unordered_map<std::string, std::string> byLower;
};

thread_local std::unordered_map<std::string, Listing> listingCache;

// The pointer leads into this thread's cache. Adding other folders leaves it valid, since
// unordered_map does not move its elements, but a refresh of the same folder rewrites what it
// points to.
const Listing* listingOf(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto& entry = listingCache[dir.string()];
    // An empty map counts as stale, which covers an entry just created by the lookup above; an
    // empty folder is therefore read again on each call.
    if (entry.inode == st.st_ino && entry.mtime.tv_sec == st.st_mtim.tv_sec &&
        entry.mtime.tv_nsec == st.st_mtim.tv_nsec && !entry.byLower.empty())
        return &entry;
    entry.byLower.clear();
    entry.inode = st.st_ino;
    entry.mtime = st.st_mtim;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty listing instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        entry.byLower.emplace(toLowerAscii(name), name);  // first one found wins
    }
    return &entry;
}

}  // namespace

std::optional<std::string> DriveTable::folder(char letter) const {
    auto it = table_.find(upperAscii(letter));
    if (it == table_.end()) return std::nullopt;
    return it->second;
}

void DriveTable::set(char letter, std::string hostFolder) { table_[upperAscii(letter)] = std::move(hostFolder); }

void DriveTable::remove(char letter) { table_.erase(upperAscii(letter)); }

std::string DriveTable::toPathText(const fs::path& host) const {
    fs::path norm = host.lexically_normal();
    std::string hs = norm.string();
    // Letters are tried in ascending order and the first match wins: with C on /home/u and D on
    // /home/u/d, /home/u/d/x becomes C:\d\x.
    for (const auto& [letter, folder] : table_) {
        fs::path base = fs::path(folder).lexically_normal();
        std::string bs = base.string();
        while (bs.size() > 1 && bs.back() == '/') bs.pop_back();
        // The character after the prefix must be a separator, or /home/u/cd would pass as lying
        // under /home/u/c.
        if (hs == bs ||
            (hs.size() > bs.size() && hs.compare(0, bs.size(), bs) == 0 && (hs[bs.size()] == '/' || bs == "/"))) {
            std::string rest = hs.substr(bs == "/" ? 1 : bs.size());
            std::string out;
            out += letter;
            out += ":";
            // Needed when the host path is the drive folder itself (rest is empty, giving "C:\")
            // or the drive folder is "/" (rest of /etc/x is "etc/x").
            if (rest.empty() || rest[0] != '/') out += '\\';
            for (char c : rest) out += (c == '/') ? '\\' : c;
            while (out.size() > 3 && out.back() == '\\') out.pop_back();
            return out;
        }
    }
    return hs;
}

bool isHostPath(std::string_view text) { return !text.empty() && text[0] == '/'; }

bool isDrivePath(std::string_view text) { return text.size() >= 2 && isLetter(text[0]) && text[1] == ':'; }

std::string directoryPart(std::string_view text) {
    size_t pos = text.find_last_of("\\/");
    if (pos == std::string_view::npos) return {};
    return std::string(text.substr(0, pos + 1));
}

std::string joinPath(std::string_view dirText, std::string_view name) {
    std::string out(dirText);
    if (out.empty()) return std::string(name);
    char last = out.back();
    if (last != '\\' && last != '/') out += isHostPath(dirText) ? '/' : '\\';
    out += name;
    return out;
}

std::optional<fs::path> resolve(const DriveTable& drives, std::string_view cwd, std::string_view text) {
    if (isHostPath(text)) {
        fs::path p("/");
        // Only "/" separates here, so a backslash in a host path stays part of the name.
        for (auto& c : components(text, false)) p /= c;
        return p;
    }
    if (isDrivePath(text)) {
        auto base = drives.folder(text[0]);
        if (!base) return std::nullopt;
        fs::path p(*base);
        // Leading separators vanish as empty components, so "C:x" and "C:\x" resolve alike.
        for (auto& c : components(text.substr(2), true)) p /= c;
        return p;
    }
    if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/')) return std::nullopt;  // UNC or rooted
    if (cwd.empty()) return std::nullopt;
    // Resolved with no cwd of its own, so a relative cwd gives nullopt and the recursion ends
    // after one level.
    auto base = resolve(drives, {}, cwd);
    if (!base) return std::nullopt;
    fs::path p = *base;
    for (auto& c : components(text, true)) p /= c;
    return p;
}

std::optional<fs::path> findInFolder(const fs::path& dir, std::string_view name) {
    fs::path exact = dir / std::string(name);
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as the
    // exact entry.
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    const Listing* l = listingOf(dir);
    if (!l) return std::nullopt;
    auto it = l->byLower.find(toLowerAscii(name));
    if (it == l->byLower.end()) return std::nullopt;
    return dir / it->second;
}

std::optional<fs::path> locate(const DriveTable& drives, std::string_view cwd, std::string_view text) {
    auto p = resolve(drives, cwd, text);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (fs::exists(*p, ec)) return p;
    fs::path cur = p->root_path();
    for (const auto& part : p->relative_path()) {
        auto found = findInFolder(cur, part.string());
        if (!found) return std::nullopt;
        // The spelling found on disk becomes the folder for the next search, so several components
        // may differ in case.
        cur = *found;
    }
    return cur;
}

std::optional<fs::path> locateForWrite(const DriveTable& drives, std::string_view cwd, std::string_view text) {
    auto p = resolve(drives, cwd, text);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (fs::exists(*p, ec)) return p;
    auto dir = locate(drives, {}, p->parent_path().string());
    if (!dir) return p;  // folder missing: the write reports it
    auto found = findInFolder(*dir, p->filename().string());
    return found ? *found : *dir / p->filename();
}

namespace {

// One stat for the common case (the exact name exists); the case-insensitive
// search only when it does not.
bool existsAs(const DriveTable& drives, std::string_view cwd, std::string_view text, mode_t kind) {
    auto p = resolve(drives, cwd, text);
    if (!p) return false;
    struct stat st {};
    // An exact entry of the wrong kind settles the answer as false; a variant in another case is
    // not looked for.
    if (::stat(p->c_str(), &st) == 0) return (st.st_mode & S_IFMT) == kind;
    auto found = locate(drives, cwd, text);
    return found && ::stat(found->c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

bool fileExists(const DriveTable& drives, std::string_view cwd, std::string_view text) {
    return existsAs(drives, cwd, text, S_IFREG);
}

bool directoryExists(const DriveTable& drives, std::string_view cwd, std::string_view text) {
    return existsAs(drives, cwd, text, S_IFDIR);
}

}  // namespace vardolin::platform
