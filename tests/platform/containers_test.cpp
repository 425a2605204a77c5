#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/containers.h"
#include "platform/folderindex.h"
#include "tests/support/tempdir.h"

using namespace vardolin::platform;
using vardolin::testing::TempDir;

namespace {

// The index keeps positions into a list it never sees: every key stays
// findable while the list and the table grow, and a second insert of a key
// hands back the first position.
TEST(FlatIndex, PositionsOfAGrowingListStayFindable) {
    std::vector<std::string> keys;
    FlatIndex index;
    index.clear(0);
    const auto keyOf = [&](uint32_t k) -> std::string_view { return keys[k]; };
    for (int i = 0; i < 5000; ++i) {
        std::string key = "host" + std::to_string(i) + ".zone.tld.";
        bool fresh = false;
        EXPECT_EQ(index.insert(key, static_cast<uint32_t>(keys.size()), keyOf, fresh), uint32_t(i));
        ASSERT_TRUE(fresh);
        keys.push_back(key);
    }
    EXPECT_EQ(index.size(), keys.size());
    for (size_t i = 0; i < keys.size(); i += 97) EXPECT_EQ(index.find(keys[i], keyOf), i) << keys[i];
    bool fresh = true;
    EXPECT_EQ(index.insert("host42.zone.tld.", 99999, keyOf, fresh), 42u);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(index.find("host42.zone.tld", keyOf), FlatIndex::kNone);
    EXPECT_EQ(index.find("", keyOf), FlatIndex::kNone);
}

// Keys under one hash value are told apart by their texts alone.
TEST(FlatIndex, KeysSharingAHashAreToldApart) {
    const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                           "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
    FlatIndex index;
    index.clear(2);
    const auto same = [&](const std::string& key) { return [&, key](uint32_t k) { return keys[k] == key; }; };
    for (uint32_t k = 0; k < keys.size(); ++k) {
        bool fresh = false;
        EXPECT_EQ(index.insertHashed(7, k, same(keys[k]), fresh), k);
        EXPECT_TRUE(fresh);
    }
    for (uint32_t k = 0; k < keys.size(); ++k) EXPECT_EQ(index.findHashed(7, same(keys[k])), k);
    EXPECT_EQ(index.findHashed(7, same("z")), FlatIndex::kNone);
    EXPECT_EQ(index.findHashed(8, same("a")), FlatIndex::kNone);
    index.clear(0);
    EXPECT_EQ(index.findHashed(7, same("a")), FlatIndex::kNone);
}

TEST(QuickHash, EqualTextsHashAlikeAndNearTextsDiffer) {
    // Every length class (0, 1-3, 4-7, 8 and more, with a partial last word).
    const std::vector<std::string> texts = {
        "",          "a",        "ab",       "abc",      "abcd",           "abcdefg",       "abcdefgh",
        "abcdefghi", "10.0.0.1", "10.0.0.2", "10.0.1.1", "host.zone.tld.", "host.zone.tle."};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(quickHash(texts[i]), quickHash(std::string(texts[i])));
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(quickHash(texts[i]), quickHash(texts[j])) << texts[i] << " / " << texts[j];
    }
    TextSet set = {"Zone.TLD"};
    EXPECT_TRUE(set.contains(std::string_view("Zone.TLD")));
    EXPECT_FALSE(set.contains(std::string_view("zone.tld")));
}

TEST(TextArena, OffsetsSurviveGrowthAndFilteredAppends) {
    TextArena arena;
    std::vector<std::pair<size_t, std::string>> put;
    for (int i = 0; i < 2000; ++i) {
        std::string s = "text" + std::to_string(i);
        put.emplace_back(arena.size(), s);
        arena.append(s);
    }
    for (const auto& [off, s] : put) ASSERT_EQ(arena.view(off, s.size()), s);

    const size_t mark = arena.size();
    arena.appendIf("Mail Server_2.zone", [](char c) { return c != ' ' && c != '_'; });
    arena.push('.');
    EXPECT_EQ(arena.from(mark), "MailServer2.zone.");
    EXPECT_EQ(arena.back(), '.');
    arena.truncate(mark);
    EXPECT_EQ(arena.size(), mark);
    EXPECT_EQ(arena.from(put.back().first), put.back().second);
}

TEST(PodVector, KeepsItsValuesThroughGrowthAndDropsInOrder) {
    PodVector<uint64_t> v;
    EXPECT_TRUE(v.empty());
    for (uint64_t i = 0; i < 5000; ++i) v.push_back(i * 3);
    ASSERT_EQ(v.size(), 5000u);
    for (uint64_t i = 0; i < 5000; ++i) ASSERT_EQ(v[i], i * 3);
    v.reserve(20000);
    EXPECT_EQ(v[4999], 4999u * 3);
    v.eraseIf([](uint64_t x) { return x % 2 == 1; });
    ASSERT_EQ(v.size(), 2500u);
    EXPECT_EQ(std::vector<uint64_t>(v.begin(), v.begin() + 3), (std::vector<uint64_t>{0, 6, 12}));
    EXPECT_EQ(v[2499], 4998u * 3);
}

// A folder listed once answers for the files a run writes into it as a
// lookup on disk would: the exact entry, else one that differs only in
// case, else the new name, which later names then find.
TEST(FolderIndex, NamesResolveAgainstTheListingWithoutRegardToCase) {
    TempDir tmp;
    tmp.write("Zone.TLD.DNS", "x");
    tmp.write("exact.dns", "x");
    FolderIndex index;
    ASSERT_TRUE(index.open(tmp.path()));
    EXPECT_TRUE(index.listed());
    struct Case {
        std::string name, expected;
    };
    const std::vector<Case> cases = {
        {"zone.tld.dns", "Zone.TLD.DNS"}, {"ZONE.TLD.DNS", "Zone.TLD.DNS"}, {"exact.dns", "exact.dns"},
        {"new.DNS", "new.DNS"},           {"NEW.dns", "new.DNS"},  // made by the run a moment before
        {"other.dns", "other.dns"},
    };
    for (const auto& c : cases) EXPECT_EQ(index.target(c.name), tmp.path() / c.expected) << c.name;

    FolderIndex missing;
    EXPECT_FALSE(missing.open(tmp.path() / "nowhere"));
    EXPECT_FALSE(missing.listed());
    FolderIndex file;
    EXPECT_FALSE(file.open(tmp.path() / "exact.dns"));
}

}  // namespace
