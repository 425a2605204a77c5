// The BIND 9 side of a managed server: its settings, and the named.conf
// composed from its boot file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings_store.h"
#include "server/namedconf.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

struct Bind9SettingsStore : ::testing::Test {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    void SetUp() override { ws.settingsFile = dir / "settings.ini"; }
};

}  // namespace

// A server never set up has the defaults; what is saved reads back, per
// server, and leaves the other settings of the store alone.
TEST_F(Bind9SettingsStore, RoundTripPerServer) {
    dir.write("settings.ini", "[Initialization]\r\nE-Mail Address=admin@example.com\r\n");
    Bind9Settings d = LoadBind9Settings(ws, "alpha@alpha.zone.tld.");
    EXPECT_EQ(d.listenAddress, "");
    EXPECT_EQ(d.listenPort, 53);
    EXPECT_TRUE(d.notify);
    EXPECT_EQ(d.rndcAddress, "127.0.0.1");
    EXPECT_EQ(d.rndcPort, 953);
    EXPECT_EQ(d.rndcKeyFile, "");
    EXPECT_FALSE(d.systemService);

    Bind9Settings s;
    s.listenAddress = "127.0.0.1";
    s.listenPort = 5399;
    s.notify = false;
    s.rndcAddress = "192.0.2.9";
    s.rndcPort = 5398;
    s.rndcKeyFile = "/etc/bind/rndc.key";
    s.systemService = true;
    s.catalog.publish = true;
    s.catalog.zoneName = "catalog.zone.tld.";
    s.catalog.secondaries = {"192.0.2.7", "192.0.2.8 port 5301"};
    s.catalog.follow = true;
    s.catalog.primaryAddress = "192.0.2.1 port 5300";
    s.catalog.followZoneName = "catalog.other.tld.";
    ASSERT_TRUE(SaveBind9Settings(ws, "alpha@alpha.zone.tld.", s));
    EXPECT_TRUE(p.transcript.empty());

    Bind9Settings r = LoadBind9Settings(ws, "alpha@alpha.zone.tld.");
    EXPECT_EQ(r.listenAddress, s.listenAddress);
    EXPECT_EQ(r.listenPort, s.listenPort);
    EXPECT_EQ(r.notify, s.notify);
    EXPECT_EQ(r.rndcAddress, s.rndcAddress);
    EXPECT_EQ(r.rndcPort, s.rndcPort);
    EXPECT_EQ(r.rndcKeyFile, s.rndcKeyFile);
    EXPECT_EQ(r.systemService, s.systemService);
    EXPECT_EQ(r.catalog.publish, s.catalog.publish);
    EXPECT_EQ(r.catalog.zoneName, s.catalog.zoneName);
    EXPECT_EQ(r.catalog.secondaries, s.catalog.secondaries);
    EXPECT_EQ(r.catalog.follow, s.catalog.follow);
    EXPECT_EQ(r.catalog.primaryAddress, s.catalog.primaryAddress);
    EXPECT_EQ(r.catalog.followZoneName, s.catalog.followZoneName);

    // Another server keeps its defaults; the store's other values stay.
    EXPECT_EQ(LoadBind9Settings(ws, "beta@beta.zone.tld.").listenPort, 53);
    auto store = ReadSettingsStore(ws.settingsFile).store;
    EXPECT_EQ(store.text("Initialization", "E-Mail Address"), "admin@example.com");
}

// Values damaged by hand fall back to the defaults instead of giving a port
// named cannot use.
TEST_F(Bind9SettingsStore, DamagedValuesTakeTheDefaults) {
    dir.write("settings.ini",
              "[BIND 9 alpha]\r\nListen Port=70000\r\nRndc Port=abc\r\nNotify=perhaps\r\nSystem Service=\r\n");
    Bind9Settings r = LoadBind9Settings(ws, "alpha");
    EXPECT_EQ(r.listenPort, 53);
    EXPECT_EQ(r.rndcPort, 953);
    EXPECT_TRUE(r.notify);
    EXPECT_FALSE(r.systemService);
}

TEST(NamedConfPaths, BesideTheBootFile) {
    EXPECT_EQ(NamedConfPath("/srv/dns/ns1/named.boot"), fs::path("/srv/dns/ns1/named.conf"));
    EXPECT_EQ(DefaultRndcKeyPath("/srv/dns/ns1/named.boot"), fs::path("/srv/dns/ns1/rndc.key"));
}
