/*
 * Runs TPgWriter against a live PostgreSQL test server, once per load mode: row-by-row INSERT and
 * COPY in batches of 3 rows. Each test creates its table through the fixture's connection Conn and
 * configures TPgSqlCreator and the writer from a field list. It then feeds rows through SetValue
 * and WriteRow on a separate connection and reads the result back with Rows. Rows refused at once
 * show in GetLastError after WriteRow; in COPY mode the server's refusals arrive when a batch ends
 * and are collected with TakeLateFailures. Other tests cover an aborted Replace, a failing
 * Replace, Update by key and a killed connection.
 */
#include "engine/PgWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/postgres/PgTestServer.h"
#include "engine/PgSqlCreator.h"
#include "platform/NameValueList.h"

namespace tavrio::testing {
namespace {

using TRows = std::vector<std::vector<std::optional<std::string>>>;
using TCells = std::vector<std::vector<std::u16string>>;

// Every test runs in both load modes, COPY with batches of 3 rows so that a run holds several
// batches and a refused row sits in the middle of one.
class PgWriterTest : public PgServerTest, public ::testing::WithParamInterface<TPgLoadMode> {
protected:
    void SetUp() override {
        PgServerTest::SetUp();
        // Without a server the base setup fails fatally, and the test stops before either
        // connection is used.
        if (HasFatalFailure()) {
            return;
        }
        // Keeps server notices below warning level out of the output, such as the one DROP TABLE
        // IF EXISTS gives for a missing table.
        Conn.Execute("SET client_min_messages = warning");
        // The writer gets a connection of its own so that a test can inspect or terminate it while
        // Conn stays usable.
        WriterConn.Open(Server().Uri);
    }

    bool Copying() const { return GetParam() == TPgLoadMode::CopyInBatches; }

    // A table of its own per test and mode, created afresh.
    std::string MakeTable(const std::string& base, const std::string& columns) {
        // The mode suffix keeps the two instantiations of a test on separate tables.
        const std::string table = base + (Copying() ? "_copy" : "_insert");
        Conn.Execute("DROP TABLE IF EXISTS public.\"" + table + "\"");
        Conn.Execute("CREATE TABLE public.\"" + table + "\" (" + columns + ")");
        return table;
    }

    // Fields keeps the given order, and that order is the column index Write passes to SetValue.
    // Formats and NullIfs are handed over as they stand, so a test fills them before calling
    // Configure.
    void Configure(const std::string& table,
                   const std::vector<std::pair<std::string, std::string>>& fields,
                   TLoadType loadType, const std::string& updateKey = {}) {
        Fields.clear();
        Types.Clear();
        for (const auto& [name, type] : fields) {
            Fields.push_back(name);
            Types.SetValue(name, type);
        }
        Creator.SetSchema("public");
        Creator.SetTableName(table);
        Creator.SetFields(Fields);
        Creator.SetFieldTypes(Types);
        Creator.SetDateFormats(Formats);
        Creator.SetNullIfs(NullIfs);
        Creator.SetLoadType(loadType);
        Creator.SetUpdateKey(updateKey);
        Writer.SetLoadType(loadType);
        Writer.SetCreator(&Creator);
        Writer.SetConnection(&WriterConn);
        Writer.SetLoadMode(GetParam());
        Writer.SetBatchRows(3);
    }

    // Writes the rows (Open must have succeeded) and returns the LastError of each failed row by
    // its number, 1 for the first.
    std::map<std::int64_t, std::string> Write(const TCells& rows) {
        // Numbers start at 1 and count every row passed, refused or not, so they line up with the
        // RowNumber of late failures.
        std::map<std::int64_t, std::string> failed;
        std::int64_t number = 0;
        for (const auto& row : rows) {
            ++number;
            for (std::size_t i = 0; i < row.size(); ++i) {
                Writer.SetValue(static_cast<int>(i), row[i]);
            }
            Writer.WriteRow();
            // A non-empty LastError right after WriteRow marks the row as failed. In COPY mode
            // only rows refused before sending show up here.
            if (!Writer.GetLastError().empty()) {
                failed[number] = Writer.GetLastError();
            }
        }
        return failed;
    }

    std::vector<std::string> Fields;
    TNameValueList Types;
    TNameValueList Formats;
    // Maps a field to the text that stands for NULL in it, as "-" for Code below.
    TNameValueList NullIfs;
    TPgSqlCreator Creator;
    // The writer goes first: it may still use the connection and the builder when destroyed.
    TPgConnection WriterConn;
    TPgWriter Writer;
};

TEST_P(PgWriterTest, AppendsEveryTypeExactly) {
    // Row 1's Note holds quotes, a tab, a newline, a semicolon and non-ASCII text, and row 3's
    // holds backslashes with \N and \. in it. Both the INSERT literal and the COPY text stream
    // must escape these to store the text exactly. Rows 4 and 5 fall in the second COPY batch.
    const std::string table = MakeTable(
        "pw_types", "\"ID\" integer, \"Amount\" numeric(20,5), \"Note\" text, \"Ok\" boolean, "
                    "\"Day\" date, \"Code\" integer");
    // "-" in Code becomes NULL, while "-7" in row 5 stays a number.
    NullIfs.SetValue("Code", "-");
    Configure(table,
              {{"ID", "integer"},
               {"Amount", "numeric(20,5)"},
               {"Note", "text"},
               {"Ok", "boolean"},
               {"Day", "date"},
               {"Code", "integer"}},
              TLoadType::Append);
    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    const TCells rows = {
        {u"1", u"1234567890.12345", u"O'Brien said \"hi\"\tthen\nleft; Zoë € 日本", u"Yes",
         u"2024-02-29", u"-"},
        {u"2", u"-0.00001", u"", u"No", u"1999-12-31", u"7"},
        {u"3", u"NULL", u"back\\slash \\N \\.", u"no", u"", u"null"},
        {u"4", u" 99999999999999.99999 ", u"null", u"YES", u"1900-01-01", u" 12 "},
        {u"5", u"0", u"second batch", u"1", u"2000-01-01", u"-7"},
    };
    EXPECT_EQ(Write(rows), (std::map<std::int64_t, std::string>{}));
    Writer.Close();
    EXPECT_EQ(Writer.GetLastError(), "");
    EXPECT_TRUE(Writer.TakeLateFailures().empty());
    EXPECT_EQ(Writer.PendingRows(), 0);
    EXPECT_EQ(Writer.LostRows(), 0);
    // The words NULL and null become SQL NULL in any column, row 4's Note included. An empty date
    // becomes NULL, while empty text stays empty. Amount comes back at the column's scale, so "0"
    // reads "0.00000", and spaces around numbers are dropped.
    const TRows expected = {
        {"1", "1234567890.12345", "O'Brien said \"hi\"\tthen\nleft; Zoë € 日本", "t", "2024-02-29",
         std::nullopt},
        {"2", "-0.00001", "", "f", "1999-12-31", "7"},
        {"3", std::nullopt, "back\\slash \\N \\.", "f", std::nullopt, std::nullopt},
        {"4", "99999999999999.99999", std::nullopt, "t", "1900-01-01", "12"},
        {"5", "0.00000", "second batch", "t", "2000-01-01", "-7"},
    };
    // Day is read as text so that the server's own rendering of the date is compared.
    EXPECT_EQ(Rows("SELECT \"ID\", \"Amount\", \"Note\", \"Ok\", \"Day\"::text, \"Code\" FROM "
                   "public.\"" + table + "\" ORDER BY \"ID\""),
              expected);
}

// Of seven rows, rows 2, 3, 5 and 6 fail for different reasons, and each must be reported by its
// row number. Rows 1, 4 and 7 (IDs 1, 3 and 5) must still be stored. In COPY mode rows 2 and 3
// share the first batch with row 1, and rows 5 and 6 sit in the second.
TEST_P(PgWriterTest, FailingRowsAreReportedAndEveryOtherRowLands) {
    const std::string table = MakeTable(
        "pw_fail", "\"ID\" integer PRIMARY KEY, \"Name\" text NOT NULL, \"Amount\" numeric(20,5)");
    Configure(table, {{"ID", "integer"}, {"Name", "text"}, {"Amount", "numeric(20,5)"}},
              TLoadType::Append);
    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    const TCells rows = {
        {u"1", u"a", u"1.5"},
        {u"x", u"b", u"1"},      // text into integer: refused before it is sent
        {u"2", u"NULL", u"1"},   // NULL into NOT NULL
        {u"3", u"c", u"1"},
        {u"1", u"dup", u"1"},    // duplicate key
        {u"4", u"d", u"1e20"},   // too large for numeric(20,5)
        {u"5", u"e", u"2"},
    };
    std::map<std::int64_t, std::string> failed = Write(rows);
    Writer.Close();
    EXPECT_EQ(Writer.GetLastError(), "");
    const std::vector<TLateFailure> late = Writer.TakeLateFailures();
    if (Copying()) {
        // Only the row refused before sending fails at once; the server's refusals come when
        // their batch ends, numbered by the row that WriteRow was given.
        EXPECT_EQ(failed.size(), 1U);
        // No row may be reported both at once and late.
        for (const TLateFailure& failure : late) {
            EXPECT_FALSE(failed.contains(failure.RowNumber));
            failed[failure.RowNumber] = failure.Message;
        }
    } else {
        // Row by row, every failure is already in GetLastError, so nothing is left for Close to
        // report.
        EXPECT_TRUE(late.empty());
    }
    struct TCase {
        std::int64_t Row;
        std::vector<std::string> Says;
    };
    // numeric(20,5) leaves 15 digits before the point, and 1e20 needs 21, hence the overflow in
    // row 6.
    const std::vector<TCase> cases = {
        {2, {"ID", "\"x\"", "not a whole number"}},
        {3, {"null value in column \"Name\"", "not-null"}},
        {5, {"duplicate key", "(\"ID\")=(1)"}},
        {6, {"numeric field overflow"}},
    };
    // Exactly four failures are expected, keyed by row number. Each message is checked for
    // fragments, such as the field and quoted value for row 2 and the key for row 5.
    ASSERT_EQ(failed.size(), cases.size());
    for (const TCase& c : cases) {
        ASSERT_TRUE(failed.contains(c.Row)) << "row " << c.Row;
        for (const std::string& says : c.Says) {
            EXPECT_NE(failed[c.Row].find(says), std::string::npos)
                << "row " << c.Row << ": " << failed[c.Row];
        }
    }
    EXPECT_EQ(Rows("SELECT \"ID\", \"Name\" FROM public.\"" + table + "\" ORDER BY \"ID\""),
              (TRows{{"1", "a"}, {"3", "c"}, {"5", "e"}}));
}

// After four rows nothing is committed yet. Abort discards those four, counts them as lost, names
// the table in AbortNote and leaves the two old rows. Opened again, the same writer runs the
// Replace to its end.
TEST_P(PgWriterTest, ReplaceAbortedMidwayKeepsTheOldRows) {
    const std::string table = MakeTable("pw_replace", "\"ID\" integer, \"Name\" text");
    Conn.Execute("INSERT INTO public.\"" + table + "\" VALUES (1, 'old'), (2, 'old')");
    Configure(table, {{"ID", "integer"}, {"Name", "text"}}, TLoadType::Replace);
    const TCells rows = {{u"10", u"new"}, {u"11", u"new"}, {u"12", u"new"}, {u"13", u"new"}};

    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    EXPECT_TRUE(Write(rows).empty());
    EXPECT_EQ(Writer.PendingRows(), 4);
    Writer.Abort();
    EXPECT_EQ(Writer.GetLastError(), "");
    EXPECT_EQ(Writer.PendingRows(), 0);
    EXPECT_EQ(Writer.LostRows(), 4);
    EXPECT_NE(Writer.AbortNote().find(table), std::string::npos);
    const std::string select =
        "SELECT \"ID\", \"Name\" FROM public.\"" + table + "\" ORDER BY \"ID\"";
    EXPECT_EQ(Rows(select), (TRows{{"1", "old"}, {"2", "old"}}));

    // Run to its end, the same Replace leaves only the new rows.
    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    EXPECT_TRUE(Write(rows).empty());
    Writer.Close();
    EXPECT_EQ(Writer.GetLastError(), "");
    EXPECT_EQ(Writer.AbortNote(), "");
    EXPECT_EQ(Rows(select), (TRows{{"10", "new"}, {"11", "new"}, {"12", "new"}, {"13", "new"}}));
}

// The field "Missing" has no column, so Open fails with an error quoting the INSERT statement and
// the column. The writer's connection is left outside any transaction, and the old row stays.
TEST_P(PgWriterTest, ReplaceWhoseStatementCannotRunLeavesTheTable) {
    const std::string table = MakeTable("pw_badreplace", "\"ID\" integer");
    Conn.Execute("INSERT INTO public.\"" + table + "\" VALUES (1)");
    Configure(table, {{"ID", "integer"}, {"Missing", "text"}}, TLoadType::Replace);
    Writer.Open();
    EXPECT_NE(Writer.GetLastError().find("INSERT INTO \"public\".\"" + table + "\""),
              std::string::npos)
        << Writer.GetLastError();
    EXPECT_NE(Writer.GetLastError().find("Missing"), std::string::npos) << Writer.GetLastError();
    EXPECT_FALSE(WriterConn.InTransaction());
    EXPECT_EQ(Rows("SELECT \"ID\" FROM public.\"" + table + "\""), (TRows{{"1"}}));
}

TEST_P(PgWriterTest, UpdatesRowsByKey) {
    const std::string table =
        MakeTable("pw_update", "\"ID\" integer PRIMARY KEY, \"Name\" text, \"Qty\" integer");
    Conn.Execute("INSERT INTO public.\"" + table +
                 "\" VALUES (1, 'one', 1), (2, 'two', 2), (3, 'three', 3)");
    // The key is given as "id" for the column "ID", and the expected rows need it to match.
    Configure(table, {{"ID", "integer"}, {"Name", "text"}, {"Qty", "integer"}},
              TLoadType::Update, "id");
    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    // The row with ID 9 matches nothing and is not counted as a failure. Row 4's "abc" is refused
    // before sending, so ID 1 keeps 'one' and 1. NULL clears Qty of ID 3.
    const std::map<std::int64_t, std::string> failed =
        Write({{u"2", u"TWO", u"20"}, {u"3", u"it's three", u"NULL"}, {u"9", u"none", u"9"},
               {u"1", u"one", u"abc"}});
    Writer.Close();
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_NE(failed.at(4).find("\"abc\""), std::string::npos) << failed.at(4);
    EXPECT_TRUE(Writer.TakeLateFailures().empty());
    EXPECT_EQ(Rows("SELECT \"ID\", \"Name\", \"Qty\" FROM public.\"" + table +
                   "\" ORDER BY \"ID\""),
              (TRows{{"1", "one", "1"}, {"2", "TWO", "20"}, {"3", "it's three", std::nullopt}}));
}

TEST_P(PgWriterTest, LostConnectionEndsTheRunAndCountsTheUndoneRows) {
    const std::string table = MakeTable("pw_lost", "\"ID\" integer");
    Configure(table, {{"ID", "integer"}}, TLoadType::Append);
    // A group commits after 3 rows (in COPY, when the batch of 3 ends): rows 1 to 3 are kept.
    Writer.SetCommitRows(3);
    // The one-hour interval keeps time from triggering a commit, so only the three-row count does.
    Writer.SetCommitInterval(std::chrono::hours(1));
    // Taken before Open, the backend pid of the writer's connection lets Conn terminate exactly
    // that session.
    const std::optional<std::string> pid = WriterConn.QueryValue("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.has_value());
    Writer.Open();
    ASSERT_EQ(Writer.GetLastError(), "");
    EXPECT_TRUE(Write({{u"1"}, {u"2"}, {u"3"}, {u"4"}, {u"5"}}).empty());
    // Rows 4 and 5 are written but not yet committed.
    EXPECT_EQ(Writer.PendingRows(), 2);
    // The second argument waits up to 10000 milliseconds for the backend to exit.
    Conn.Execute("SELECT pg_terminate_backend(" + *pid + ", 10000)");
    // Row by row the next row meets the lost connection; in COPY, the row that ends the batch.
    Writer.SetValue(0, u"6");
    Writer.WriteRow();
    EXPECT_TRUE(Writer.GetEndsRun());
    EXPECT_NE(Writer.GetLastError(), "");
    EXPECT_EQ(Writer.PendingRows(), 0);
    // The two uncommitted rows, 4 and 5, are counted as lost, and only rows 1 to 3 remain in the
    // table.
    EXPECT_EQ(Writer.LostRows(), 2);
    Writer.Close();
    EXPECT_EQ(Rows("SELECT \"ID\" FROM public.\"" + table + "\" ORDER BY \"ID\""),
              (TRows{{"1"}, {"2"}, {"3"}}));
}

// Names the instantiations by mode, so test names read InsertRowByRow or CopyInBatches rather than
// an index.
INSTANTIATE_TEST_SUITE_P(PgWriter, PgWriterTest,
                         ::testing::Values(TPgLoadMode::InsertRowByRow,
                                           TPgLoadMode::CopyInBatches),
                         [](const ::testing::TestParamInfo<TPgLoadMode>& mode) {
                             return mode.param == TPgLoadMode::InsertRowByRow ? "InsertRowByRow"
                                                                               : "CopyInBatches";
                         });

}  // namespace
}  // namespace tavrio::testing
