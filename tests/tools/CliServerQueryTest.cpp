// tavrio-cli query against a throw-away PostgreSQL server: the SQL as written, rows as CSV,
// "N Affected", and the failures with their exit codes, never showing the password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "database/postgres/PgTestServer.h"
#include "tools/RunCli.h"

namespace tavrio {
namespace {

using testing::PgServerTest;
using testing::PgTestServer;
using testing::RunCli;
using testing::TPgTestServer;
using testing::TCliResult;

// Adds no members; each test takes the server's address from PgTestServer() and hands it to
// tavrio-cli as --database.
class CliServerQueryTest : public PgServerTest {};

TEST_F(CliServerQueryTest, RunsServerSqlAsWrittenAndPrintsRowsAsCsv) {
    const std::string uri = PgTestServer().Uri;
    // One argument holding four statements gives four result lines (create 0, insert 2, create
    // function 0, update 1), so the ";" inside the $$ function body does not cut a statement.
    TCliResult r = RunCli(
        {"query", "--database", uri,
         "create table q (id integer primary key, name text, note text);"
         "insert into q values (1, 'a;b', null), (2, 'say \"hi\"', E'two\\nlines');"
         "create function twice(n integer) returns integer as $$ select n * 2; $$ language sql;"
         "update q set name = name || '!' where id = 2"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(r.Out, "0 Affected\n2 Affected\n0 Affected\n1 Affected\n");

    r = RunCli({"query", "--database", uri,
                "select id, name, note, twice(id) as doubled from q order by id"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    // A field is quoted only when it holds a quote or a newline, with inner quotes doubled; "a;b"
    // stays bare and the null note is an empty field.
    EXPECT_EQ(r.Out,
              "id,name,note,doubled\n1,a;b,,2\n2,\"say \"\"hi\"\"!\",\"two\nlines\",4\n");
}

TEST_F(CliServerQueryTest, FailuresNameTheServerAndNeverThePassword) {
    const TPgTestServer& server = PgTestServer();
    // A statement the server refuses: status 1, the statements before it done.
    TCliResult r = RunCli({"query", "--database", server.Uri,
                           "create table f (id integer); insert into f values ('x')"});
    // A statement the server refuses exits with 1, while a failed connection below exits with 2.
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Out, "0 Affected\n");
    EXPECT_NE(r.Err.find("invalid input syntax for type integer"), std::string::npos) << r.Err;

    // The port makes the text unique to this server, so finding it in the error output could only
    // mean the given address was echoed.
    const std::string secret = "wrong-secret-" + server.Port;
    struct TCase {
        std::string Database;
        std::string Expected;
    };
    const TCase cases[] = {
        {server.LoginUri() + "?password=" + secret, "password authentication failed"},
        {"postgresql://tavrio:" + secret + "@127.0.0.1:" + server.Port + "/no_such_db",
         "no_such_db"},
        {"host=127.0.0.1 port=1 dbname=nowhere password=" + secret, "127.0.0.1"},
    };
    for (const TCase& c : cases) {
        r = RunCli({"query", "--database", c.Database, "select 1"});
        EXPECT_EQ(r.ExitStatus, 2) << c.Database;
        EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
        // Each address carries the secret, yet the error must not repeat it.
        EXPECT_EQ(r.Err.find(secret), std::string::npos) << r.Err;
    }
}

}  // namespace
}  // namespace tavrio
