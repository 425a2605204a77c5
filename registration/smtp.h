// Registration mail: one plain-text message to one recipient, sent by SMTP
// (libcurl) to the server of the mail settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

struct MailMessage {
    std::string recipient;  // address only
    std::string subject;
    std::vector<std::string> body;  // lines
};

// The message as it goes over the wire (headers, blank line, body; CR LF
// line ends): From with the sender's name and address, To, Subject, Date,
// MIME-Version and Content-Type "text/plain". Header values lose any line
// break; texts outside ASCII are carried as UTF-8 encoded words. Each body
// line ends in CR LF, and a lone CR or LF inside it becomes a CR LF break too.
// `date` is the Date header's value.
std::string ComposeMail(const MailSender& sender, const MailMessage& message, std::string_view date);

// The current time as an RFC 5322 date ("Tue, 04 Mar 2025 14:05:09 +0100").
std::string MailDateNow();

// The port of the dialog with the mail server.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Opens the connection, sends the one message, closes; returns only when
    // done. An empty text means sent; otherwise the error, with the server's
    // last reply when there was one.
    virtual std::string send(const MailSender& sender, const MailMessage& message) = 0;
};

// SMTP through libcurl, without authentication, on the sender's port. The
// dialog turns to TLS (STARTTLS) whenever the server offers it, the server's
// certificate verified against the system's certificate authorities; with
// `requireTls` set, a server that does not offer it gets no message.
class SmtpTransport : public MailTransport {
public:
    std::string send(const MailSender& sender, const MailMessage& message) override;

    int port = 0;        // not 0: this port instead of the sender's (tests)
    std::string caFile;  // not empty: the certificate authorities to trust instead (tests)
    long connectTimeoutSeconds = 30;
    long timeoutSeconds = 300;
};

// Checks used before anything is sent: a server name made of letters, digits,
// ".", "-", "_" (or an IPv6 address); an address without blanks, control
// characters or angle brackets. Each returns an empty text or the reason.
std::string CheckMailServer(std::string_view server);
std::string CheckMailAddress(std::string_view what, std::string_view address, bool mayBeEmpty);

}  // namespace vardolin
