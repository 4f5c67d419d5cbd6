/*
 * Tests HttpGet and HttpGetForm against a local server that has one route per behaviour. The
 * routes echo the User-Agent, redirect, send UTF-8 bodies with and without a charset label, send a
 * GBK body, fail with status 500, and at /mm/ echo uid, pwd, the parameter count and the
 * Content-Type. HttpGet is expected to follow redirects, decode the body, and give an empty string
 * on failure. HttpGetForm is expected to send its lines as a query, not follow redirects, and
 * answer "error" on failure.
 */
#include "core/data/WebUtils.h"
#include "tests/platform/net/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace {

const char kUtf8Text[] = "充值成功：100元";
const char kGbkText[] = "\xB3\xE4\xD6\xB5";   // 充值 in GBK

class WebHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &routes = server_.server();
        routes.Get("/agent", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.get_header_value("User-Agent"), "text/plain");
        });
        // Points to /agent, so a followed redirect ends on the User-Agent echo.
        routes.Get("/redirect", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/agent"); });
        routes.Get("/utf8-unlabelled",
                   [](const httplib::Request &, httplib::Response &res) { res.set_content(kUtf8Text, "text/plain"); });
        routes.Get("/utf8", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(kUtf8Text, "application/json; charset=utf-8");
        });
        routes.Get("/gbk",
                   [](const httplib::Request &, httplib::Response &res) { res.set_content(kGbkText, "text/plain"); });
        routes.Get("/fail", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            // A body comes with the 500, so a result that took the body despite the status would
            // show as "103".
            res.set_content("103", "text/plain");
        });
        routes.Get("/mm/", [](const httplib::Request &req, httplib::Response &res) {
            const std::string answer = req.get_param_value("uid") + "|" + req.get_param_value("pwd") + "|"
                                       + std::to_string(req.params.size()) + "|" + req.get_header_value("Content-Type");
            res.set_content(answer, "text/plain");
        });
        server_.start();
    }

    QString url(const char *path) const { return server_.url(QString::fromLatin1(path)); }

    LocalHttpServer server_;
};

TEST_F(WebHttpTest, HttpGetFollowsRedirectsWithItsUserAgent)
{
    // The echoed agent proves the header was sent again on the request that followed the redirect.
    EXPECT_EQ(HttpGet(url("/redirect"), false), QStringLiteral("Mozilla/5.0"));
}

TEST_F(WebHttpTest, HttpGetDecodesTheBody)
{
    // The body carries no charset label and is still decoded as UTF-8.
    EXPECT_EQ(HttpGet(url("/utf8-unlabelled"), true), QString::fromUtf8(kUtf8Text));
    EXPECT_EQ(HttpGet(url("/utf8"), false), QString::fromUtf8(kUtf8Text));
    // The GBK bytes come unlabelled and must still decode to the two characters.
    EXPECT_EQ(HttpGet(url("/gbk"), false), QString::fromUtf8("充值"));
}

TEST_F(WebHttpTest, HttpGetGivesNothingOnFailure)
{
    EXPECT_EQ(HttpGet(url("/fail"), false), QString());
    // Nothing is expected to listen on port 1 of the loopback, so this covers a failed connection.
    EXPECT_EQ(HttpGet(QStringLiteral("http://127.0.0.1:1/"), true), QString());
}

TEST_F(WebHttpTest, HttpGetFormSendsTheLinesAsAnEncodedQuery)
{
    EXPECT_EQ(HttpGetForm(url("/mm/"), {"uid=shop&1", "pwd=900150983CD24FB0D6963F7D28E17F72"}),
              QStringLiteral("shop&1|900150983CD24FB0D6963F7D28E17F72|2|application/x-www-form-urlencoded"));
    // A parameter already in the URL is kept alongside the line, giving two parameters.
    EXPECT_EQ(HttpGetForm(url("/mm/?uid=a"), {"pwd=b"}), QStringLiteral("a|b|2|application/x-www-form-urlencoded"));
    EXPECT_EQ(HttpGetForm(url("/mm/?uid=a&pwd=b")), QStringLiteral("a|b|2|application/x-www-form-urlencoded"));
}

TEST_F(WebHttpTest, HttpGetFormAnswersErrorOnFailure)
{
    EXPECT_EQ(HttpGetForm(url("/fail")), QStringLiteral("error"));
    // Port 1 on the loopback covers a connection that fails outright.
    EXPECT_EQ(HttpGetForm(url("/redirect")), QStringLiteral("error"));   // redirects are not followed
    EXPECT_EQ(HttpGetForm(QStringLiteral("http://127.0.0.1:1/")), QStringLiteral("error"));
}

}
