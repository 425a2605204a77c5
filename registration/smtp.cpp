/*
 * Turns a registration message into mail text and hands it to an SMTP server through libcurl.
 * SmtpTransport::send first checks the server and both addresses, then composes the whole message
 * in memory and lets libcurl pull it piece by piece through readBody. Meanwhile watchReplies notes
 * the server's replies, so that a failure can be reported with the last of them. The small helpers
 * at the top bring header values into a form that mail headers allow.
 */
#include "registration/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>

#include "platform/curlglobal.h"

namespace vardolin {

namespace {

bool isAscii(std::string_view s) {
    // The bytes are taken as unsigned: as signed char, a byte of a UTF-8 sequence would be
    // negative and pass for ASCII.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Header values are single lines: every line break becomes a blank.
std::string oneLine(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, so "a\r\nb" becomes "a b" with a single blank.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string base64(std::string_view in) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes form a 24-bit number that is cut into four 6-bit table indexes: "Man" is
    // 0x4D616E and gives 19, 22, 5, 46, that is "TWFu". The test adds to `i` because in.size() - 2
    // would wrap around for shorter inputs.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // A rest of one or two bytes is padded to four characters: "M" becomes "TQ==", "Ma" becomes
    // "TWE=".
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// UTF-8 encoded words of at most 45 bytes of text each (60 characters of
// base64), never splitting a character, folded onto lines of their own.
std::string encodedWords(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // text[i + n] is the first byte left for the next word; while it is a UTF-8 continuation
        // byte, the cut moves back. With 44 letters followed by a two-byte character, n drops from
        // 45 to 44 and the character goes whole into the second word. Stopping at 1 keeps the
        // outer loop moving even on malformed text.
        size_t n = std::min<size_t>(45, text.size() - i);
        while (i + n < text.size() && n > 1 && ((unsigned char)text[i + n] & 0xC0) == 0x80) --n;
        // The blank after the break marks a continued header line; mail readers drop the white
        // space between adjacent encoded words, so the pieces join up again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string headerText(std::string_view value) {
    std::string v = oneLine(value);
    return isAscii(v) ? v : encodedWords(v);
}

std::string displayName(std::string_view name) {
    std::string v = oneLine(name);
    // Encoded words are not recognized inside quotes, so a name outside ASCII goes out unquoted.
    // An ASCII name is quoted, which lets it hold a comma without being read as two addresses.
    if (!isAscii(v)) return encodedWords(v);
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Upload {
    std::string data;
    size_t pos = 0;
};

// libcurl calls this until it returns 0, which ends the message. A text of 100 bytes read through
// a 64-byte buffer gives 64, 36 and then 0; `pos` never passes the end of the data, so the
// subtraction cannot wrap.
size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t n = std::min(size * count, up->data.size() - up->pos);
    std::copy_n(up->data.data() + up->pos, n, buffer);
    up->pos += n;
    return n;
}

// Keeps the server's last reply line.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Each line that is not empty replaces the one before, so of a reply of several lines the last
    // remains.
    if (!line.empty()) *static_cast<std::string*>(user) = line;
    return 0;
}

bool isIpv6(std::string_view s) { return s.find(':') != std::string_view::npos; }

}  // namespace

std::string CheckMailServer(std::string_view server) {
    if (server.empty()) return "no SMTP server is set (\"SMTP Server:\" on the Setup page)";
    bool v6 = isIpv6(server);
    for (unsigned char c : server) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || (v6 && c == ':');
        if (!ok) return "the SMTP server name \"" + std::string(server) + "\" is not a host name or address";
    }
    return {};
}

// `what` names the party in the reason. An empty sender may pass, as it becomes "<>", the empty
// return path that SMTP allows. Bytes from 0x80 up pass too, because they are compared as
// unsigned.
std::string CheckMailAddress(std::string_view what, std::string_view address, bool mayBeEmpty) {
    if (address.empty()) return mayBeEmpty ? std::string() : "no " + std::string(what) + " address is set";
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>')
            return "the " + std::string(what) + " address \"" + oneLine(address) + "\" is not a mail address";
    return {};
}

std::string ComposeMail(const MailSender& sender, const MailMessage& message, std::string_view date) {
    std::string m;
    auto header = [&](std::string_view name, std::string_view value) {
        m += name;
        m += ": ";
        m += value;
        m += "\r\n";
    };
    std::string from = "<" + oneLine(sender.fromAddress) + ">";
    if (!sender.fromName.empty()) from = displayName(sender.fromName) + " " + from;
    header("From", from);
    header("To", "<" + oneLine(message.recipient) + ">");
    header("Subject", headerText(message.subject));
    header("Date", date);
    header("MIME-Version", "1.0");
    // One line outside ASCII is enough to declare the whole body as UTF-8 with 8bit encoding; the
    // subject has no say in this, since it carries its own encoding.
    bool ascii = true;
    for (const std::string& l : message.body) ascii = ascii && isAscii(l);
    header("Content-Type", ascii ? "text/plain; charset=US-ASCII" : "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", ascii ? "7bit" : "8bit");
    header("X-Mailer", "Vardolin 2.13");
    m += "\r\n";
    // Every line break inside a line - a lone CR, a lone LF or CR LF - goes
    // out as CR LF, so the server sees the same lines as the view holds, and
    // a "." after a lone CR or LF cannot pass for the end of the data. The
    // mail client doubles the "." that begins a line (RFC 5321 4.5.2) and the
    // server takes it off again.
    for (const std::string& l : message.body) {
        for (size_t i = 0; i < l.size(); ++i) {
            const char c = l[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < l.size() && l[i + 1] == '\n') ++i;
                m += "\r\n";
            } else {
                m += c;
            }
        }
        m += "\r\n";
    }
    return m;
}

std::string MailDateNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Mail dates need the English names, whereas strftime's %a and %b would follow the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The offset comes in seconds east of UTC and is turned into minutes. For -12600 that is -210;
    // with the sign taken off first, 210 / 60 and 210 % 60 give "-0330".
    long off = tm.tm_gmtoff / 60;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 60, off % 60);
    return buf;
}

std::string SmtpTransport::send(const MailSender& sender, const MailMessage& message) {
    if (std::string e = CheckMailServer(sender.server); !e.empty()) return e;
    if (std::string e = CheckMailAddress("recipient", message.recipient, false); !e.empty()) return e;
    if (std::string e = CheckMailAddress("sender", sender.fromAddress, true); !e.empty()) return e;

    platform::ensureCurlGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return "the mail client could not be started";

    const std::string host = isIpv6(sender.server) ? "[" + sender.server + "]" : sender.server;
    const int serverPort = port ? port : sender.port;
    if (serverPort < 1 || serverPort > 65535) return "the SMTP port " + std::to_string(serverPort) + " is not a port";
    const std::string url = "smtp://" + host + ":" + std::to_string(serverPort);
    const std::string from = "<" + sender.fromAddress + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + message.recipient + ">").c_str());

    // libcurl keeps only the addresses of `upload`, `lastReply` and `errbuf`, so all three have to
    // live until the transfer is over.
    Upload upload;
    upload.data = ComposeMail(sender, message, MailDateNow());
    std::string lastReply;
    char errbuf[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Without the upload option libcurl would ask the server to verify the recipient instead of
    // sending a message.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    // STARTTLS when the server offers it, and only then unless it is required.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, sender.requireTls ? (long)CURLUSESSL_ALL : (long)CURLUSESSL_TRY);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // The dialog is watched only for the server's replies, to report the
    // last one when the send fails; nothing of it is logged.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &lastReply);
    // The debug function is called only in verbose mode; since it is set, the dialog goes there
    // and not to stderr.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) return {};
    if (rc == CURLE_USE_SSL_FAILED) {
        std::string error = "the SMTP server does not offer STARTTLS, which the mail settings require";
        if (!lastReply.empty()) error += "\nServer reply: " + lastReply;
        return error;
    }

    // `errbuf` starts out empty and stays so when libcurl has no details to give; the general text
    // for the code stands in then.
    std::string error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    if (!lastReply.empty()) error += "\nServer reply: " + lastReply;
    return error;
}

}  // namespace vardolin
