// Shared pieces of the registration tests: a working state whose current
// directory and data folder are a temporary folder, forms with a fixed "Processed " stamp, and
// an SMTP sink on 127.0.0.1 (Debian's python3-aiosmtpd, run by
// /usr/bin/python3) that stores every message it receives in a maildir.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "platform/files.h"
#include "registration/regitems.h"
#include "tests/support/peer_process.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin::testing {

struct RegFixture {
    RegFixture() : ws(prompter) {
        ws.cwd = dir.path().string();
        ws.datafolder = dir.path();
        ws.settingsFile = dir / "config" / "settings.ini";
        forms.stamp = [this] { return stamp; };
    }

    std::string file(const std::string& rel) const { return dir.read(rel); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(dir / rel); }
    std::vector<std::string> lines(const std::string& rel) const { return platform::splitLines(file(rel)); }

    TempDir dir;
    ScriptedPrompter prompter;
    Workspace ws;
    RegistrationForms forms;
    std::string stamp = "3/4/25 2:05:09 PM";
};

// One message as the sink stored it: its header lines by name (the last of a
// name wins) and its body lines.
struct SunkMail {
    std::map<std::string, std::string> headers;
    std::vector<std::string> body;
    std::string raw;
};

class SmtpSink {
public:
    explicit SmtpSink(const std::filesystem::path& maildir) : maildir_(maildir) {
        port_ = freeLoopbackPort();
        log_ = maildir.parent_path() / ("smtpsink-" + std::to_string(port_) + ".log");
        peer_.startPython(
            "aiosmtpd",
            {"-n", "-l", "127.0.0.1:" + std::to_string(port_), "-c", "aiosmtpd.handlers.Mailbox", maildir.string()},
            log_, port_);
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool running() const { return peer_.running(); }
    const std::string& error() const { return peer_.error(); }
    int port() const { return port_; }

    // The messages delivered so far.
    std::vector<SunkMail> messages() const {
        std::vector<SunkMail> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(maildir_ / "new", ec)) {
            SunkMail m;
            m.raw = platform::readFile(e.path()).value_or("");
            auto lines = platform::splitLines(m.raw);
            size_t i = 0;
            std::string last;
            for (; i < lines.size() && !lines[i].empty(); ++i) {
                const std::string& l = lines[i];
                if ((l[0] == ' ' || l[0] == '\t') && !last.empty()) {
                    m.headers[last] += l;
                    continue;
                }
                size_t colon = l.find(':');
                if (colon == std::string::npos) continue;
                last = l.substr(0, colon);
                size_t v = l.find_first_not_of(' ', colon + 1);
                m.headers[last] = v == std::string::npos ? "" : l.substr(v);
            }
            if (i < lines.size()) m.body.assign(lines.begin() + long(i) + 1, lines.end());
            out.push_back(std::move(m));
        }
        return out;
    }

private:
    std::filesystem::path maildir_, log_;
    int port_ = 0;
    PeerProcess peer_;
};

}  // namespace vardolin::testing
