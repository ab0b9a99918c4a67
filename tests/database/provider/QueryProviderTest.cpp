// What the query window asks of the provider beyond the import: result sets read in pages,
// Break Execute, the Access SQL that users type, and scripts cut into statements.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>

#include "TempDatabase.h"
#include "database/provider/AccessSqlOperators.h"
#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "database/provider/Recordset.h"
#include "database/provider/SqlScript.h"
#include "platform/Exception.h"
#include "platform/UiServices.h"

namespace tavrio {
namespace {

// In this fixture each test gets a new q.accdb in its own temporary folder, opened with US
// regional settings; Value and Error wrap selects that yield one row.
class QueryProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");  // as the program runs: letters beyond ASCII
        // US settings fix the date order and the separators that the Format and CDbl cases expect,
        // for example 3/5/2024 and 1,234.5.
        connection.SetRegionalSettings(TRegionalSettings::EnUS());
        testing::CreateAndOpen(connection, folder.File("q.accdb"));
    }
    // The expression is prefixed with select, so callers may pass a whole tail with from, where
    // and order by; the method returns the first column of the first row as text.
    std::string Value(const std::string& expression) {
        TRecordset set;
        set.Open(connection, "select " + expression);
        return set.FieldText(0);
    }
    // The first field is read as well as the set being opened, so errors raised while a value is
    // fetched are caught along with those raised by Open; the result (no error) matches none of
    // the expected messages.
    std::string Error(const std::string& sql) {
        try {
            TRecordset set;
            set.Open(connection, sql);
            set.FieldText(0);
        } catch (const TException& e) {
            return e.what();
        }
        return "(no error)";
    }
    testing::TTempFolder folder;
    TConnection connection;
};

TEST(SqlScriptTest, CutsAtSemicolonsOutsideQuotesNamesAndComments) {
    struct TCase {
        const char* Script;
        std::vector<std::string> Statements;
    } cases[] = {
        {"insert into t values ('a;b')", {"insert into t values ('a;b')"}},
        {"insert into [a;b] values (\"x;\");  select 1", {"insert into [a;b] values (\"x;\")",
                                                          "select 1"}},
        {"select 'it''s; here'; select 2; ", {"select 'it''s; here'", "select 2"}},
        {"  \r\n select 1 -- a; comment\n;\n/* b; */ select 2;;", {"select 1 -- a; comment\n",
                                                                 "/* b; */ select 2"}},
        {"select `a;b` from t", {"select `a;b` from t"}},
        {"select 'unclosed; still one", {"select 'unclosed; still one"}},
        {" ; \n ;", {}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SplitSqlScript(c.Script), c.Statements) << c.Script;
    }
}

TEST(AccessOperatorsTest, RewritesJoiningAndWildcards) {
    // A chain of & becomes one access_concat over all its operands, and + binds tighter, so 'n' &
    // 1 + 2 gives access_concat('n', 1 + 2) with = left outside; Left becomes access_left while
    // Mid is kept; and & inside quotes or brackets is left alone.
    struct TCase {
        const char* Access;
        const char* Engine;
    } cases[] = {
        {"select [a] & ' ' & [b] from t", "select access_concat([a], ' ', [b]) from t"},
        {"select 'n' & 1 + 2 = 'n3'", "select access_concat('n', 1 + 2) = 'n3'"},
        {"select x from t where [a] & 'z' like 'a*'",
         "select x from t where access_concat([a], 'z') GLOB '[aA]*'"},
        {"select Left([a], 2) & (b & c), Mid(x, 1) & y as v from t left join u",
         "select access_concat(access_left([a], 2), (access_concat(b, c))), "
         "access_concat(Mid(x, 1), y) as v from t left join u"},
        {"select * from t where n not like '#?[!a-c]*'",
         "select * from t where n not GLOB '[0-9]?[^a-cA-C]*'"},
        {"select * from t where n like 'a%'", "select * from t where n like 'a%'"},
        {"select * from t where n like 'a*' escape '!'",
         "select * from t where n like 'a*' escape '!'"},
        {"select 'a&b', [x&y] from t", "select 'a&b', [x&y] from t"},
        {"select a & b;", "select access_concat(a, b);"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RewriteAccessOperators(c.Access), c.Engine) << c.Access;
    }
    // Inside brackets the * stays a literal class, x becomes [xX] and # becomes [0-9].
    EXPECT_EQ(AccessLikeToGlob("[*]x#"), "[*][xX][0-9]");
}

TEST_F(QueryProviderTest, RunsAccessFunctionsAndOperators) {
    connection.Execute("create table [P] ([Name] Text(20), [Born] Date, [Score] Double)");
    connection.Execute("insert into [P] values ('Ann Lee', '3/14/1990 10:05:00', 12.5)");
    connection.Execute("insert into [P] values ('bob', null, null)");
    // The cases trace Access rules: & treats null as empty, so 'a' & null & 2 gives a2; Len counts
    // characters, so Grüße gives 5; InStr ignores case and gives 3, then 4 from position 4, then
    // 0, joined as 340; CLng rounds halves to even, 2 + 4 = 6; and Val skips blanks and stops at
    // the first letter, so 12.5 + 0.
    struct TCase {
        const char* Expression;
        const char* Text;
    } cases[] = {
        {"'a' & null & 2", "a2"},
        {"null & null", ""},
        {"Year('2024-02-29') * 10000 + Month('2024-02-29') * 100 + Day('2024-02-29 13:00:00')",
         "20240229"},
        {"Year(45352)", "2024"},
        {"IIf(1 > 2, 'yes', 'no')", "no"},
        {"Nz(null, 'none') & Nz(null)", "none"},
        {"Len('Grüße')", "5"},
        {"Left('Grüße', 3) & '|' & Right('Grüße', 2) & '|' & Mid('Grüße', 2, 2) & Mid('abc', 2)",
         "Grü|ße|rübc"},
        {"UCase('straße x') & LCase('ÄB')", "STRAßE Xäb"},
        {"Trim('  a b  ')", "a b"},
        {"InStr('Hello', 'L') & InStr(4, 'Hello', 'l') & InStr('a', 'z')", "340"},
        {"Val(' 1 2.5abc') + Val('x')", "12.5"},
        {"CStr(2.5) & CStr(3)", "2.53"},
        {"CLng('2.5') + CLng(3.5)", "6"},
        {"CDbl('1,234.5')", "1234.5"},
        {"Format('2024-03-05 14:07:09', 'yyyy-mm-dd hh:nn:ss')", "2024-03-05 14:07:09"},
        {"Format('2024-03-05 14:07:09', 'dddd d mmmm yy, h:mm AM/PM')",
         "Tuesday 5 March 24, 2:07 PM"},
        {"Format('2024-03-05', 'Short Date') & ' ' & Format('2024-03-05', 'Long Date')",
         "3/5/2024 Tuesday, March 5, 2024"},
        {"Format(1234.5, '#,##0.00') & ' ' & Format(0.256, '0.0%') & ' ' & Format(-3, '0;(0)')",
         "1,234.50 25.6% (3)"},
        {"Format(3.14159, 'Fixed') & ' ' & Format(1, 'Yes/No') & ' ' & Format(2.5)",
         "3.14 Yes 2.5"},
    };
    // An exception's text is taken as the value, so a failing case reports its message against the
    // expected text instead of ending the loop.
    for (const auto& c : cases) {
        std::string value;
        try {
            value = Value(c.Expression);
        } catch (const TException& e) {
            value = e.what();
        }
        EXPECT_EQ(value, c.Text) << c.Expression;
    }
    // Like patterns ignore case here, so *LEE matches Ann Lee and B?B matches bob.
    EXPECT_EQ(Value("count(*) from [P] where [Name] like '*LEE'"), "1");
    EXPECT_EQ(Value("count(*) from [P] where [Name] like 'B?B'"), "1");
    // Appending '' sends the column through access_concat, and [a-c]* then matches both Ann Lee
    // and bob, so the rewritten range covers both cases.
    EXPECT_EQ(Value("count(*) from [P] where [Name] & '' like '[a-c]*'"), "2");
    // order by 1 sorts on the joined text so that Ann Lee comes first, and Value reads only that
    // first row.
    EXPECT_EQ(Value("[Name] & ' (' & Year([Born]) & ')' from [P] order by 1"),
              "Ann Lee (1990)");
    EXPECT_EQ(Value("Format([Score], '0.00') from [P] where [Name] = 'Ann Lee'"), "12.50");
    // The text of Date() must appear inside the text of Now().
    EXPECT_NE(Value("Now()").find(Value("Date()")), std::string::npos);

    // Each message names the function and quotes the argument it rejects; Mid refuses start 0
    // because positions begin at 1.
    for (const auto& [sql, message] :
         {std::pair<const char*, const char*>{"select Year('soon')", "Year: \"soon\" is not a date."},
          {"select CLng('x')", "CLng: \"x\" is not a number."},
          {"select Mid('abc', 0)", "Mid: the start 0 is before the text."}}) {
        EXPECT_NE(Error(sql).find(message), std::string::npos) << sql << ": " << Error(sql);
    }
}

TEST_F(QueryProviderTest, ReadsALargeSelectInBoundedPages) {
    connection.Execute("create table [N] ([ID] Counter primary key, [V] Long, [T] Text(10))");
    connection.Execute(
        "insert into [N] ([V], [T]) with recursive c(x) as (select 1 union all select x + 1 "
        "from c where x < 5000) select x, 't' || x from c");
    TRecordset set;
    // This sets pages of 100 records with at most 4 of them held, so the walk below checks that no
    // more than 400 records are cached while it visits all 4990.
    set.SetPaging({100, 4});
    set.Open(connection, "select * from [N] where [V] > 10 order by [V] desc");
    // V runs from 1 to 5000 and the rows with V of 10 or less are left out, so 5000 - 10 = 4990.
    ASSERT_EQ(set.RecordCount(), 4990);
    EXPECT_TRUE(set.CanEdit());
    // The order is descending, so record 1 has V 5000 and record 4990 has V 11.
    EXPECT_EQ(set.FieldInteger(1), 5000);
    set.MoveTo(4990);
    EXPECT_EQ(set.FieldInteger(1), 11);
    std::int64_t sum = 0;
    for (set.First(); !set.Eof(); set.Next()) {
        sum += set.FieldInteger(1);
        EXPECT_LE(set.CachedRecords(), 400);
    }
    // The sum of 1 to 5000 is 12502500, less the 55 that 1 to 10 add up to.
    EXPECT_EQ(sum, 5000LL * 5001 / 2 - 55);

    // Edits, inserts and deletes follow the set, also across pages.
    set.MoveTo(250);
    // Record 250 in descending order holds V 5000 - 249 = 4751, whose text is t4751.
    EXPECT_EQ(set.FieldText(2), "t4751");
    // Changes are given as a field index and new text, and V becomes -1.
    set.UpdateRecord({{2, u"changed"}, {1, u"-1"}});
    EXPECT_EQ(set.FieldText(2), "changed");
    // Moving away and back makes record 250 be read again.
    set.MoveTo(1);
    set.MoveTo(250);
    EXPECT_EQ(set.FieldInteger(1), -1);  // read back from the database, not the cache
    // Record 2 held 4999; once it is deleted, record 2 is the former record 3, which has 4998.
    set.MoveTo(2);
    set.DeleteRecord();
    EXPECT_EQ(set.RecordCount(), 4989);
    EXPECT_EQ(set.FieldInteger(1), 4998);
    // std::nullopt leaves the Counter ID for the database to fill, and the new record goes last at
    // 4989 + 1 = 4990.
    set.InsertRecord({std::nullopt, u"7000", u"new"});
    EXPECT_EQ(set.RecNo(), 4990);
    EXPECT_EQ(set.FieldText(2), "new");

    // A failed update writes none of its fields.
    set.MoveTo(3);
    EXPECT_THROW(set.UpdateRecord({{2, u"x"}, {1, u"not a number"}}), TException);
    set.MoveTo(1);
    set.MoveTo(3);
    // Record 3 holds 4997 now that 4999 is gone, and its text is still t4997 after the refused
    // update.
    EXPECT_EQ(set.FieldText(2), "t4997");

    // Closing the connection ends the reading with a message, not a crash.
    connection.Close();
    // MoveTo does not throw here; the error comes only when the value is read through the closed
    // connection.
    set.MoveTo(4000);
    EXPECT_THROW(set.FieldValue(0), TException);
}

TEST_F(QueryProviderTest, OpensASelectWithItsFirstPageAndCountsWhenAsked) {
    connection.Execute("create table [N] ([V] Long)");
    connection.Execute(
        "insert into [N] with recursive c(x) as (select 1 union all select x + 1 from c "
        "where x < 450) select x from c");
    // With pages of 100, a result under 100 rows fits in the first page, so Open already knows the
    // count; 100 rows or more may go on past a full page and need more reading.
    struct TCase {
        int Rows;
        bool CountedOnOpen;  // the first page is short: its end is the set's end
    } cases[] = {{0, true}, {1, true}, {99, true}, {100, false}, {200, false}, {450, false}};
    for (const TCase& c : cases) {
        const std::string sql = "select * from [N] where [V] <= " + std::to_string(c.Rows);
        TRecordset set;
        set.SetPaging({100, 2});
        set.Open(connection, sql);
        EXPECT_EQ(set.IsCounted(), c.CountedOnOpen) << c.Rows;
        // Before counting, only the first page is known: min(rows, 100), which is 100 for 450
        // rows.
        EXPECT_EQ(set.KnownRecordCount(), std::min(c.Rows, 100)) << c.Rows;
        // An empty set sits at record 0; otherwise Open places it on record 1.
        EXPECT_EQ(set.RecNo(), c.Rows == 0 ? 0 : 1);
        // Walking to the end reads ahead instead of counting, and learns the count on the way.
        int walked = 0;
        for (set.First(); !set.Eof(); set.Next()) {
            EXPECT_EQ(set.FieldInteger(0), ++walked);
        }
        EXPECT_EQ(walked, c.Rows);
        EXPECT_TRUE(set.IsCounted()) << c.Rows;
        EXPECT_EQ(set.RecordCount(), c.Rows);

        // Counting when asked; moving far ahead reads that page without a count.
        set.Open(connection, sql);
        // Opening again resets the count, and RecordCount then counts when it is asked.
        EXPECT_EQ(set.RecordCount(), c.Rows);
        EXPECT_TRUE(set.IsCounted());
        set.Open(connection, sql);
        if (c.Rows > 0) {
            // Jumping to the last record reads its page without counting; one record past the end
            // throws, and after that the count is known.
            set.MoveTo(c.Rows);
            EXPECT_EQ(set.FieldInteger(0), c.Rows);
        }
        EXPECT_THROW(set.MoveTo(c.Rows + 1), TException);
        EXPECT_EQ(set.RecordCount(), c.Rows);
    }
    // An insert into a set not counted yet numbers the new record after all the selected ones.
    connection.Execute("create table [E] ([ID] Counter primary key, [V] Long)");
    connection.Execute("insert into [E] ([V]) select [V] from [N]");
    TRecordset set;
    set.SetPaging({100, 2});
    set.Open(connection, "select * from [E]");
    ASSERT_FALSE(set.IsCounted());
    // The set is not counted yet, so the insert numbers the new record 450 + 1 = 451, and the
    // count becomes 451.
    set.InsertRecord({std::nullopt, u"999"});
    EXPECT_EQ(set.RecNo(), 451);
    EXPECT_EQ(set.RecordCount(), 451);
    set.Open(connection, "select * from [E]");
    // Deleting record 1 leaves 450 records, and the set moves to the next one, whose V is 2.
    set.DeleteRecord();
    EXPECT_EQ(set.RecordCount(), 450);
    EXPECT_EQ(set.FieldInteger(1), 2);
}

// A message pump that presses Break once it has been called, and tries to use the connection.
class TBreakingPump : public TMessagePump {
public:
    explicit TBreakingPump(TConnection& connection) : FConnection(connection) {}
    // Each call first tries a statement on the connection that is running, keeping the refusal
    // text, and then interrupts, so an Execute nested inside the message loop is refused rather
    // than run.
    void ProcessMessages() override {
        ++Calls;
        try {
            FConnection.Execute("create table [Sneaky] ([A] Long)");
        } catch (const TException& e) {
            Refused = e.what();
        }
        FConnection.Interrupt();
    }
    int Calls = 0;
    std::string Refused;

private:
    // The connection is held by reference, so the pump must not outlive it.
    TConnection& FConnection;
};

TEST_F(QueryProviderTest, BreakCancelsTheRunningStatementAndKeepsTheConnection) {
    connection.Execute("create table [T] ([A] Long)");
    TBreakingPump pump(connection);
    // The service is global and must be reset to nullptr before the pump goes out of scope, which
    // happens below.
    SetMessagePumpService(&pump);
    const std::string longRunning =
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000) "
        "select count(*) from c";
    // Without the pump switched on, nothing is handled (the import's statements run as before).
    connection.Execute("insert into [T] values (1)");
    // With SetPumpWhileRunning off, Execute never calls the pump, so Calls stays 0.
    EXPECT_EQ(pump.Calls, 0);

    connection.SetPumpWhileRunning(true);
    // A recursive count up to 100000000 runs long enough for the pump to be called and to
    // interrupt it.
    EXPECT_EQ(Error(longRunning), "The statement was cancelled.");
    EXPECT_GT(pump.Calls, 0);
    EXPECT_NE(pump.Refused.find("busy"), std::string::npos) << pump.Refused;
    try {
        // The interrupt cancels an insert in the same way, and the count checked below shows that
        // none of its rows stay.
        connection.Execute(
            "insert into [T] with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < 10000000) select x from c");
        ADD_FAILURE() << "not cancelled";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "The statement was cancelled.");
    }
    // Both settings are reset so the later statements in this test run without the pump.
    connection.SetPumpWhileRunning(false);
    SetMessagePumpService(nullptr);
    // Nothing of the cancelled insert was written, and the connection goes on.
    EXPECT_EQ(Value("count(*) from [T]"), "1");
    // Sneaky must not exist, so the nested create table from the pump was refused and never run.
    EXPECT_EQ(Value("count(*) from sqlite_schema where name = 'Sneaky'"), "0");
}

// A pump that counts its calls and presses Break at the given call (0: never).
class TCountingPump : public TMessagePump {
public:
    TCountingPump(TConnection& connection, int breakAt)
        : FConnection(connection), FBreakAt(breakAt) {}
    void ProcessMessages() override {
        // Calls counts from 1, so a breakAt of 0 never matches and the pump never interrupts.
        if (++Calls == FBreakAt) {
            FConnection.Interrupt();
        }
    }
    int Calls = 0;

private:
    TConnection& FConnection;
    int FBreakAt;
};

// Waiting for another program's write lock: up to the busy timeout, with the window's messages
// handled meanwhile when the pump is on, and Break ends the wait.
TEST_F(QueryProviderTest, WaitingForALockHandlesMessagesAndBreakEndsIt) {
    connection.Execute("create table [T] ([A] Long)");
    TConnection other;
    other.SetConnectionString(connection.ConnectionString());
    other.Open();
    // A second connection on the same file runs a batched insert, and with a batch interval of one
    // hour the batch stays open and holds the write lock until CommitBatch.
    TCommand hold(&other);
    hold.SetBatched(true);  // its open batch holds the write lock
    hold.SetCommandText("insert into [T] values (1)");
    other.SetBatchInterval(std::chrono::hours(1));
    hold.Execute();
    ASSERT_TRUE(other.InBatch());
    const std::string busy = "is busy: another program is writing to it. Try again.";
    // Statements on connection stop waiting for the lock after 300 ms.
    connection.SetBusyTimeout(std::chrono::milliseconds(300));
    using Clock = std::chrono::steady_clock;
    // The cases are: no pump, a pump that never breaks, and a pump that breaks on its third call.
    struct TCase {
        bool Pump;
        int BreakAt;
        const char* Expected;
        bool SomeCalls;
    } cases[] = {
        {false, 0, busy.c_str(), false},  // the import's statements: no messages in between
        {true, 0, busy.c_str(), true},
        {true, 3, "The statement was cancelled.", true},
    };
    for (const TCase& c : cases) {
        // A new pump is made for each case, so Calls starts at 0.
        TCountingPump pump(connection, c.BreakAt);
        SetMessagePumpService(&pump);
        connection.SetPumpWhileRunning(c.Pump);
        const auto start = Clock::now();
        std::string message;
        try {
            connection.Execute("insert into [T] values (2)");
        } catch (const TException& e) {
            message = e.what();
        }
        const auto waited = Clock::now() - start;
        // Both settings are reset before the checks, so the next case and the rest of the test
        // start without a pump.
        connection.SetPumpWhileRunning(false);
        SetMessagePumpService(nullptr);
        EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
        EXPECT_EQ(pump.Calls > 0, c.SomeCalls) << pump.Calls;
        if (c.BreakAt > 0) {
            // Break ends the wait at exactly the third call, before the 300 ms timeout runs out.
            EXPECT_EQ(pump.Calls, c.BreakAt);
            EXPECT_LT(waited, std::chrono::milliseconds(300));
        } else {
            // Without a break the full timeout is waited, checked with a 10 ms margin below 300
            // ms.
            EXPECT_GE(waited, std::chrono::milliseconds(290));
        }
    }
    // Committing ends the other connection's batch and releases the write lock.
    other.CommitBatch();
    // The lock let go, the connection writes again at once.
    connection.Execute("insert into [T] values (3)");
    // Only rows 1 and 3 are there, because the insert of 2 never got the lock in any case.
    EXPECT_EQ(Value("count(*) from [T]"), "2");
}

}  // namespace
}  // namespace tavrio
