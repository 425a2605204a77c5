// A new user's whole journey from a script, on a fresh settings store: a
// server and a zone, its BIND 9 started by "server start" and answering dig,
// a host added and reloaded, the statistics shown, the server stopped. The
// server runs in a private network of this test (only 127.0.0.1 exists
// there), so whatever named looks up on its own reaches no other computer.
#include "tests/cli/cli_fixture.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "tests/ndc/named_peer.h"
#include "tests/support/peer_process.h"

namespace fs = std::filesystem;
using namespace vardolin;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// This thread (and every process it starts) in a network namespace of its
// own with the loopback interface up, until the object goes.
class PrivateNetwork {
public:
    PrivateNetwork() {
        old_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (old_ < 0 || ::unshare(CLONE_NEWNET) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        entered_ = true;
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        if (s < 0 || ::ioctl(s, SIOCGIFFLAGS, &ifr) != 0) error_ = std::strerror(errno);
        ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
        if (error_.empty() && ::ioctl(s, SIOCSIFFLAGS, &ifr) != 0) error_ = std::strerror(errno);
        if (s >= 0) ::close(s);
    }
    ~PrivateNetwork() {
        if (entered_) (void)::setns(old_, CLONE_NEWNET);
        if (old_ >= 0) ::close(old_);
    }
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Empty when the private network is in place.
    const std::string& error() const { return error_; }

private:
    int old_ = -1;
    bool entered_ = false;
    std::string error_;
};

class CliJourney : public Cli {
protected:
    fs::path conf() const { return work() / "D/ns1/named.conf"; }

    void SetUp() override {
        Cli::SetUp();
        if (auto missing = vardolin::testing::missingBindProgram(); !missing.empty())
            GTEST_SKIP() << missing << " is not installed (BIND 9: the bind9 and bind9-dnsutils packages)";
        network_.emplace();
        if (!network_->error().empty())
            GTEST_SKIP() << "no private network for the server (" << network_->error()
                         << "): it needs the right to make a network namespace";
        dnsPort = vardolin::testing::freeLoopbackPort();
        do ctlPort = vardolin::testing::freeLoopbackPort();
        while (ctlPort == dnsPort);
    }

    // The server stops even when a step failed.
    void TearDown() override {
        if (network_ && network_->error().empty()) vardolin::testing::killNamedWith(conf());
        network_.reset();
        Cli::TearDown();
    }

    int dnsPort = 0, ctlPort = 0;

private:
    std::optional<PrivateNetwork> network_;
};

TEST_F(CliJourney, ServerCreatedStartedReloadedAndStoppedFromTheCommandLine) {
    ASSERT_TRUE(fs::exists(fs::path(VARDOLIN_CLI).parent_path() / "ndc.exe")) << "ndc.exe is built beside vardolin-cli";
    const std::string port = std::to_string(dnsPort);
    expectRuns({"setup", "email", "hostmaster@example.com"});
    expectRuns(
        {"server", "create", "ns1", "--domain", "example.com", "--boot-dir", "D/ns1", "--data-dir", "D/ns1/zones"});
    expectRuns({"server", "set", "ns1", "listen-address", "127.0.0.1"});
    expectRuns({"server", "set", "ns1", "listen-port", port});
    expectRuns({"server", "set", "ns1", "notify", "no"});
    expectRuns({"server", "set", "ns1", "rndc-port", std::to_string(ctlPort)});
    expectRuns({"zone", "create", "example.com", "--ns", "ns1.example.com.", "--host", "ns1=192.0.2.1", "--host",
                "www=192.0.2.10"});
    vardolin::testing::Ran check =
        vardolin::testing::runWith(*vardolin::testing::bindProgram("named-checkconf"), {"-z", conf().string()});
    EXPECT_EQ(check.code, 0) << check.output;

    // Before the server runs, a command it must answer fails with ndc.exe's words.
    CliRun r = cli({"server", "reload"});
    EXPECT_NE(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "ndc.exe: rndc reload failed: ")) << r.err;
    EXPECT_EQ(r.err.find("ndc.exe: "), r.err.rfind("ndc.exe: ")) << "said once\n" << r.err;
    EXPECT_FALSE(has(r.err, "Database Reloaded.")) << r.err;

    r = cli({"server", "start"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Server Started.")) << r.err;
    EXPECT_EQ(vardolin::testing::digA(dnsPort, "www.example.com"), std::vector<std::string>{"192.0.2.10"});

    expectRuns({"record", "add", "example.com", "A", "new", "192.0.2.20"});
    r = cli({"server", "reload"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(vardolin::testing::digA(dnsPort, "new.example.com"), std::vector<std::string>{"192.0.2.20"});

    r = cli({"server", "stats"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "+++ Statistics Dump +++")) << r.out;
    EXPECT_TRUE(has(r.out, "--- Statistics Dump ---")) << r.out;

    r = cli({"server", "stop"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(vardolin::testing::canConnect(dnsPort));
    EXPECT_TRUE(vardolin::testing::processesWithArgument(conf().string()).empty());
}

}  // namespace
