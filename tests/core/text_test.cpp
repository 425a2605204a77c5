/*
 * Checks the name and field helpers of core/text.h and the domain list of core/tld.h, mostly by
 * looping over tables of input and expected result and printing the input on failure. The tables
 * fix edge behaviour too: empty text, tabs, bytes above 7F, positions out of range. The last two
 * tests cover the list that RebuildTopList merges from built-in and user entries, which
 * EndsWithTld then searches. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/tld.h"

using namespace vardolin;

namespace {

struct BoolCase {
    std::string text;
    bool expected;
};

std::string show(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(HasIllegalChars, TableOfTexts) {
    const std::vector<BoolCase> cases = {
        {"", false},  {"@", false},    {"mail-1.host_a", false}, {"a@b", true},       {"my host", true},
        {"@@", true}, {"it's", false}, {"tab\there", false},     {"\x80\xff", false}, {"host.zone.", false},
        {"a~", true}, {"x\\y", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasIllegalChars(c.text), c.expected) << show(c.text);
}

TEST(HasIllegalChars, ExactlyTheTwentyNineBarredCharacters) {
    // Of the printable ASCII punctuation only the apostrophe, hyphen, dot and underscore are
    // missing here, so those four pass, as do control characters and bytes above 7F.
    const std::string barred = " !\"#$%&()*+,/:;<=>?@[\\]^`{|}~";
    ASSERT_EQ(barred.size(), 29u);
    int count = 0;
    for (int c = 1; c < 256; ++c) {
        const std::string one(1, char(c));
        // "@" alone is allowed; inside a longer text it is barred.
        const bool hit = HasIllegalChars("a" + one);
        EXPECT_EQ(hit, barred.find(char(c)) != std::string::npos) << "code " << c;
        count += hit;
    }
    EXPECT_EQ(count, 29);
}

// A name with a final dot comes back unchanged. Otherwise a name whose tail equals the zone gets
// just a dot, and the rest get the zone and a dot. The last eight characters of "myzone.tld" are
// "zone.tld", so it counts as inside the zone although no dot stands before them.
TEST(QualifyName, AgainstZone) {
    struct Case {
        std::string name, expected;
    };
    const std::vector<Case> cases = {
        {"host1", "host1.zone.tld."},
        {"host1.zone.tld", "host1.zone.tld."},
        {"myzone.tld", "myzone.tld."},                   // only the tail is compared
        {"HOST1.ZONE.TLD", "HOST1.ZONE.TLD.zone.tld."},  // exact comparison
        {"host1.", "host1."},
        {"tld", "tld.zone.tld."},  // shorter than the zone
        {"zone.tld", "zone.tld."},
    };
    for (const auto& c : cases) EXPECT_EQ(QualifyName(c.name, "zone.tld"), c.expected) << show(c.name);
}

TEST(HasThreeDots, Texts) {
    const std::vector<BoolCase> cases = {
        {"", true}, {"a.b.c.", true}, {"a.b.c", false}, {"...", true}, {"a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasThreeDots(c.text), c.expected) << show(c.text);
}

// The notes use p1, p2 and p3 for the 1-based positions of the first three dots and r for the
// number of characters after the second dot. In "1.2.3.456789" p2 is 4 and the length 12, so r is
// 8 and passes. As r spans the last two parts together, "1.2.33." passes with an empty fourth
// part: 7 - 4 = 3.
TEST(IsDottedQuad, ShapeOnly) {
    const std::vector<BoolCase> cases = {
        {"10.0.0.1", true},
        {"1.2.345.6789", true},
        {"255.255.255.255", true},
        {"a.b.c.d", true},      // characters are not tested
        {"1.2.33.", true},      // r = 3
        {"1.2.12345.6", true},  // third part may have five characters
        {"", false},
        {"1.2.3", false},
        {"1234.1.1.1", false},     // p1 = 5
        {".1.2.3", false},         // p1 = 1
        {"1..2.3", false},         // p2 - p1 = 1
        {"1.2.3.", false},         // r = 2
        {"1.2..3", false},         // p3 - p2 = 1
        {"1.2345.6.7", false},     // p2 - p1 = 5
        {"1.2.123456.7", false},   // p3 - p2 = 7
        {"1.2.3.4567890", false},  // r = 9
        {"1.2.3.456789", true},    // r = 8
    };
    for (const auto& c : cases) EXPECT_EQ(IsDottedQuad(c.text), c.expected) << show(c.text);
}

// A match needs a dot before the entry, which is why "tld" and "hosttld" fail, yet nothing has to
// stand before that dot, so ".tld" passes. One final dot is tolerated, two are not.
TEST(EndsWithTld, LowerCaseSuffixWithOrWithoutFinalDot) {
    const std::vector<std::string> toplist = {"com", "tld"};
    const std::vector<BoolCase> cases = {
        {"host.TLD", true}, {"host.tld.", true}, {"tld.zone.tld", true}, {"host.tldx", false},  {"tld", false},
        {"tld.", false},    {".tld", true},      {"hosttld", false},     {"host.tld..", false}, {"a.CoM.", true},
    };
    for (const auto& c : cases) EXPECT_EQ(EndsWithTld(c.text, toplist), c.expected) << show(c.text);
    EXPECT_FALSE(EndsWithTld("host.tld", {}));
    // An entry added in capitals matches like its lower-case form.
    EXPECT_TRUE(EndsWithTld("host.biz", {"BIZ"}));
}

// Letters, digits, dot, hyphen and "@" survive. The underscore is dropped although HasIllegalChars
// lets it pass, so the two functions do not share one character set.
TEST(StripToNameChars, KeepsNameCharactersAndTheirCase) {
    EXPECT_EQ(StripToNameChars("Mail Server_2.zone.tld"), "MailServer2.zone.tld");
    EXPECT_EQ(StripToNameChars("a\tb@c-d.\x80\xe9z!"), "ab@c-d.z");
    EXPECT_EQ(StripToNameChars(""), "");
}

// A run counts once however long it is, and the line's last character is left out of the scan. In
// "a  " one of the two blanks remains, giving 1; a lone " " leaves nothing to scan and gives 0.
TEST(CountBlankRuns, RunsExcludingLastCharacter) {
    struct Case {
        std::string line;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a     b     c     d", 3},
        {"a b ", 1},  // the trailing blank is the excluded last character
        {"a  b c", 2},
        {"a  ", 1},  // the run's last blank is excluded, the run remains
        {"", 0},
        {" ", 0},
        {"  a", 1},
        {"a\tb", 0},  // tabs do not count
        {"x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CountBlankRuns(c.line), c.expected) << show(c.line);
}

TEST(IsDigitText, SingleDigitOnly) {
    const std::vector<BoolCase> cases = {
        {"0", true}, {"9", true}, {"", false}, {"10", false}, {"a", false}, {" 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDigitText(c.text), c.expected) << show(c.text);
}

// The blank that ends a number is kept and the next number brings another, hence two blanks
// between results. Once a number has begun, other characters stay in it until a blank, so "3600)"
// keeps its bracket while a "(" standing before a number is dropped. With start 2, "12 34" is
// entered at the "2" and yields "2  34".
TEST(ExtractNumbers, CollectsNumbersUpToComment) {
    struct Case {
        std::string line;
        int start;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  96110801 ", 1, "96110801 "},
        {"1 2", 1, "1  2"},
        {"( 3600", 1, "3600"},
        {"3600)", 1, "3600)"},  // only a blank ends a number
        {"", 1, ""},
        {"1 ; 2 3", 1, "1 "},       // the comment ends the scan
        {"10 20 30", 4, "20  30"},  // start is a 1-based position
        {"10 20", 0, "10  20"},     // a start below 1 counts as 1
        {"12 34", 2, "2  34"},
        {"x 7200 ( 3600 ) 60", 1, "7200  3600  60"},  // characters between numbers are dropped
        {"10 20", 99, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractNumbers(c.line, c.start), c.expected) << show(c.line) << " from " << c.start;
}

TEST(TextHelpers, CaseAndAffixes) {
    EXPECT_EQ(toLowerAscii("AbC-\xc9"), "abc-\xc9");
    EXPECT_EQ(toUpperAscii("aBc-\xe9"), "ABC-\xe9");
    EXPECT_TRUE(equalsIgnoreCase("Zone.TLD", "zone.tld"));
    EXPECT_FALSE(equalsIgnoreCase("zone", "zones"));
    EXPECT_TRUE(lessIgnoreCase("abc", "ABD"));
    // Texts differing only in case are less in neither direction, as a sort comparison requires of
    // equal items.
    EXPECT_FALSE(lessIgnoreCase("ABC", "abc"));
    EXPECT_FALSE(lessIgnoreCase("abc", "ABC"));
    EXPECT_TRUE(lessIgnoreCase("ab", "abc"));
    EXPECT_TRUE(lessIgnoreCase("z", "\xe9"));  // bytes above 7F sort after ASCII
    EXPECT_TRUE(contains("host.zone.tld", "zone"));
    EXPECT_TRUE(contains("x", ""));
    EXPECT_FALSE(contains("zone", "host.zone"));
    EXPECT_TRUE(startsWith("primary zone", "primary "));
    EXPECT_TRUE(endsWith("zone.tld.", "."));
    EXPECT_FALSE(endsWith("", "."));
}

TEST(TextHelpers, TrimAndSplitOnBlanksOnly) {
    EXPECT_EQ(trimBlanks("  a b  "), "a b");
    EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimRightBlanks("  a  "), "  a");
    EXPECT_EQ(splitFields("  primary   zone.tld\tx     zone.dns  "),
              (std::vector<std::string>{"primary", "zone.tld\tx", "zone.dns"}));
    EXPECT_TRUE(splitFields("   ").empty());
    EXPECT_TRUE(splitFields("").empty());

    // The old entry shows that splitFieldsInto replaces the vector's contents instead of
    // appending. Its results are views, good only while the text they point into exists.
    std::vector<std::string_view> views{"stale"};
    splitFieldsInto("a  b c ", views);
    EXPECT_EQ(views, (std::vector<std::string_view>{"a", "b", "c"}));
    splitFieldsInto("", views);
    EXPECT_TRUE(views.empty());

    EXPECT_EQ(fieldAt("@     IN     NS     ns1.zone.tld.", 4), "ns1.zone.tld.");
    EXPECT_EQ(fieldAt("  a b", 1), "a");
    EXPECT_EQ(fieldAt("a b", 3), "");
    EXPECT_EQ(fieldAt("a b", 0), "");
}

// The result is whatever follows the n-th run of blanks, trailing blanks included. An n of 0, an n
// beyond the last run and a run that ends the line give the same empty text, so a caller cannot
// tell these cases apart.
TEST(TextHelpers, AfterBlankRun) {
    struct Case {
        std::string line;
        int n;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"@     IN     MX     10     mail.zone.tld. ", 4, "mail.zone.tld. "},
        {"@     IN     MX     10     mail.zone.tld. ", 5, ""},  // trailing run: nothing after it
        {"secondary zone.tld 10.0.0.1 10.0.0.2 zone.sec", 2, "10.0.0.1 10.0.0.2 zone.sec"},
        {"  a b", 1, "a b"},  // a leading run counts
        {"a b", 2, ""},
        {"a b", 0, ""},
        {"a\tb c", 1, "c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(afterBlankRun(c.line, c.n), c.expected) << show(c.line) << " n=" << c.n;
        EXPECT_EQ(afterBlankRunView(c.line, c.n), c.expected);
    }
}

TEST(TextHelpers, BeforeAfterAndSort) {
    EXPECT_EQ(before("key=value=x", "="), "key");
    EXPECT_EQ(after("key=value=x", "="), "value=x");
    EXPECT_EQ(before("novalue", "="), "novalue");
    EXPECT_EQ(after("novalue", "="), "");
    EXPECT_EQ(after("a  b", "  "), "b");

    std::vector<std::string> items = {"beta", "Alpha", "alpha", "ALPHA", "gamma", "Beta"};
    auto sorted = items;
    // With false, equal entries stay and keep their input order, so "Alpha", "alpha", "ALPHA" come
    // out as they went in. With true, the first spelling survives, which keeps "beta" and drops
    // the later "Beta".
    sortIgnoreCase(sorted, false);
    EXPECT_EQ(sorted, (std::vector<std::string>{"Alpha", "alpha", "ALPHA", "beta", "Beta", "gamma"}));
    sortIgnoreCase(items, true);
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

TEST(TopLevelDomains, BuiltinListIsTheFixedSortedSet) {
    const auto& b = BuiltinTlds();
    ASSERT_EQ(b.size(), 247u);
    EXPECT_EQ(b.front(), "ad");
    EXPECT_EQ(b.back(), "zw");
    // Strictly rising neighbours prove both the order and the absence of duplicates.
    for (size_t i = 1; i < b.size(); ++i) EXPECT_LT(b[i - 1], b[i]) << b[i];
    for (const char* g : {"com", "edu", "gov", "int", "mil", "net", "org", "uk", "fx", "tp", "zr"})
        EXPECT_TRUE(std::find(b.begin(), b.end(), g) != b.end()) << g;
    for (const char* absent : {"arpa", "in-addr.arpa", "tld", "eu", "biz"})
        EXPECT_TRUE(std::find(b.begin(), b.end(), absent) == b.end()) << absent;
    // Only the generic seven have more than two letters.
    int longer = 0;
    for (const auto& t : b) longer += t.size() != 2;
    EXPECT_EQ(longer, 7);
}

TEST(TopLevelDomains, RebuildMergesBuiltinsAndUserEntriesSorted) {
    TtldformFields tld;
    tld.mylist = {"tld", "BIZ", "aa"};
    RebuildTopList(tld);
    EXPECT_EQ(tld.bglist, BuiltinTlds());
    ASSERT_EQ(tld.toplist.size(), 250u);
    EXPECT_EQ(tld.toplist[0], "aa");
    EXPECT_EQ(tld.toplist[1], "ad");
    auto pos = [&](const std::string& t) {
        return std::find(tld.toplist.begin(), tld.toplist.end(), t) - tld.toplist.begin();
    };
    // "BIZ" keeps its capitals but sorts as "biz"; in plain byte order it would stand before "aa".
    EXPECT_EQ(pos("BIZ"), pos("bi") + 1);
    EXPECT_EQ(pos("tld"), pos("tk") + 1);
    EXPECT_TRUE(EndsWithTld("host.biz", tld.toplist));

    // Rebuilding again gives the same list, not a doubled one.
    auto first = tld.toplist;
    RebuildTopList(tld);
    EXPECT_EQ(tld.toplist, first);

    tld.mylist.clear();
    RebuildTopList(tld);
    EXPECT_EQ(tld.toplist, BuiltinTlds());
}
