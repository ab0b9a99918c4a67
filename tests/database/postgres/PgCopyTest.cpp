#include <gtest/gtest.h>

#include <string>

#include "PgTestServer.h"
#include "platform/Exception.h"

namespace tavrio::testing {
namespace {

using PgCopyTest = PgServerTest;
using TRows = std::vector<std::vector<std::optional<std::string>>>;

TEST_F(PgCopyTest, RowsRoundTripExactly) {
    Conn.Execute("CREATE TABLE cp_text (id integer, t text, v varchar(40))");
    // Each value as the program holds it; NULL, the empty text and text that looks like COPY's
    // own escapes must all come back as they went in.
    const TRows rows = {
        {"1", "plain", "x"},
        {"2", "tab\there", "new\nline"},
        {"3", "cr\rlf\r\n", "back\\slash"},
        {"4", std::nullopt, ""},
        {"5", "\\N", "\\t not a tab"},
        {"6", "\\.", "end\\"},
        {"7", "Zoë \xE2\x82\xAC 日本語 \xF0\x9F\x98\x80", "\"quoted\", 'single'"},
        {"8", "", std::nullopt},
    };
    Conn.BeginCopy("COPY public.cp_text (id, t, v) FROM STDIN");
    EXPECT_TRUE(Conn.InCopy());
    for (const auto& row : rows) {
        std::vector<const char*> fields;
        for (const auto& value : row) {
            fields.push_back(value ? value->c_str() : nullptr);
        }
        Conn.PutCopyRow(fields);
    }
    // Text already in the COPY format goes through as it is.
    Conn.PutCopyData("9\tr\\\\aw\t\\N\n");
    EXPECT_EQ(Conn.EndCopy(), 9);
    EXPECT_FALSE(Conn.InCopy());

    TRows expected = rows;
    expected.push_back({"9", "r\\aw", std::nullopt});
    EXPECT_EQ(Rows("SELECT id, t, v FROM cp_text ORDER BY id"), expected);
}

TEST_F(PgCopyTest, ManyRowsGoInBlocks) {
    Conn.Execute("CREATE TABLE cp_many (id integer, t text)");
    const std::string text(100, 'w');
    Conn.BeginCopy("COPY cp_many (id, t) FROM STDIN");
    for (int id = 1; id <= 20000; ++id) {
        const std::string number = std::to_string(id);
        const char* fields[] = {number.c_str(), text.c_str()};
        Conn.PutCopyRow(fields);
    }
    EXPECT_EQ(Conn.EndCopy(), 20000);
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) || ' ' || sum(id) || ' ' || min(length(t)) "
                              "FROM cp_many"),
              "20000 200010000 100");
}

TEST_F(PgCopyTest, ABadRowFailsTheBatchWithTheServersReasonAndRollbackKeepsTheTable) {
    Conn.Execute("CREATE TABLE cp_bad (id integer NOT NULL, amount numeric(6,2))");
    Conn.Execute("INSERT INTO cp_bad VALUES (1, 1.50)");
    struct TCase {
        const char* Name;
        const char* BadId;
        const char* BadAmount;
        const char* Reason;
    } const cases[] = {
        {"not a number", "x", "2", "invalid input syntax for type integer: \"x\""},
        {"NULL in a NOT NULL column", nullptr, "2",
         "null value in column \"id\" of relation \"cp_bad\" violates not-null constraint"},
        {"too large", "3", "123456.7", "numeric field overflow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Conn.Begin();
        Conn.Execute("INSERT INTO cp_bad VALUES (2, 2.50)");
        Conn.BeginCopy("COPY cp_bad (id, amount) FROM STDIN");
        const char* good[] = {"10", "10"};
        const char* bad[] = {c.BadId, c.BadAmount};
        Conn.PutCopyRow(good);
        Conn.PutCopyRow(bad);
        Conn.PutCopyRow(good);
        try {
            Conn.EndCopy();
            ADD_FAILURE() << "the COPY was stored";
        } catch (const TException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
            EXPECT_NE(message.find("line 2"), std::string::npos) << message;
        }
        EXPECT_FALSE(Conn.InCopy());
        EXPECT_TRUE(Conn.TransactionFailed());
        Conn.Rollback();
        EXPECT_EQ(Rows("SELECT id, amount FROM cp_bad ORDER BY id"), (TRows{{"1", "1.50"}}));
    }
}

TEST_F(PgCopyTest, AbortAndMisuseLeaveTheConnectionUsable) {
    Conn.Execute("CREATE TABLE cp_abort (id integer)");
    Conn.BeginCopy("COPY cp_abort FROM STDIN");
    const char* row[] = {"1"};
    Conn.PutCopyRow(row);
    EXPECT_THROW(Conn.Execute("SELECT 1"), TException);  // in the middle of the COPY
    Conn.AbortCopy();
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM cp_abort"), "0");

    EXPECT_THROW(Conn.PutCopyRow(row), TException);  // no COPY open
    EXPECT_THROW(Conn.BeginCopy("SELECT 1"), TException);
    EXPECT_THROW(Conn.BeginCopy("COPY no_such_table FROM STDIN"), TException);
    EXPECT_THROW(Conn.Execute("COPY cp_abort FROM STDIN"), TException);
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM cp_abort"), "0");
}

}  // namespace
}  // namespace tavrio::testing
