#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "core/tld.h"

using namespace vardolin;

namespace {

// The hashed check gives EndsWithTld's answer for every shape of name: with
// and without a final dot, in any case, entries of several labels, entries
// in capitals, and names that merely end in an entry's letters.
TEST(TldSet, AnswersAsEndsWithTld) {
    const std::vector<std::string> toplist = {"com", "tld", "CO.UK", "Biz"};
    struct Case {
        std::string name;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"host.TLD", true}, {"host.tld.", true}, {"tld.zone.tld", true}, {"host.tldx", false},  {"tld", false},
        {"tld.", false},    {".tld", true},      {"hosttld", false},     {"host.tld..", false}, {"a.CoM.", true},
        {"x.co.uk", true},  {"x.CO.UK.", true},  {"xco.uk", false},      {"co.uk", false},      {"host.biz", true},
        {"", false},        {".", false},        {"..", false},          {"host.uk", false},    {"a.b.c.d.com", true},
    };
    TldSet set(toplist);
    for (const auto& c : cases) {
        EXPECT_EQ(EndsWithTld(c.name, toplist), c.expected) << c.name;
        EXPECT_EQ(set.endsWithTld(c.name), c.expected) << c.name;
    }
    // An empty entry matches every name that ends in a dot, in both checks.
    const std::vector<std::string> withEmpty = {""};
    TldSet empty(withEmpty);
    for (const std::string name : {"host.", ".", "host", "a.b"})
        EXPECT_EQ(empty.endsWithTld(name), EndsWithTld(name, withEmpty)) << name;
    TldSet none({});
    EXPECT_FALSE(none.endsWithTld("host.tld"));
}

}  // namespace
