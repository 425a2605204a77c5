// vardolin-cli server set: the BIND 9 settings of a server, checked, stored,
// and the server's named.conf written again with them.
#include "tests/cli/cli_fixture.h"

#include "platform/process.h"

namespace fs = std::filesystem;
using namespace vardolin;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts each test with a server ns1 whose boot directory is D/ns1, the place conf() looks in. The
// tests change settings through the command line and then judge the result by the text of the
// generated named.conf.
class CliBind9 : public Cli {
protected:
    fs::path conf() const { return work() / "D/ns1/named.conf"; }
    // An unreadable file yields "<missing>", so a text check on it fails with a message instead of
    // dereferencing an empty optional.
    std::string confText() const { return platform::readFile(conf()).value_or("<missing>"); }

    void SetUp() override {
        Cli::SetUp();
        expectRuns({"setup", "email", "hostmaster@example.com"});
        expectRuns(
            {"server", "create", "ns1", "--domain", "example.com", "--boot-dir", "D/ns1", "--data-dir", "D/ns1/zones"});
    }
};

// The user's script: each setting lands in named.conf, the zone created next
// is in it too, and BIND loads every zone of it.
TEST_F(CliBind9, SettingsOfTheScriptReachNamedConf) {
    ASSERT_TRUE(fs::exists(conf())) << "the new server has its named.conf";
    ASSERT_TRUE(fs::exists(work() / "D/ns1/rndc.key"));
    expectRuns({"server", "set", "ns1", "listen-address", "127.0.0.1"});
    expectRuns({"server", "set", "ns1", "listen-port", "5399"});
    expectRuns({"server", "set", "ns1", "notify", "no"});
    expectRuns({"server", "set", "ns1", "rndc-port", "5398"});
    expectRuns({"zone", "create", "example.com", "--ns", "ns1.example.com.", "--host", "ns1=192.0.2.1", "--host",
                "www=192.0.2.10"});
    // Read once after the last change, so the same text must hold all the settings together; a
    // later command that dropped an earlier setting would show here.
    const std::string text = confText();
    for (const char* piece : {"\tlisten-on port 5399 { 127.0.0.1; };\n", "\tnotify no;\n",
                              "\tinet 127.0.0.1 port 5398 allow { 127.0.0.1; } keys { \"vardolin-ns1\"; };\n",
                              "zone \"example.com\" {\n\ttype primary;\n\tfile \"example.com.DNS\";\n};\n"})
        EXPECT_TRUE(has(text, piece)) << piece << "\n---\n" << text;

    // Without a value the command prints the stored one, here the 5399 set above.
    CliRun shown = cli({"server", "set", "ns1", "listen-port"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.out, "5399\n");
    EXPECT_EQ(cli({"server", "set", "ns1", "notify"}).out, "no\n");

    // The skip leaves the test at this point, so the text checks above count even where BIND's
    // tools are not installed.
    auto program = platform::findProgram("named-checkconf");
    if (!program) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    std::string out;
    // With -z the tool also loads the primary zones named in the file, so a faulty zone file fails
    // here too, not just bad syntax in named.conf.
    platform::ProcessResult r = platform::runCaptured(*program, {"-z", conf().string()}, out);
    EXPECT_EQ(r.exitCode, 0) << out << "\n" << text;
}

// Values that are refused, with the reason; the settings and named.conf stay.
TEST_F(CliBind9, RefusedValuesChangeNothing) {
    // 0 and 65536 lie just outside the two ends of the port range, and 53a shows that a leading
    // number is not enough.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"listen-port", "0"}, "is not a number from 1 to 65535"},
        {{"listen-port", "65536"}, "is not a number from 1 to 65535"},
        {{"rndc-port", "53a"}, "is not a number from 1 to 65535"},
        {{"notify", "maybe"}, "is neither yes nor no"},
        {{"system-service", "1"}, "is neither yes nor no"},
        {{"listen-address", "127.0.0.256"}, "is not an IPv4 or IPv6 address"},
        {{"rndc-address", "localhost"}, "is not an IPv4 or IPv6 address"},
        {{"rndc-key", "no/such/key"}, "does not exist"},
    };
    // Taken once, before the first refused command; the comparison below therefore covers the
    // eight table cases as well as the unknown field and the unknown server.
    const auto before = snapshot(work());
    for (const auto& [args, message] : cases) {
        std::vector<std::string> line{"server", "set", "ns1"};
        line.insert(line.end(), args.begin(), args.end());
        CliRun r = cli(line);
        EXPECT_EQ(r.code, 1) << args[0] << " " << args[1] << "\n" << r.err;
        EXPECT_TRUE(has(r.err, message)) << args[0] << " " << args[1] << "\n" << r.err;
    }
    CliRun unknown = cli({"server", "set", "ns1", "color", "blue"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(has(unknown.err, "unknown server field 'color'")) << unknown.err;
    CliRun nosuch = cli({"server", "set", "ns9", "notify", "no"});
    EXPECT_EQ(nosuch.code, 1);
    EXPECT_TRUE(has(nosuch.err, "Server record not found.")) << nosuch.err;
    EXPECT_TRUE(snapshot(work()) == before) << "a refused value changed files";

    // The accepted forms: an IPv6 address, "any", a key file of the user's.
    expectRuns({"server", "set", "ns1", "listen-address", "::1"});
    // The port is 53 because this test never stores a listen-port. An IPv6 address alone turns
    // IPv4 listening off with none.
    EXPECT_TRUE(has(confText(), "\tlisten-on { none; };\n\tlisten-on-v6 port 53 { ::1; };\n")) << confText();
    expectRuns({"server", "set", "ns1", "listen-address", "any"});
    EXPECT_TRUE(has(confText(), "\tlisten-on port 53 { any; };\n")) << confText();
    const std::string key = "key \"mine\" { algorithm hmac-sha256; secret \"c2VjcmV0\"; };\n";
    dir.write("work/keys/mine.key", key);
    expectRuns({"server", "set", "ns1", "rndc-key", "keys/mine.key"});
    // The key was given as a relative path but is reported as a full path under work().
    EXPECT_EQ(cli({"server", "set", "ns1", "rndc-key"}).out, (work() / "keys/mine.key").string() + "\n");
    // The key's name in named.conf is now mine, where the server's own key appears as
    // vardolin-ns1.
    EXPECT_TRUE(has(confText(), "keys { \"mine\"; }")) << confText();
}

}  // namespace
