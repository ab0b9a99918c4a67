#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "PgTestServer.h"
#include "platform/Exception.h"

namespace tavrio::testing {
namespace {

// A port of 127.0.0.1 that nothing listens on: one the system just handed out and took back.
std::string UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return std::to_string(ntohs(address.sin_port));
}

// Sets TAVRIO_PASSWORD for one scope.
class TPasswordVariable {
public:
    explicit TPasswordVariable(const std::string& value) {
        ::setenv("TAVRIO_PASSWORD", value.c_str(), 1);
    }
    ~TPasswordVariable() { ::unsetenv("TAVRIO_PASSWORD"); }
};

using PgConnectTest = PgServerTest;

TEST_F(PgConnectTest, LogsOnWithThePasswordFromEachSource) {
    const std::string password = Server().LoginPassword;
    ASSERT_FALSE(password.empty());
    {
        TPgConnection conn;
        conn.Open(Server().LoginUri(), password);
        EXPECT_EQ(conn.QueryValue("SELECT current_user"), "tavrio_login");
        EXPECT_EQ(conn.Database(), "tavrio");
        EXPECT_EQ(conn.Host(), "127.0.0.1");
        EXPECT_EQ(conn.Port(), Server().Port);
    }
    {
        TPasswordVariable variable(password);
        TPgConnection conn;
        conn.Open("host=127.0.0.1 port=" + Server().Port + " dbname=tavrio user=tavrio_login");
        EXPECT_EQ(conn.QueryValue("SELECT current_user"), "tavrio_login");
    }
    {
        // A password given to Open wins over a wrong one in the connection text.
        TPgConnection conn;
        conn.Open("postgresql://tavrio_login:wrong@127.0.0.1:" + Server().Port + "/tavrio",
                  password);
        EXPECT_EQ(conn.QueryValue("SELECT current_user"), "tavrio_login");
    }
    {
        // Over the socket in the server's folder, as the superuser, no password at all.
        TPgConnection conn;
        conn.Open("host=" + Server().Dir + " port=" + Server().Port + " dbname=tavrio user=tavrio");
        EXPECT_EQ(conn.QueryValue("SELECT 1 + 1"), "2");
    }
}

TEST_F(PgConnectTest, FailuresNameHostAndDatabaseButNeverThePassword) {
    const std::string secret = "Wr0ng-Pa55word";
    const std::string port = Server().Port;
    struct TCase {
        const char* Name;
        std::string Conninfo;
        std::string Password;
        std::string Database;
        std::string Reason;
    } const cases[] = {
        {"server down", "postgresql://tavrio_login@127.0.0.1:" + UnusedPort() + "/tavrio", secret,
         "\"tavrio\"", "refused"},
        {"wrong password", Server().LoginUri(), secret, "\"tavrio\"",
         "password authentication failed for user \"tavrio_login\""},
        {"wrong password in the URI",
         "postgresql://tavrio_login:" + secret + "@127.0.0.1:" + port + "/tavrio", "", "\"tavrio\"",
         "password authentication failed"},
        {"wrong password in a keyword string",
         "host=127.0.0.1 port=" + port + " dbname=tavrio user=tavrio_login password=" + secret, "",
         "\"tavrio\"", "password authentication failed"},
        {"no such database", "postgresql://tavrio@127.0.0.1:" + port + "/nosuchdb", secret,
         "\"nosuchdb\"", "database \"nosuchdb\" does not exist"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPgConnection conn;
        try {
            conn.Open(c.Conninfo, c.Password);
            ADD_FAILURE() << "connected";
        } catch (const TException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("the database " + c.Database), std::string::npos) << message;
            EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
            EXPECT_EQ(message.find(secret), std::string::npos) << message;
        }
        EXPECT_FALSE(conn.IsOpen());
    }
}

TEST_F(PgConnectTest, StatementsFailWithTheServersReason) {
    try {
        Conn.Execute("SELECT * FROM no_such_table");
        ADD_FAILURE() << "ran";
    } catch (const TException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("relation \"no_such_table\" does not exist"), std::string::npos)
            << message;
        EXPECT_NE(message.find("the database \"tavrio\" on 127.0.0.1:" + Server().Port),
                  std::string::npos)
            << message;
    }
    // The connection goes on.
    EXPECT_EQ(Conn.QueryValue("SELECT 'still here'"), "still here");
}

}  // namespace
}  // namespace tavrio::testing
