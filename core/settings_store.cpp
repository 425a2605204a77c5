#include "core/settings_store.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/sysinfo.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

bool sameName(std::string_view a, std::string_view b) { return platform::equalsIgnoreCase(a, b); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A name as it can be stored: one line, without surrounding blanks (which
// reading does not keep).
std::string cleanName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '\r' && c != '\n') out += c;
    return std::string(trimmed(out));
}

// A value line normally holds the name as it is. A name that holds "=" (the
// first "=" ends a plain name) or begins with "[" (the line could read as a
// section heading) is written in the escaped form instead: the line begins
// with "=", and the name follows with "\" before each "\" and "=" in it, up to
// the first "=" without one. No plain line begins with "=", so lines written
// before the escaped form existed read as they always did.
bool needsEscapedForm(std::string_view name) { return name.front() == '[' || name.find('=') != std::string_view::npos; }

void appendEscapedName(std::string& out, std::string_view name) {
    out += '=';
    for (char c : name) {
        if (c == '\\' || c == '=') out += '\\';
        out += c;
    }
}

// Reads an escaped-form line (after its leading "="): the name and where the
// value starts. nullopt when the name has no closing "=".
std::optional<std::pair<std::string, size_t>> readEscapedName(std::string_view line, size_t from) {
    std::string name;
    for (size_t i = from; i < line.size(); ++i) {
        char c = line[i];
        if (c == '=') return std::make_pair(std::move(name), i + 1);
        if (c == '\\') {
            if (++i == line.size()) break;
            c = line[i];
        }
        name += c;
    }
    return std::nullopt;
}

// A value is stored on one line after the "=", so it cannot hold a line break:
// CR and LF are dropped from it. Every other byte, blanks at either end
// included, is written and read back unchanged.
std::string cleanValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

bool looksLikeHeading(std::string_view line, std::string_view& inner) {
    std::string_view t = line;
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    inner = trimmed(t.substr(1, t.size() - 2));
    return true;
}

}  // namespace

SettingsStore SettingsStore::parse(std::string_view bytes) {
    SettingsStore store;
    std::string current;  // the preamble section has no name
    for (const std::string& line : platform::splitLines(bytes)) {
        std::string_view inner;
        if (looksLikeHeading(line, inner)) {
            current = std::string(inner);
            store.sectionFor(current);  // an empty section is kept too
            continue;
        }
        std::string_view rest = line;
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '=') {
            if (auto escaped = readEscapedName(rest, 1))
                store.set(current, escaped->first, rest.substr(escaped->second));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;  // garbage, comments, blank lines
        std::string name(trimmed(std::string_view(line).substr(0, eq)));
        store.set(current, name, std::string_view(line).substr(eq + 1));
    }
    return store;
}

std::string SettingsStore::serialize() const {
    std::string out;
    auto writeValues = [&out](const Section& s) {
        for (const Value& v : s.values) {
            if (needsEscapedForm(v.name)) appendEscapedName(out, v.name);
            else out += v.name;
            out += '=';
            out += v.text;
            out += "\r\n";
        }
    };
    for (const Section& s : sections_)
        if (s.name.empty()) writeValues(s);
    bool first = out.empty();
    for (const Section& s : sections_) {
        if (s.name.empty()) continue;
        if (!first) out += "\r\n";
        first = false;
        out += '[';
        out += s.name;
        out += "]\r\n";
        writeValues(s);
    }
    return out;
}

SettingsStore::Section* SettingsStore::findSection(std::string_view name) {
    std::string n = cleanName(name);
    for (Section& s : sections_)
        if (sameName(s.name, n)) return &s;
    return nullptr;
}

const SettingsStore::Section* SettingsStore::section(std::string_view name) const {
    return const_cast<SettingsStore*>(this)->findSection(name);
}

SettingsStore::Section& SettingsStore::sectionFor(std::string_view name) {
    if (Section* s = findSection(name)) return *s;
    sections_.push_back(Section{cleanName(name), {}});
    return sections_.back();
}

std::optional<std::string> SettingsStore::value(std::string_view sectionName, std::string_view name) const {
    const Section* s = section(sectionName);
    if (!s) return std::nullopt;
    std::string n = cleanName(name);
    for (const Value& v : s->values)
        if (sameName(v.name, n)) return v.text;
    return std::nullopt;
}

std::string SettingsStore::text(std::string_view sectionName, std::string_view name, std::string_view fallback) const {
    auto v = value(sectionName, name);
    return v ? *v : std::string(fallback);
}

int SettingsStore::number(std::string_view sectionName, std::string_view name) const {
    auto v = value(sectionName, name);
    if (!v || v->empty()) return 0;
    std::string_view t = *v;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return 0;
    long long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > (long long)INT_MAX + 1) return 0;
    }
    if (negative) n = -n;
    if (n < INT_MIN || n > INT_MAX) return 0;
    return int(n);
}

void SettingsStore::set(std::string_view sectionName, std::string_view name, std::string_view text) {
    std::string n = cleanName(name);
    if (n.empty()) return;
    Section& s = sectionFor(sectionName);
    for (Value& v : s.values) {
        if (sameName(v.name, n)) {
            v.text = cleanValue(text);
            return;
        }
    }
    s.values.push_back(Value{n, cleanValue(text)});
}

void SettingsStore::setNumber(std::string_view sectionName, std::string_view name, long long n) {
    set(sectionName, name, std::to_string(n));
}

void SettingsStore::setFlag(std::string_view sectionName, std::string_view name, bool on) {
    set(sectionName, name, on ? "true" : "false");
}

void SettingsStore::remove(std::string_view sectionName, std::string_view name) {
    Section* s = findSection(sectionName);
    if (!s) return;
    std::string n = cleanName(name);
    std::erase_if(s->values, [&](const Value& v) { return sameName(v.name, n); });
}

void SettingsStore::clearSection(std::string_view sectionName) {
    if (Section* s = findSection(sectionName)) s->values.clear();
}

StoreRead ReadSettingsStore(const fs::path& file) {
    StoreRead r;
    if (auto bytes = platform::readFile(file)) {
        r.store = SettingsStore::parse(*bytes);
        return r;
    }
    int err = errno;
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        r.error = "cannot examine " + file.string() + ": " + ec.message();
    } else if (fs::exists(st)) {
        r.error = "cannot read " + file.string() +
                  (fs::is_directory(st) ? ": it is a folder" : ": " + std::string(std::strerror(err)));
    }
    return r;
}

std::string WriteSettingsStore(const fs::path& file, const SettingsStore& store) {
    fs::path dir = file.parent_path();
    if (!dir.empty())
        if (std::string e = MakePrivateFolder(dir); !e.empty()) return e;
    return WritePrivateFile(file, store.serialize());
}

fs::path DefaultSettingsFile() { return platform::configHome() / "vardolin" / "settings.ini"; }

fs::path DefaultDataFolder() { return platform::dataHome() / "vardolin"; }

std::string MakePrivateFolder(const fs::path& dir) {
    if (dir.empty()) return {};
    // The missing folders on the way, outermost first.
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return "cannot create the folder " + dir.string() + ": " + p.string() + " is not a folder";
            break;
        }
        if (errno != ENOENT) return "cannot create the folder " + dir.string() + ": " + std::strerror(errno);
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot create the folder " + it->string() + ": " + std::strerror(errno);
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return "cannot create the folder " + dir.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "cannot create the folder " + dir.string() + ": it is not a folder";
    // The umask may have taken bits from a folder just made; others' bits go
    // from one that was there. Another user's folder is not ours to change.
    if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700) {
        if (::chmod(dir.c_str(), 0700) != 0)
            return "cannot make the folder " + dir.string() + " private: " + std::strerror(errno);
    }
    return {};
}

std::string WritePrivateFile(const fs::path& file, std::string_view bytes) {
    // The replaced file's mode is carried over to the new text: make it 0600
    // first, so the new text is never readable by others, not even briefly.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != 0600)
        (void)::chmod(file.c_str(), 0600);
    auto result = platform::writeFileAtomic(file, bytes);
    if (!result) return result.error;
    if (::chmod(file.c_str(), 0600) != 0)
        return "the file " + file.string() + " was written but could not be made private: " + std::strerror(errno);
    return {};
}

}  // namespace vardolin
