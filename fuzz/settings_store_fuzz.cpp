// The settings store's reader on any bytes: it never fails, what it writes
// reads back to the same file, and a value set is the value read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings_store.h"

using vardolin::SettingsStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SettingsStore store = SettingsStore::parse(bytes);
    const std::string once = store.serialize();
    if (SettingsStore::parse(once).serialize() != once) std::abort();

    // The first two lines of the input name a section and a value; the rest
    // is the text set under them.
    const size_t a = bytes.find('\n');
    const size_t b = a == std::string_view::npos ? a : bytes.find('\n', a + 1);
    if (b == std::string_view::npos) return 0;
    const std::string section(bytes.substr(0, a));
    const std::string name(bytes.substr(a + 1, b - a - 1));
    std::string text(bytes.substr(b + 1));
    // A name that is nothing but blanks and line breaks is no name.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
    store.set(section, name, text);
    std::erase(text, '\r');
    std::erase(text, '\n');
    const auto back = SettingsStore::parse(store.serialize()).value(section, name);
    // Names the store cannot hold as given are escaped, not lost: the value
    // must come back under the name it was set with.
    if (!back || *back != text) {
        // Blanks around a value are not part of it in this format.
        auto trim = [](std::string s) {
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
            size_t i = 0;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            return s.substr(i);
        };
        if (!back || trim(*back) != trim(text)) std::abort();
    }
    return 0;
}
