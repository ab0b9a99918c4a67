#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "PgTestServer.h"
#include "database/postgres/PgRowStream.h"
#include "platform/Exception.h"

namespace tavrio::testing {
namespace {

using PgStatementTest = PgServerTest;
using TRows = std::vector<std::vector<std::optional<std::string>>>;

TEST_F(PgStatementTest, ExecuteAndPreparedStatementsCountTheirRows) {
    EXPECT_EQ(Conn.Execute("CREATE TABLE st_people (id integer PRIMARY KEY, name text)"), 0);
    EXPECT_EQ(Conn.Execute("INSERT INTO st_people VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')"), 3);
    const char* one[] = {"2"};
    EXPECT_EQ(Conn.Execute("UPDATE st_people SET name = upper(name) WHERE id >= $1", one), 2);

    Conn.Prepare("st_insert", "INSERT INTO st_people (id, name) VALUES ($1, $2)");
    const char* dee[] = {"4", "Dee"};
    const char* nameless[] = {"5", nullptr};
    EXPECT_EQ(Conn.ExecutePrepared("st_insert", dee), 1);
    EXPECT_EQ(Conn.ExecutePrepared("st_insert", nameless), 1);
    try {
        Conn.ExecutePrepared("st_insert", dee);
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("duplicate key value violates unique constraint"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Conn.Execute("DELETE FROM st_people WHERE name IS NULL"), 1);
    EXPECT_EQ(Rows("SELECT id, name FROM st_people ORDER BY id"),
              (TRows{{"1", "Ann"}, {"2", "BOB"}, {"3", "CY"}, {"4", "Dee"}}));
}

TEST_F(PgStatementTest, StreamsRowsWithTheirColumnsAndTypes) {
    TPgRowStream stream(
        Conn,
        "SELECT n, n::int2 AS small, n::int8 AS big, n::numeric(5,1) AS num, n::float8 AS dbl,"
        " 'x' || n AS txt, NULL::varchar(5) AS vc, n % 2 = 0 AS even, DATE '2024-02-29' AS d,"
        " TIMESTAMP '2024-02-29 13:45:00' AS ts, gen_random_uuid() AS id, '{}'::jsonb AS j,"
        " '\\x00ff'::bytea AS b"
        " FROM generate_series(1, 3) AS n");
    std::vector<std::pair<std::string, std::string>> columns;
    for (const TPgColumn& column : stream.Columns()) {
        columns.emplace_back(column.Name, column.TypeName);
    }
    EXPECT_EQ(columns, (std::vector<std::pair<std::string, std::string>>{{"n", "int4"},
                                                                         {"small", "int2"},
                                                                         {"big", "int8"},
                                                                         {"num", "numeric"},
                                                                         {"dbl", "float8"},
                                                                         {"txt", "text"},
                                                                         {"vc", "varchar"},
                                                                         {"even", "bool"},
                                                                         {"d", "date"},
                                                                         {"ts", "timestamp"},
                                                                         {"id", "uuid"},
                                                                         {"j", "jsonb"},
                                                                         {"b", "bytea"}}));
    int count = 0;
    while (stream.Next()) {
        ++count;
        EXPECT_EQ(stream.Value(0), std::to_string(count));
        EXPECT_EQ(stream.Value(3), std::to_string(count) + ".0");
        EXPECT_EQ(stream.Value(5), "x" + std::to_string(count));
        EXPECT_TRUE(stream.IsNull(6));
        EXPECT_EQ(stream.Value(7), count % 2 == 0 ? "t" : "f");
        EXPECT_EQ(stream.Value(9), "2024-02-29 13:45:00");
        EXPECT_EQ(stream.Value(12), "\\x00ff");
    }
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(stream.Next());
    EXPECT_THROW(stream.Value(0), TException);
}

TEST_F(PgStatementTest, TypesOutsideTheFixedTableAreLookedUp) {
    std::uint32_t oid = 0;
    {
        TPgRowStream stream(Conn, "SELECT inet '10.0.0.1' AS address");
        ASSERT_EQ(stream.Columns().size(), 1u);
        EXPECT_EQ(stream.Columns()[0].TypeName, "");
        oid = stream.Columns()[0].TypeOid;
    }
    EXPECT_EQ(Conn.TypeName(oid), "inet");
    EXPECT_EQ(Conn.TypeName(1700), "numeric");
}

TEST_F(PgStatementTest, StreamsWithParametersAndPreparedStatementsAndEmptyResults) {
    const char* params[] = {"10", nullptr};
    EXPECT_EQ(Rows("SELECT 1"), (TRows{{"1"}}));
    {
        TPgRowStream stream(Conn, "SELECT $1::int * 2, $2::text", params);
        ASSERT_TRUE(stream.Next());
        EXPECT_EQ(stream.Value(0), "20");
        EXPECT_TRUE(stream.IsNull(1));
        EXPECT_FALSE(stream.Next());
    }
    Conn.Prepare("st_series", "SELECT generate_series(1, $1::int)");
    {
        const char* three[] = {"3"};
        TPgRowStream stream = TPgRowStream::Prepared(Conn, "st_series", three);
        int count = 0;
        while (stream.Next()) {
            ++count;
        }
        EXPECT_EQ(count, 3);
    }
    {
        const char* none[] = {"0"};
        TPgRowStream stream = TPgRowStream::Prepared(Conn, "st_series", none);
        ASSERT_EQ(stream.Columns().size(), 1u);
        EXPECT_EQ(stream.Columns()[0].Name, "generate_series");
        EXPECT_FALSE(stream.Next());
    }
}

TEST_F(PgStatementTest, AStreamLeftEarlyStopsAHugeQueryAndFreesTheConnection) {
    // Far more rows than memory would hold at once: only a stream that reads them one by one
    // gets its first rows back, and closing it must stop the server instead of reading on.
    {
        TPgRowStream stream(Conn, "SELECT generate_series(1, 2000000000) AS n");
        for (int expected = 1; expected <= 3; ++expected) {
            ASSERT_TRUE(stream.Next());
            EXPECT_EQ(stream.Value(0), std::to_string(expected));
        }
        EXPECT_THROW(Conn.Execute("SELECT 1"), TException);  // busy with the stream
    }
    EXPECT_EQ(Conn.QueryValue("SELECT 'free again'"), "free again");
    for (int kept = 0; kept < 3; ++kept) {
        SCOPED_TRACE(kept);
        TPgRowStream stream(Conn, "SELECT generate_series(1, 3)");
        for (int row = 0; row < kept; ++row) {
            ASSERT_TRUE(stream.Next());
        }
        stream.Close();
        EXPECT_FALSE(stream.Next());
        EXPECT_EQ(Conn.QueryValue("SELECT 'next'"), "next");
    }
}

TEST_F(PgStatementTest, AFailurePartWayEndsTheStreamWithTheReason) {
    TPgRowStream stream(Conn, "SELECT 10 / (3 - n) FROM generate_series(1, 5) AS n");
    EXPECT_TRUE(stream.Next());
    EXPECT_TRUE(stream.Next());
    try {
        stream.Next();
        ADD_FAILURE() << "divided by zero";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(stream.Next());
    EXPECT_EQ(Conn.QueryValue("SELECT 'usable'"), "usable");
}

TEST_F(PgStatementTest, CancelFromAnotherThreadStopsTheRunningStatement) {
    const std::string pid = Conn.QueryValue("SELECT pg_backend_pid()").value();
    std::atomic<bool> cancelled = false;
    std::thread canceller([&] {
        // Waits until the statement runs, then cancels it from this thread.
        TPgConnection watcher;
        watcher.Open(Server().Uri);
        const char* params[] = {pid.c_str()};
        while (watcher.QueryValue("SELECT wait_event FROM pg_stat_activity WHERE pid = $1::int "
                                  "AND state = 'active'",
                                  params) != "PgSleep") {
            std::this_thread::yield();
        }
        cancelled = Conn.Cancel();
    });
    try {
        Conn.Execute("SELECT pg_sleep(600)");
        ADD_FAILURE() << "slept on";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("canceling statement due to user request"),
                  std::string::npos)
            << e.what();
    }
    canceller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Conn.QueryValue("SELECT 'after'"), "after");
}

TEST_F(PgStatementTest, TransactionsAndSavepoints) {
    Conn.Execute("CREATE TABLE st_tx (v integer)");
    Conn.Begin();
    EXPECT_TRUE(Conn.InTransaction());
    Conn.Execute("INSERT INTO st_tx VALUES (1)");
    Conn.Savepoint("before \"two\"");
    Conn.Execute("INSERT INTO st_tx VALUES (2)");
    Conn.RollbackTo("before \"two\"");
    Conn.Savepoint("s3");
    Conn.Execute("INSERT INTO st_tx VALUES (3)");
    Conn.Release("s3");
    Conn.Savepoint("s4");
    EXPECT_THROW(Conn.Execute("INSERT INTO st_tx VALUES ('four')"), TException);
    EXPECT_TRUE(Conn.TransactionFailed());
    Conn.RollbackTo("s4");
    EXPECT_FALSE(Conn.TransactionFailed());
    Conn.Commit();
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Rows("SELECT v FROM st_tx ORDER BY v"), (TRows{{"1"}, {"3"}}));

    Conn.Begin();
    Conn.Execute("DELETE FROM st_tx");
    Conn.Rollback();
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM st_tx"), "2");
}

}  // namespace
}  // namespace tavrio::testing
