// vardolin-cli server set, catalog fields: a primary that publishes its
// zones to listed secondaries, and a secondary that follows it, each with a
// named.conf BIND loads.
#include "tests/cli/cli_fixture.h"

#include "platform/process.h"
#include "server/catalog.h"

namespace fs = std::filesystem;
using namespace vardolin;

namespace {

// Drives vardolin-cli in a temporary folder to see how a server's catalog settings reach its
// files. Both tests start from two servers, ns1 and ns2, made in SetUp. One turns ns1 into a
// publisher and ns2 into its follower, then reads the written files back and hands them to BIND's
// checker. The other gives bad values and compares the folder before and after.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliCatalog : public Cli {
protected:
    std::string read(const std::string& rel) const { return platform::readFile(work() / rel).value_or("<missing>"); }

    void SetUp() override {
        Cli::SetUp();
        expectRuns({"setup", "email", "hostmaster@example.com"});
        for (const char* name : {"ns1", "ns2"})
            expectRuns({"server", "create", name, "--domain", "example.com", "--boot-dir", std::string("D/") + name,
                        "--data-dir", std::string("D/") + name + "/zones"});
    }

    void checkconf(const std::string& rel) {
        auto program = platform::findProgram("named-checkconf");
        if (!program) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
        std::string out;
        // With -z the checker also loads the primary zones that the configuration names, so a
        // broken zone file fails here too.
        platform::ProcessResult r = platform::runCaptured(*program, {"-z", (work() / rel).string()}, out);
        EXPECT_EQ(r.exitCode, 0) << out << "\n" << read(rel);
    }
};

TEST_F(CliCatalog, APublisherAndAFollowerGetLoadableConfigurations) {
    expectRuns({"server", "set", "ns1", "catalog-secondaries", "192.0.2.2#5301, 192.0.2.3"});
    expectRuns({"server", "set", "ns1", "catalog-publish", "yes"});
    // ns2 was created last and so is the selected server; the zone reaches ns1 only because of
    // --server.
    expectRuns(
        {"--server", "ns1", "zone", "create", "example.com", "--ns", "ns1.example.com.", "--host", "ns1=192.0.2.1"});
    EXPECT_EQ(cli({"server", "set", "ns1", "catalog-secondaries"}).out, "192.0.2.2 port 5301,192.0.2.3\n");
    EXPECT_EQ(cli({"server", "set", "ns1", "catalog-zone"}).out, "default\n");

    const std::string conf = read("D/ns1/named.conf");
    EXPECT_TRUE(has(conf, "zone \"catalog.example.com.\" {\n\ttype primary;\n\tfile \"catalog.example.com.cat\";\n"))
        << conf;
    // The port goes to also-notify alone, while allow-transfer lists bare addresses. With notify
    // explicit, BIND notifies just the also-notify servers.
    EXPECT_TRUE(has(conf,
                    "\tfile \"example.com.DNS\";\n\tallow-transfer { 192.0.2.2; 192.0.2.3; };\n"
                    "\talso-notify { 192.0.2.2 port 5301; 192.0.2.3; };\n\tnotify explicit;\n};\n"))
        << conf;
    // The expected label comes from CatalogMemberId itself, so this checks the record's place and
    // form, not how the label is computed.
    EXPECT_TRUE(has(read("D/ns1/zones/catalog.example.com.cat"),
                    CatalogMemberId("example.com") + ".zones\tIN\tPTR\texample.com.\n"));
    checkconf("D/ns1/named.conf");

    expectRuns({"server", "set", "ns2", "catalog-follow", "192.0.2.1 port 5300"});
    const std::string follower = read("D/ns2/named.conf");
    EXPECT_TRUE(has(follower, "zone \"catalog.example.com.\" default-primaries { 192.0.2.1 port 5300; }")) << follower;
    EXPECT_TRUE(fs::is_directory(work() / "D/ns2/zones/catalog-zones"));
    checkconf("D/ns2/named.conf");
}

TEST_F(CliCatalog, RefusedValuesChangeNothing) {
    const auto before = snapshot(work());
    // A good first address does not save the list with a host name in it, and port 70000 is above
    // the limit of 65535.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"catalog-publish", "maybe"}, "catalog-publish takes yes or no."},
        {{"catalog-secondaries", "192.0.2.2,ns2.example.com"}, "The secondary \"ns2.example.com\" is not an address"},
        {{"catalog-follow", "192.0.2.1 port 70000"}, "The primary \"192.0.2.1 port 70000\" is not an address"},
        {{"catalog-zone", "my catalog"}, "\"my catalog\" is not a valid name for the catalog zone."},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> line{"server", "set", "ns1"};
        line.insert(line.end(), args.begin(), args.end());
        CliRun r = cli(line);
        EXPECT_EQ(r.code, 1) << args[0] << " " << args[1] << "\n" << r.err;
        EXPECT_TRUE(has(r.err, message)) << args[0] << " " << args[1] << "\n" << r.err;
    }
    EXPECT_TRUE(snapshot(work()) == before) << "a refused value changed files";
}

}  // namespace
