/*
 * Builds the list of known top-level domains and tests names against it. RebuildTopList merges the
 * built-in or stored list with the user's own entries into the sorted toplist, from which a TldSet
 * can be made for fast repeated tests. The set holds lower-cased copies, so a later change of the
 * list does not reach it and a new set must be built. The remaining functions take the last label
 * from a name and word the hint for an unlisted domain.
 */
#include "core/tld.h"

#include "core/text.h"
#include "platform/ascii.h"

namespace vardolin {

// The reference is to a function-local static, built on the first call and valid until the program
// ends, so callers may keep it.
const std::vector<std::string>& BuiltinTlds() {
    // The generic domains and the two-letter country codes, in sorted order.
    static const std::vector<std::string> builtins = {
        "ad",  "ae",  "af", "ag",  "ai", "al", "am",  "an", "ao", "aq",  "ar", "as", "at",  "au", "aw", "az", "ba",
        "bb",  "bd",  "be", "bf",  "bg", "bh", "bi",  "bj", "bm", "bn",  "bo", "br", "bs",  "bt", "bv", "bw", "by",
        "bz",  "ca",  "cc", "cf",  "cg", "ch", "ci",  "ck", "cl", "cm",  "cn", "co", "com", "cr", "cu", "cv", "cx",
        "cy",  "cz",  "de", "dj",  "dk", "dm", "do",  "dz", "ec", "edu", "ee", "eg", "eh",  "er", "es", "et", "fi",
        "fj",  "fk",  "fm", "fo",  "fr", "fx", "ga",  "gb", "gd", "ge",  "gf", "gh", "gi",  "gl", "gm", "gn", "gov",
        "gp",  "gq",  "gr", "gs",  "gt", "gu", "gw",  "gy", "hk", "hm",  "hn", "hr", "ht",  "hu", "id", "ie", "il",
        "in",  "int", "io", "iq",  "ir", "is", "it",  "jm", "jo", "jp",  "ke", "kg", "kh",  "ki", "km", "kn", "kp",
        "kr",  "kw",  "ky", "kz",  "la", "lb", "lc",  "li", "lk", "lr",  "ls", "lt", "lu",  "lv", "ly", "ma", "mc",
        "md",  "mg",  "mh", "mil", "mk", "ml", "mm",  "mn", "mo", "mp",  "mq", "mr", "ms",  "mt", "mu", "mv", "mw",
        "mx",  "my",  "mz", "na",  "nc", "ne", "net", "nf", "ng", "ni",  "nl", "no", "np",  "nr", "nu", "nz", "om",
        "org", "pa",  "pe", "pf",  "pg", "ph", "pk",  "pl", "pm", "pn",  "pr", "pt", "pw",  "py", "qa", "re", "ro",
        "ru",  "rw",  "sa", "sb",  "sc", "sd", "se",  "sg", "sh", "si",  "sj", "sk", "sl",  "sm", "sn", "so", "sr",
        "st",  "sv",  "sy", "sz",  "tc", "td", "tf",  "tg", "th", "tj",  "tk", "tm", "tn",  "to", "tp", "tr", "tt",
        "tv",  "tw",  "tz", "ua",  "ug", "uk", "um",  "us", "uy", "uz",  "va", "vc", "ve",  "vg", "vi", "vn", "vu",
        "wf",  "ws",  "ye", "yt",  "yu", "za", "zm",  "zr", "zw",
    };
    return builtins;
}

void RebuildTopList(TtldformFields& tld) {
    // An empty bglist is never left as such: emptying it brings the built-ins back on the next
    // rebuild.
    if (tld.bglist.empty()) tld.bglist = BuiltinTlds();
    // toplist is derived data. Entries put straight into it are lost here; lasting ones belong in
    // bglist or mylist.
    tld.toplist.clear();
    tld.toplist.reserve(tld.bglist.size() + tld.mylist.size());
    tld.toplist.insert(tld.toplist.end(), tld.bglist.begin(), tld.bglist.end());
    tld.toplist.insert(tld.toplist.end(), tld.mylist.begin(), tld.mylist.end());
    // The visible list sorts without regard to case; equal entries keep their order.
    sortIgnoreCase(tld.toplist, false);
}

std::string LastLabel(std::string_view name) {
    // Only one final dot is dropped, so "example.test." and "example.test" both give "test".
    if (name.ends_with('.')) name.remove_suffix(1);
    const size_t dot = name.rfind('.');
    // Both "test" and ".test" give an empty result, because nothing stands before the last dot.
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(name.substr(dot + 1));
}

std::string UnlistedTldHint(std::string_view tld) {
    return "\"" + std::string(tld) +
           "\" is not in the list of top-level domains. Utilities > \"Modify TLD/Extensions\" adds it.";
}

// The name ends in "." + t or "." + t + "." exactly when one of its suffixes
// after a dot (of the name, or of the name without its final dot) is an entry.
TldSet::TldSet(const std::vector<std::string>& toplist) {
    for (const std::string& t : toplist) set_.insert(platform::toLowerAscii(t));
}

// Uses the member low_ as its scratch text, so calls on one set must not overlap. Threads sharing
// a set need the const form, each with its own scratch.
bool TldSet::endsWithTld(std::string_view name) { return endsWithTld(name, low_); }

bool TldSet::endsWithTld(std::string_view name, std::string& scratch) const {
    // Every match ends in "." + an entry: a name without a dot has none.
    if (name.find('.') == std::string_view::npos) return false;
    // The entries were lower-cased when the set was built, so the name must be folded too before
    // the hash lookup can match.
    platform::toLowerAsciiInto(name, scratch);
    const std::string_view n = scratch;
    if (suffixListed(n)) return true;
    if (n.size() > 1 && n.back() == '.') return suffixListed(n.substr(0, n.size() - 1));
    return false;
}

bool TldSet::suffixListed(std::string_view n) const {
    // Goes from the last dot to the first, because an entry may itself hold dots: "a.co.uk" is
    // looked up as "uk", then as "co.uk". Testing i before decrementing lets the unsigned index
    // end at 0 without wrapping.
    for (size_t i = n.size(); i-- > 0;)
        if (n[i] == '.' && set_.find(n.substr(i + 1)) != set_.end()) return true;
    return false;
}

}  // namespace vardolin
