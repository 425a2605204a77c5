#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textlist.h"

using namespace vardolin::platform;

namespace {

using Lines = std::vector<std::string>;

bool inside(std::string_view part, const std::string& text) {
    const std::less<const char*> before;
    return !before(part.data(), text.data()) && !before(text.data() + text.size(), part.data() + part.size());
}

// Lines taken from the shared text stay spans of it; any other line is the
// list's own copy, and the caller's buffer may go away.
TEST(TextList, LinesOfTheTextAreSpansOthersAreCopies) {
    auto text = std::make_shared<const std::string>("alpha\nbeta gamma\n\nlast");
    const std::string_view t = *text;
    TextList l(text);
    l.push_back(t.substr(0, 5));
    l.push_back(t.substr(6, 10));
    {
        std::string made = "made here";
        l.push_back(made);
    }
    l.push_back(t.substr(18, 4));
    ASSERT_EQ(l, (Lines{"alpha", "beta gamma", "made here", "last"}));
    EXPECT_TRUE(inside(l[0], *text));
    EXPECT_TRUE(inside(l[1], *text));
    EXPECT_FALSE(inside(l[2], *text));
    EXPECT_TRUE(inside(l[3], *text));
    EXPECT_EQ(l.text(), text);
    EXPECT_EQ(l.front(), "alpha");
    EXPECT_EQ(l.back(), "last");
}

// Every edit, applied to a list over a shared text and to a vector of
// strings side by side, leaves both holding the same lines.
TEST(TextList, EditsMatchAVectorOfStrings) {
    auto text = std::make_shared<const std::string>("ns1 IN A 10.0.0.1\nns2 IN A 10.0.0.2\nwww IN CNAME ns1\n");
    const std::string_view t = *text;
    const std::string_view a = t.substr(0, 17), b = t.substr(18, 17), c = t.substr(36, 16);
    TextList l(text);
    Lines v;
    struct Step {
        const char* what;
        std::function<void()> onList, onVector;
    };
    const std::vector<Step> steps = {
        {"push spans", [&] { l.push_back(a), l.push_back(b), l.push_back(c); },
         [&] { v.emplace_back(a), v.emplace_back(b), v.emplace_back(c); }},
        {"set a span to a new line", [&] { l.set(1, "ns2 IN A 10.0.0.9"); }, [&] { v[1] = "ns2 IN A 10.0.0.9"; }},
        {"set an own line again", [&] { l.set(1, "ns2 IN A 10.0.0.8"); }, [&] { v[1] = "ns2 IN A 10.0.0.8"; }},
        {"set an own line back to a span", [&] { l.set(1, b); }, [&] { v[1] = std::string(b); }},
        {"insert at the front", [&] { l.insert(l.begin(), "first"); }, [&] { v.insert(v.begin(), "first"); }},
        {"insert in the middle", [&] { l.insert(l.begin() + 2, c); }, [&] { v.insert(v.begin() + 2, std::string(c)); }},
        {"erase one", [&] { l.erase(l.begin() + 1); }, [&] { v.erase(v.begin() + 1); }},
        {"erase a range", [&] { l.erase(l.begin() + 1, l.begin() + 3); },
         [&] { v.erase(v.begin() + 1, v.begin() + 3); }},
        {"grow with empty lines", [&] { l.resize(5); }, [&] { v.resize(5); }},
        {"set a grown line", [&] { l.set(4, "tail"); }, [&] { v[4] = "tail"; }},
        {"shrink", [&] { l.resize(2); }, [&] { v.resize(2); }},
        {"pop", [&] { l.pop_back(); }, [&] { v.pop_back(); }},
        {"clear", [&] { l.clear(); }, [&] { v.clear(); }},
        {"push after clear", [&] { l.push_back("again"); }, [&] { v.emplace_back("again"); }},
        {"assign from a vector",
         [&] {
             l = Lines{"x", "", "y"};
         },
         [&] {
             v = {"x", "", "y"};
         }},
    };
    for (const Step& s : steps) {
        s.onList();
        s.onVector();
        ASSERT_EQ(l, v) << s.what;
        ASSERT_EQ(l.strings(), v) << s.what;
        ASSERT_EQ(l.empty(), v.empty()) << s.what;
    }
}

// A copy shares the text and the lines until one side changes; the change
// stays on that side.
TEST(TextList, CopiesShareUntilChanged) {
    auto text = std::make_shared<const std::string>("one\ntwo\n");
    TextList l(text);
    l.push_back(std::string_view(*text).substr(0, 3));
    l.push_back(std::string_view(*text).substr(4, 3));
    TextList copy = l;
    EXPECT_TRUE(copy.sharesWith(l));
    EXPECT_EQ(copy.text(), text);
    copy.set(0, "uno");
    copy.push_back("three");
    EXPECT_FALSE(copy.sharesWith(l));
    EXPECT_EQ(l, (Lines{"one", "two"}));
    EXPECT_EQ(copy, (Lines{"uno", "two", "three"}));
    EXPECT_EQ(copy.text(), text);  // the edited copy still reads its other lines from the text
    EXPECT_FALSE(copy == l);
    l.set(0, "uno");
    l.push_back("three");
    EXPECT_TRUE(copy == l);  // equal by content, not by storage
    EXPECT_FALSE(l == (Lines{"uno", "two"}));
    EXPECT_FALSE(l == (Lines{"uno", "two", "four"}));

    std::ostringstream shown;
    shown << l;
    EXPECT_EQ(shown.str(), R"({ "uno", "two", "three" })");
}

std::string shownUpper(std::string_view l) {
    std::string s(l);
    for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return "<" + s + ">";
}

// Shown items are made from the lines they were derived from; items set one
// by one are held as given and move with erasures; a later change of the
// lines does not reach a list derived before it.
TEST(ShownList, MadeFromItsLinesExceptItemsSetOneByOne) {
    TextList lines = {"ab", "cd", "ef"};
    ShownList shown;
    EXPECT_TRUE(shown.empty());
    shown.derive(lines, shownUpper);
    EXPECT_EQ(shown, (Lines{"<AB>", "<CD>", "<EF>"}));
    lines.set(0, "zz");
    lines.push_back("gh");
    EXPECT_EQ(shown, (Lines{"<AB>", "<CD>", "<EF>"}));

    shown.set(1, "as given");
    shown.push_back("pushed");
    EXPECT_EQ(shown, (Lines{"<AB>", "as given", "<EF>", "pushed"}));
    shown.erase(0);
    EXPECT_EQ(shown, (Lines{"as given", "<EF>", "pushed"}));
    shown.resize(5);
    EXPECT_EQ(shown, (Lines{"as given", "<EF>", "pushed", "", ""}));
    EXPECT_EQ(shown.back(), "");
    shown.resize(2);
    EXPECT_EQ(shown, (Lines{"as given", "<EF>"}));

    Lines iterated;
    for (const std::string& s : shown) iterated.push_back(s);
    EXPECT_EQ(iterated, shown.strings());

    const ShownList copy = shown;
    shown.clear();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(copy, (Lines{"as given", "<EF>"}));

    ShownList plain = {"x", "y"};  // no format: every item as given
    plain.set(0, "z");
    EXPECT_EQ(plain, (Lines{"z", "y"}));
    std::ostringstream out;
    out << plain;
    EXPECT_EQ(out.str(), R"({ "z", "y" })");
}

}  // namespace
