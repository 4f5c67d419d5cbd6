/*
 * Runs HttpClient against a LocalHttpServer on 127.0.0.1. SetUp registers routes before start(),
 * and each route stages one behaviour: a redirect, a redirect to another protocol, a slow answer,
 * a 500 with a body, a UTF-8 text, a large body, a header echo and a POST echo. Each test reads
 * one HttpResponse and checks its error kind, status, body and errorText together. The two plain
 * TEST cases use no fixture. One aims at addresses that cannot answer; the other builds a fresh
 * TLS server for each case from a new self-signed certificate.
 */
#include "platform/net/HttpClient.h"
#include "LocalHttpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Non-ASCII text served with an explicit UTF-8 charset, so the byte-for-byte comparison shows the
// body is not re-encoded.
const char kUtf8Text[] = "会员卡余额：100元";

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every route must be added before start(); the fixture's server is started once per test
        // and stopped when the fixture is destroyed.
        auto &routes = server_.server();
        routes.Get("/hello",
                   [](const httplib::Request &, httplib::Response &res) { res.set_content("hello", "text/plain"); });
        routes.Get("/redirect", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/hello"); });
        // Points a redirect at a file: URL, which the client must not follow.
        routes.Get("/to-file",
                   [](const httplib::Request &, httplib::Response &res) { res.set_redirect("file:///etc/hostname"); });
        routes.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            // Three times the 200 ms timeout used in ReportsATimeOut, so that test always sees its
            // deadline pass first.
            std::this_thread::sleep_for(600ms);
            res.set_content("late", "text/plain");
        });
        routes.Get("/fail", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            res.set_content("database down", "text/plain");
        });
        routes.Get("/utf8", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(kUtf8Text, "text/plain; charset=UTF-8");
        });
        routes.Get("/big", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(100'000, 'x'), "text/plain");
        });
        // Echoes three request headers joined by '|'; a header that never arrived echoes as an
        // empty field.
        routes.Get("/headers", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.get_header_value("User-Agent") + "|" + req.get_header_value("X-Trade") + "|"
                                + req.get_header_value("X-Evil"),
                            "text/plain");
        });
        // Echoes the Content-Type and the raw body so a test can compare them byte for byte.
        routes.Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "application/octet-stream");
        });
        server_.start();
    }

    QString url(const char *path) const { return server_.url(QString::fromLatin1(path)); }

    LocalHttpServer server_;
};

TEST_F(HttpClientTest, FollowsRedirectsOnlyWhenAsked)
{
    // With default options the 302 to /hello is followed and the final 200 is reported.
    const HttpResponse followed = HttpClient().Get(url("/redirect"));
    ASSERT_TRUE(followed.Ok()) << followed.errorText.toStdString();
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "hello");

    HttpOptions noRedirects;
    noRedirects.followRedirects = false;
    const HttpResponse kept = HttpClient(noRedirects).Get(url("/redirect"));
    // Without following, the 302 counts as a failed status rather than success.
    EXPECT_EQ(kept.error, HttpError::Status);
    EXPECT_EQ(kept.status, 302);
}

TEST_F(HttpClientTest, RefusesToFollowARedirectToAnotherProtocol)
{
    const HttpResponse response = HttpClient().Get(url("/to-file"));
    EXPECT_FALSE(response.Ok());
    // An empty body shows nothing was read from the file the redirect named.
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, ReportsATimeOut)
{
    HttpOptions quick;
    quick.timeout = 200ms;
    const HttpResponse response = HttpClient(quick).Get(url("/slow"));
    EXPECT_EQ(response.error, HttpError::Timeout);
    EXPECT_FALSE(response.errorText.isEmpty());
    // A timeout must leave a message but no partial data.
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, ReportsAServerErrorWithItsBody)
{
    const HttpResponse response = HttpClient().Get(url("/fail"));
    EXPECT_EQ(response.error, HttpError::Status);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "database down");
    // The error text names the status code, here 500.
    EXPECT_TRUE(response.errorText.contains("500"));
}

TEST_F(HttpClientTest, KeepsAUtf8BodyAsBytesWithItsCharset)
{
    const HttpResponse response = HttpClient().Get(url("/utf8"));
    ASSERT_TRUE(response.Ok());
    // Charset() reports the parameter in lower case, though the server sent "UTF-8".
    EXPECT_EQ(response.Charset(), "utf-8");
    EXPECT_EQ(QString::fromUtf8(response.body), QString::fromUtf8(kUtf8Text));
}

TEST_F(HttpClientTest, StopsAnAnswerLargerThanTheLimit)
{
    HttpOptions small;
    small.maxBodyBytes = 1000;
    const HttpResponse response = HttpClient(small).Get(url("/big"));
    EXPECT_EQ(response.error, HttpError::TooLarge);
    // 100,000 bytes against a 1000-byte limit: the whole body is dropped, not cut to the limit.
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, SendsUserAgentAndHeadersWithoutLetALineBreakAddAHeader)
{
    HttpOptions options;
    options.userAgent = "Mozilla/5.0";
    // The header value carries a CR LF followed by what would be a second header line.
    const HttpResponse response = HttpClient(options).Get(url("/headers"), {{"X-Trade", "T1\r\nX-Evil: 1"}});
    ASSERT_TRUE(response.Ok());
    // The CR and the LF each became a space, so the text stays inside X-Trade and no X-Evil header
    // reached the server, which echoes it as an empty last field.
    EXPECT_EQ(response.body, "Mozilla/5.0|T1  X-Evil: 1|");
}

TEST_F(HttpClientTest, PostsABinaryBodyWithItsContentType)
{
    // The explicit length of 8 keeps the NUL byte and the 0xFF after it, which a C-string
    // constructor would stop before.
    const QByteArray body("a=1&b=\0\xFF", 8);
    const HttpResponse response = HttpClient().Post(url("/echo"), body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(response.Ok());
    EXPECT_EQ(response.body, "application/x-www-form-urlencoded|" + body);
}

TEST(HttpClient, ReportsConnectionFailuresAndForbiddenProtocols)
{
    struct Case {
        const char *url;
        HttpError error;
    };
    // Port 1 yields a connection failure; the non-HTTP schemes are reported as Other.
    const Case cases[] = {
        {"http://127.0.0.1:1/", HttpError::Connection},   // nothing listens on port 1
        {"file:///etc/hostname", HttpError::Other},
        {"ftp://127.0.0.1/", HttpError::Other},
    };
    for (const Case &c : cases) {
        const HttpResponse response = HttpClient().Get(QString::fromLatin1(c.url));
        EXPECT_EQ(response.error, c.error) << c.url;
        EXPECT_FALSE(response.errorText.isEmpty()) << c.url;
        EXPECT_TRUE(response.body.isEmpty()) << c.url;
    }
}

TEST(HttpClient, VerifiesTheServerCertificate)
{
    struct Case {
        const char *subjectAltName;
        bool trustIt;
        HttpError error;
    };
    const Case cases[] = {
        {"IP:127.0.0.1", false, HttpError::Certificate},   // self-signed, unknown to the system
        {"DNS:localhost", true, HttpError::Certificate},   // trusted but for another name
        {"IP:127.0.0.1", true, HttpError::None},
    };
    for (const Case &c : cases) {
        // A new temporary folder per case, so each case writes its own cert.pem and key.pem,
        // removed when the iteration ends.
        QTemporaryDir folder;
        const SelfSignedCertificate files = MakeSelfSignedCertificate(folder.path(), c.subjectAltName);
        LocalHttpServer server(files.certificateFile, files.keyFile);
        server.server().Get(
            "/hello", [](const httplib::Request &, httplib::Response &res) { res.set_content("hello", "text/plain"); });
        server.start();
        HttpOptions options;
        if (c.trustIt)
            options.caFile = files.certificateFile;
        const HttpResponse response = HttpClient(options).Get(server.url("/hello"));
        EXPECT_EQ(response.error, c.error) << c.subjectAltName << ' ' << response.errorText.toStdString();
        // A failed handshake must leave the body empty.
        EXPECT_EQ(response.body, c.error == HttpError::None ? "hello" : "") << c.subjectAltName;
    }
}

}
