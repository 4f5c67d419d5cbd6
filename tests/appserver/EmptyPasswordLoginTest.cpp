// The server's login of an operator without a stored password (a new one,
// an imported one): nothing opens a session until one is set, and an
// operator with a password is refused an empty one.
#include "ServerFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/LinkErrors.h"
#include "platform/sqlengine/SqlConnection.h"

TEST_F(AppServerTest, AnOperatorWithoutAStoredPasswordOpensNoSession)
{
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID,CODE,NAME,PASSWORD) values('E9','009',N'王五',NULL),"
                               "('E10','010',N'赵六','')");
    const struct {
        const char *code;
        const char *password;
        bool opens;
    } cases[] = {
        {"009", "", false},      {"009", "x", false},     {"010", "", false},
        {"010", "x", false},     {"001", "", false},      {"001", "  ", false},
        {"001", "wrong", false}, {"001", "306142", true}, {"' or ''='", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " '" + c.password + "'");
        DBConnection connection;
        SetNetworkParams(connection, QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        if (c.opens) {
            EXPECT_NO_THROW(connection.Open());
            EXPECT_TRUE(connection.Connected());
        } else {
            EXPECT_THROW(connection.Open(), LoginRefusedError);
            EXPECT_FALSE(connection.Connected());
        }
    }
}
