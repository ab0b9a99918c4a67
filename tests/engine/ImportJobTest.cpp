/*
 * Runs TImportJob::PerformImport end to end against a temporary database, fed by fake workbook
 * sheets through the Excel reader's backend factory. Each test creates its tables through the
 * fixture's data operator and builds settings with Mapping and rows with Sheet. It then checks the
 * stored rows, the memo log lines, the monitor's progress, resets and notices, and the loader's
 * failure counters. The loader's message pump is the hook into a running job: tests count its
 * calls as rows written, and use it to throw, to stop the loader, or to count rows from a second
 * connection. Run keeps a fixed order of setup: the backend factory is set before Open, and a
 * sheet is selected before the job is built.
 */
#include "engine/ImportJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ExcelLoadConfig.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/RegionalSettings.h"
#include "support/FakeExcelObject.h"
#include "support/RunFakes.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
using TRows = std::vector<std::vector<std::string>>;

// Builds a fake sheet whose cells are the given UTF-8 strings converted to UTF-16, row by row; the
// first row is the header whenever the mapping sets Header.
TFakeSheet Sheet(const TRows& rows, std::string name = "Sheet1") {
    TFakeSheet sheet{std::move(name), {}};
    for (const auto& row : rows) {
        std::vector<std::u16string> cells;
        for (const std::string& cell : row) {
            cells.push_back(Utf8ToUtf16(cell));
        }
        sheet.Rows.push_back(std::move(cells));
    }
    return sheet;
}

// Settings mapping columns 1..n to the fields, with the given type codes and a header row.
TImportSettings Mapping(const std::string& table,
                        const std::vector<std::pair<std::string, std::string>>& fields,
                        TLoadType loadType = TLoadType::Append, const std::string& key = "") {
    TImportSettings settings;
    TExcelLoadConfig& session = settings.Session;
    session.Table = table;
    session.Header = true;
    session.LoadType = loadType;
    session.UpdateKey = key;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Each field gets its name and type code, and both trailing strings stay empty, so no
        // field has a null text here.
        session.Fields.push_back({fields[i].first, fields[i].second, "", ""});
        // Columns are 1-based, so field i reads sheet column i+1 and fields keep the order of the
        // sheet's columns.
        session.Columns.push_back(static_cast<std::int32_t>(i + 1));
    }
    return settings;
}

class ImportJobTest : public ::testing::Test {
protected:
    // Creates and logs on to a fresh database file. Fixes en-US regional settings so that texts
    // such as 3/14/1985 and $1,234.50 in the tests read the same on every machine. Routes the
    // loader's pump through the fixture's pump so tests can set OnProcess.
    void SetUp() override {
        CreateAndLogon(data, dir.File("shop.mdb"));
        data.Connection().SetRegionalSettings(TRegionalSettings::EnUS());
        loader.SetMessagePump(&pump);
    }

    void Exec(const std::string& sql) { data.ExecuteSql(sql); }
    TRows Select(const std::string& sql) { return SelectRows(data.Connection(), sql); }

    // Runs the job over one sheet; returns whether it ran.
    bool Run(const TImportSettings& settings, std::vector<TFakeSheet> sheets) {
        // The lambda captures the sheets by value, so the fake backend it creates stays valid
        // after Run returns.
        reader.SetBackendFactory(
            [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
        reader.SetFileName("book.xls");
        reader.Open();
        reader.SelectSheet(0);
        // A new job for each run, but the loader, monitor and memo are fixture members reused by
        // every Run within one test.
        TImportJob job(config, loader, monitor, &memo);
        return job.PerformImport(settings, reader);
    }
    const std::vector<std::string>& Log() const { return memo.Lines(); }
    // Text of the monitor's last progress entry, where the run reports its record count.
    std::string FinalLine() const { return monitor.Progress.back().second; }

    TTempDir dir;
    TDataOperator data;
    // Built from data, so it must be declared after it; members initialize in declaration order.
    TConfig config{data};
    TDataLoader loader;
    TRecordingMonitor monitor;
    TMemoryLogView memo;
    TCallbackPump pump;
    TExcelReader reader;
};

// Three data rows follow the header. A clean append logs only the start and end lines, resets the
// monitor once and reports "3 records ".
TEST_F(ImportJobTest, DatabaseRunLogsStartAndEndOnly) {
    Exec("create table [People] ([ID] Long, [Full Name] Text(50))");
    ASSERT_TRUE(Run(Mapping("People", {{"ID", "3"}, {"Full Name", "130"}}),
                    {Sheet({{"ID", "Full Name"}, {"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}})}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Start Load", "End Load"}));
    EXPECT_EQ(FinalLine().substr(0, 10), "3 records ");
    EXPECT_EQ(monitor.Resets, 1);
    EXPECT_EQ(loader.GetFailedRows(), 0);
    EXPECT_EQ(Select("select [ID], [Full Name] from [People] order by [ID]"),
              (TRows{{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}}));
}

// The run reads the session's sheet, named, whatever sheet the row source shows.
TEST_F(ImportJobTest, TheSessionsSheetByName) {
    Exec("create table [T] ([N] Long)");
    TImportSettings settings = Mapping("T", {{"N", "3"}});
    settings.Session.Sheet = "Second";
    // Run selects sheet index 0 ("First"), yet only Second's rows 2 and 3 arrive.
    ASSERT_TRUE(
        Run(settings, {Sheet({{"N"}, {"1"}}, "First"), Sheet({{"N"}, {"2"}, {"3"}}, "Second")}));
    EXPECT_EQ(Select("select [N] from [T] order by [N]"), (TRows{{"2"}, {"3"}}));
    // A session sheet the workbook lacks throws instead of falling back to the selected sheet.
    settings.Session.Sheet = "Third";
    EXPECT_THROW(Run(settings, {Sheet({{"N"}, {"1"}}, "First")}), TException);
}

TEST_F(ImportJobTest, ReplaceEmptiesTheTableAndAUniqueBreakFailsAlone) {
    Exec("create table [Parts] ([Code] Text(10), [Qty] Long)");
    Exec("create unique index idx_Code on [Parts] ([Code])");
    Exec("insert into [Parts] ([Code], [Qty]) values ('OLD1', 1)");
    Exec("insert into [Parts] ([Code], [Qty]) values ('OLD2', 2)");
    // Replace deletes OLD1 and OLD2 first. The second "A" then breaks the unique index and is the
    // only failed row, while C and D after it still load.
    ASSERT_TRUE(Run(
        Mapping("Parts", {{"Code", "130"}, {"Qty", "3"}}, TLoadType::Replace),
        {Sheet({{"Code", "Qty"}, {"A", "1"}, {"B", "2"}, {"A", "3"}, {"C", "4"}, {"D", "5"}})}));
    EXPECT_EQ(loader.GetFailedRows(), 1);
    EXPECT_EQ(Select("select [Code], [Qty] from [Parts] order by [Code]"),
              (TRows{{"A", "1"}, {"B", "2"}, {"C", "4"}, {"D", "5"}}));
    // Row 4 of the sheet (its third data row): the statement, an empty line and the message;
    // nothing else (the rows after it are not logged with its error).
    const auto& log = Log();
    // Five lines: start, the row number, the statement with the provider message, an empty line
    // and the end.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Start Load");
    EXPECT_EQ(log[1], "Row: 4");
    // The insert as the loader builds it, with named parameters and CRLF breaks; the provider's
    // message follows in the same line, hence the search for the index name.
    const std::string statement =
        "insert into [Parts] ([Code],[Qty]) \r\n  Values (:Code ,:Qty ) \r\n\r\n";
    EXPECT_EQ(log[2].substr(0, statement.size()), statement);
    EXPECT_NE(log[2].find("idx_Code"), std::string::npos) << log[2];
    EXPECT_EQ(log[3], "");
    EXPECT_EQ(log.back(), "End Load");
    // The failed-row count is appended to the final progress text.
    EXPECT_NE(FinalLine().find(".  1 rows can not load, please see log."), std::string::npos);
}

TEST_F(ImportJobTest, UpdateOfAnAbsentKeyChangesNothingAndIsNoFailure) {
    Exec("create table [People] ([ID] Long, [Name] Text(50), [Age] Long)");
    Exec("insert into [People] ([ID], [Name], [Age]) values (1, 'Ann', 30)");
    Exec("insert into [People] ([ID], [Name], [Age]) values (2, 'Bob', 40)");
    // Key "id" matches field "ID" despite the case. ID 9 matches no row, so nothing changes and no
    // failure is counted, while ID 2 becomes Robert, 41.
    ASSERT_TRUE(Run(
        Mapping("People", {{"ID", "3"}, {"Name", "130"}, {"Age", "3"}}, TLoadType::Update, "id"),
        {Sheet({{"ID", "Name", "Age"}, {"9", "Nobody", "1"}, {"2", "Robert", "41"}})}));
    EXPECT_EQ(loader.GetFailedRows(), 0);
    EXPECT_EQ(Select("select [ID], [Name], [Age] from [People] order by [ID]"),
              (TRows{{"1", "Ann", "30"}, {"2", "Robert", "41"}}));
}

TEST_F(ImportJobTest, UpdateWithoutItsKeyAmongTheFieldsIsRefusedBeforeTheTargetOpens) {
    Exec("create table [People] ([ID] Long, [Name] Text(50))");
    Exec("insert into [People] ([ID], [Name]) values (1, 'Ann')");
    // A named key absent from the fields and an empty key must both be refused.
    for (const char* key : {"ID", ""}) {
        TImportSettings settings = Mapping("People", {{"Name", "130"}}, TLoadType::Update, key);
        try {
            Run(settings, {Sheet({{"Name"}, {"Everyone"}})});
            FAIL() << "no error for key '" << key << "'";
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find("People"), std::string::npos) << e.what();
            // Only a named key is quoted in the message; for the empty key just the table name is
            // checked.
            if (*key != 0) {
                EXPECT_NE(std::string(e.what()).find("\"ID\""), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("every row"), std::string::npos);
            }
        }
        // No log line and no monitor reset: the refusal comes before the target opens or any row
        // is read.
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(monitor.Resets, 0);
    }
    EXPECT_EQ(Select("select [Name] from [People]"), (TRows{{"Ann"}}));
    // The script target is refused too: its statements would change every row as well.
    TImportSettings script = Mapping("People", {{"Name", "130"}}, TLoadType::Update, "ID");
    script.Target = TImportTarget::Script;
    script.ScriptFile = dir.File("out.sql");
    EXPECT_THROW(Run(script, {Sheet({{"Name"}, {"X"}})}), TException);
    // The script file is never created, so the refusal also comes before any output is written.
    EXPECT_FALSE(std::filesystem::exists(script.ScriptFile));
}

TEST_F(ImportJobTest, AReadOnlyDatabaseIsRefusedBeforeTheRunButAScriptIsWritten) {
    Exec("create table [People] ([ID] Long, [Name] Text(50))");
    Exec("insert into [People] ([ID], [Name]) values (1, 'Ann')");
    // Logs the fixture's connection on again to the same file, read-only.
    LogonReadOnly(data, dir.File("shop.mdb"));
    const std::vector<TFakeSheet> sheet{Sheet({{"ID", "Name"}, {"2", "Bob"}})};
    const std::string log = dir.File("run.log");
    // Append and Replace each throw the read-only message before the log file is begun or any row
    // is read.
    for (const TLoadType loadType : {TLoadType::Append, TLoadType::Replace}) {
        TImportSettings settings = Mapping("People", {{"ID", "3"}, {"Name", "130"}}, loadType);
        settings.LogFile = log;
        try {
            Run(settings, sheet);
            FAIL() << "a read-only database was not refused";
        } catch (const TException& e) {
            EXPECT_EQ(std::string(e.what()), ReadOnlyMessage(dir.File("shop.mdb")));
        }
        EXPECT_TRUE(Log().empty());
        EXPECT_FALSE(std::filesystem::exists(log)) << "the log is not begun";
        EXPECT_EQ(monitor.Resets, 0) << "no row is read";
    }
    EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "Ann"}}));

    // A script target writes nothing to the database, so the same read-only logon still produces a
    // script holding the row's values.
    TImportSettings script = Mapping("People", {{"ID", "3"}, {"Name", "130"}});
    script.Target = TImportTarget::Script;
    script.ScriptFile = dir.File("out.sql");
    ASSERT_TRUE(Run(script, sheet));
    std::ifstream in(script.ScriptFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("'Bob'"), std::string::npos) << text;
    // The first log line names the script file the run saves to.
    EXPECT_EQ(Log().front(), "Save to " + script.ScriptFile);
}

TEST_F(ImportJobTest, NullsEmptyCellsAndTrimmedValues) {
    Exec("create table [T] ([Name] Text(20), [Qty] Long, [Note] Text(20), [Born] DateTime)");
    TImportSettings settings =
        Mapping("T", {{"Name", "130"}, {"Qty", "3"}, {"Note", "130"}, {"Born", "7"}});
    // Only Note has a null text; the other columns rely on the general rules.
    settings.Session.Fields[2].NullIf = "n/a";
    // Traced by row: empty cells stay empty text but become null for Long and DateTime. Values are
    // trimmed, so blanks become null for Qty and Born, and "  Ann \t" becomes "Ann". "N/A" matches
    // Note's "n/a" despite case. The word null in any case is null in every column. The last row
    // is trimmed and then converted.
    ASSERT_TRUE(Run(settings, {Sheet({{"Name", "Qty", "Note", "Born"},
                                      {"", "", "", ""},
                                      {"  Ann \t", "  ", "N/A", " "},
                                      {"null", "NuLl", "n/a", "NULL"},
                                      {" x ", " 7 ", " keep me ", " 3/14/1985 "}})}));
    EXPECT_EQ(loader.GetFailedRows(), 0);
    // Ordered by Qty, so the three rows with a null Qty come first.
    EXPECT_EQ(Select("select [Name], [Qty], [Note], [Born] from [T] order by [Qty]"),
              (TRows{{"", "<null>", "", "<null>"},
                     {"Ann", "<null>", "<null>", "<null>"},
                     {"<null>", "<null>", "<null>", "<null>"},
                     {"x", "7", "keep me", "1985-03-14"}}));
}

TEST_F(ImportJobTest, DatesFromDisplayTextAndConversionFailuresNameFieldAndValue) {
    Exec("create table [T] ([ID] Long, [Born] DateTime, [Price] Currency)");
    // Three rows fail: sheet row 4 on Born ("not a date"), row 5 on Price ("abc") and row 6 on ID
    // ("five"). Currency reads "$1,234.50" as 1234.5, "(12.25)" as -12.25 and "50%" as 0.5. The
    // bare time "12:30" is stored on 1899-12-30.
    ASSERT_TRUE(Run(Mapping("T", {{"ID", "3"}, {"Born", "7"}, {"Price", "6"}}),
                    {Sheet({{"ID", "Born", "Price"},
                            {"1", "3/14/1985", "$1,234.50"},
                            {"2", "1990-11-02 13:45:10", "(12.25)"},
                            {"3", "not a date", "1"},
                            {"4", "2001-01-09", "abc"},
                            {"five", "2001-01-09", "1"},
                            {"6", "12:30", "50%"}})}));
    EXPECT_EQ(loader.GetFailedRows(), 3);
    EXPECT_EQ(Select("select [ID], [Born], [Price] from [T] order by [ID]"),
              (TRows{{"1", "1985-03-14", "1234.5"},
                     {"2", "1990-11-02 13:45:10", "-12.25"},
                     {"6", "1899-12-30 12:30:00", "0.5"}}));
    std::string log;
    // Joins the log into one text so that each needle may sit in any line.
    for (const std::string& line : Log()) {
        log += line + "\n";
    }
    for (const char* needle :
         {"Row: 4", "Born", "not a date", "Row: 5", "Price", "abc", "Row: 6", "ID", "five"}) {
        EXPECT_NE(log.find(needle), std::string::npos) << needle << " in\n" << log;
    }
}

TEST_F(ImportJobTest, ScriptRunLogsTheFileAndItsSize) {
    TImportSettings settings = Mapping("People", {{"ID", "3"}, {"Full Name", "130"}});
    settings.Target = TImportTarget::Script;
    settings.ScriptFile = dir.File("people.sql");
    // No table is needed for a script.
    ASSERT_TRUE(Run(settings, {Sheet({{"ID", "Full Name"}, {"1", "Ann"}, {"2", "O'Brien"}})}));
    const auto size = std::filesystem::file_size(settings.ScriptFile);
    // A script run logs the target file and then its size, which must equal the size found on
    // disk.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Save to " + settings.ScriptFile,
                         settings.ScriptFile + " saved, " + std::to_string(size) + " bytes"}));
    EXPECT_GT(size, 0u);
}

TEST_F(ImportJobTest, AnErrorEscapingTheRunReleasesTheJobAndKeepsTheConnectionUsable) {
    Exec("create table [T] ([A] Text(10))");
    Exec("insert into [T] ([A]) values ('old')");
    // An empty sheet: MoveTo fails after Replace has deleted the old rows inside its
    // transaction, which the failed run undoes.
    EXPECT_THROW(Run(Mapping("T", {{"A", "130"}}, TLoadType::Replace), {Sheet({})}), TException);
    // The only line is "Start Load"; the failed run writes no end line.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Start Load"}));
    // "old" is back, so the delete done by Replace was undone with the failed run.
    EXPECT_EQ(Select("select [A] from [T]"), (TRows{{"old"}}));
    // The connection still takes writes after the failed run.
    Exec("insert into [T] ([A]) values ('new')");
    EXPECT_EQ(Select("select [A] from [T] order by [A]"), (TRows{{"new"}, {"old"}}));
    // A second run with the same loader works.
    ASSERT_TRUE(Run(Mapping("T", {{"A", "130"}}), {Sheet({{"A"}, {"x"}})}));
    // "old", "new" and the second run's "x".
    EXPECT_EQ(CountRows(data.Connection(), "T"), 3);
}

TEST_F(ImportJobTest, RowsWrittenBeforeAnErrorStay) {
    Exec("create table [T] ([N] Long)");
    // The pump throws on its third call, after rows 1 to 3 were written.
    pump.OnProcess = [](int calls) {
        if (calls == 3) {
            throw TException("the window went away");
        }
    };
    EXPECT_THROW(Run(Mapping("T", {{"N", "3"}}), {Sheet({{"N"}, {"1"}, {"2"}, {"3"}, {"4"}})}),
                 TException);
    // No "End Load" after an error that escapes the run.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Start Load"}));
    TConnection other;
    other.SetConnectionString(data.Connection().ConnectionString());
    other.Open();
    // A separate connection sees those three rows, so an append error keeps the rows already
    // written.
    EXPECT_EQ(CountRows(other, "T"), 3);
}

TEST_F(ImportJobTest, AReplaceWhoseStatementCannotRunKeepsTheTable) {
    Exec("create table [T] ([A] Text(10))");
    Exec("insert into [T] ([A]) values ('keep')");
    // "Missing" is no column of T, so the insert cannot run. The loader flags an open failure
    // instead of throwing, and Run still returns true.
    ASSERT_TRUE(Run(Mapping("T", {{"A", "130"}, {"Missing", "130"}}, TLoadType::Replace),
                    {Sheet({{"A", "Missing"}, {"x", "y"}})}));
    EXPECT_TRUE(loader.GetOpenFailed());
    // The provider's message, naming the missing column, is the second log line.
    EXPECT_NE(Log()[1].find("Missing"), std::string::npos) << Log()[1];
    // "keep" survives, so the Replace delete is not kept when the open fails.
    EXPECT_EQ(Select("select [A] from [T]"), (TRows{{"keep"}}));
}

TEST_F(ImportJobTest, AMissingTableFailsTheOpenWithTheProviderMessage) {
    // A missing table is an open failure rather than an exception.
    ASSERT_TRUE(Run(Mapping("Nowhere", {{"A", "130"}}), {Sheet({{"A"}, {"x"}})}));
    EXPECT_TRUE(loader.GetOpenFailed());
    // Start, the provider's message naming the table, and end.
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "Start Load");
    EXPECT_NE(Log()[1].find("Nowhere"), std::string::npos) << Log()[1];
    EXPECT_EQ(Log()[2], "End Load");
    // The monitor gets exactly one notice, pointing at the log.
    EXPECT_EQ(monitor.Notices, (std::vector<std::string>{"Error, please see log."}));
}

TEST_F(ImportJobTest, RowsAreCommittedWithinATenthOfASecondAndStopKeepsThem) {
    Exec("create table [T] ([N] Long)");
    TRows rows{{"N"}};
    for (int i = 1; i <= 60; ++i) {
        rows.push_back({std::to_string(i)});
    }
    // Another connection (as another process would) counts the rows while the run writes one
    // row every 10 ms or more: no more than ~100 ms of rows may be unseen.
    TConnection other;
    other.SetConnectionString(data.Connection().ConnectionString());
    other.Open();
    std::vector<std::int64_t> seen;
    pump.OnProcess = [&](int calls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen.push_back(CountRows(other, "T"));
        // Stopping at the 50th call means row 51 is never written.
        if (calls == 50) {
            loader.Stop();
        }
        (void)calls;
    };
    ASSERT_TRUE(Run(Mapping("T", {{"N", "3"}}), {Sheet(rows)}));
    ASSERT_EQ(seen.size(), 50u);
    // seen[k] is counted just after row k+1. At 10 ms or more per row, 12 rows cover about 120 ms,
    // so the count may lag by up to 12 but never exceed the rows written.
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const auto written = static_cast<std::int64_t>(k + 1);
        EXPECT_LE(seen[k], written);
        EXPECT_GE(seen[k], written - 12) << "after row " << written;
    }
    // Stop ends the run before row 51 and every row written stays.
    EXPECT_EQ(CountRows(other, "T"), 50);
    // The final progress text counts the 50 stopped-at rows.
    EXPECT_EQ(FinalLine().substr(0, 11), "50 records ");
}

TEST_F(ImportJobTest, OtherUsesOfTheConnectionSeeEveryRowWritten) {
    Exec("create table [T] ([N] Long)");
    TConnection other;
    other.SetConnectionString(data.Connection().ConnectionString());
    other.Open();
    std::vector<std::int64_t> mine;
    // GetFieldTypes returns T's single column; if the query failed, -1 would be recorded instead
    // of a count.
    pump.OnProcess = [&](int) {
        // The data operator's own statements commit the open batch first.
        mine.push_back(data.GetFieldTypes("", "T").Count() == 1 ? CountRows(other, "T") : -1);
    };
    ASSERT_TRUE(Run(Mapping("T", {{"N", "3"}}), {Sheet({{"N"}, {"1"}, {"2"}, {"3"}})}));
    // With the fixture's own query run after each row, the other connection sees each row at once,
    // with no lag.
    EXPECT_EQ(mine, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(ImportJobTest, WizardRunsFromTheSessionWithoutLogLines) {
    Exec("create table [People] ([ID] Long, [Name] Text(20))");
    Exec("insert into [People] ([ID], [Name]) values (1, 'old')");
    TImportSettings settings;
    settings.StartEndLines = false;
    TExcelLoadConfig& session = settings.Session;
    session.Table = "People";
    session.Header = true;
    // Sheet column 2 feeds Name and column 1 feeds ID, the reverse of the sheet's order.
    session.Columns = {2, 1};
    // Name's fourth string "-" is its null text, so Bob's row later stores a null name.
    session.Fields = {{"Name", "130", "", "-"}, {"ID", "3", "", ""}};
    session.LoadType = TLoadType::Replace;
    reader.SetBackendFactory([](const std::string&) {
        return std::make_unique<TFakeExcelObject>(std::vector<TFakeSheet>{
            Sheet({{"ID", "Name"}, {"1", "Ann"}, {"2", "-"}, {"3", "Cy"}, {"4", "Di"}})});
    });
    reader.SetFileName("book.xls");
    reader.Open();
    reader.SelectSheet(0);
    TImportJob job(config, loader, monitor, &memo);
    TCallbackPump stopAfterThree;
    stopAfterThree.OnProcess = [&](int calls) {
        if (calls == 3) {
            loader.Stop();
        }
    };
    // Stops the loader on the third pump call for this run only; the fixture's pump is restored
    // before the second run.
    loader.SetMessagePump(&stopAfterThree);
    ASSERT_TRUE(job.PerformImport(settings, reader));
    loader.SetMessagePump(&pump);
    // A stopped Replace keeps the table as it was, and says so.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Nothing of this Replace was kept: the table "
                                               "\"People\" keeps the rows it had before the "
                                               "run."}));
    EXPECT_EQ(Select("select [ID], [Name] from [People] order by [ID]"), (TRows{{"1", "old"}}));
    // The same job and reader run again without a stop. No line is logged, and all four rows
    // replace "old".
    ASSERT_TRUE(job.PerformImport(settings, reader));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Select("select [ID], [Name] from [People] order by [ID]"),
              (TRows{{"1", "Ann"}, {"2", "<null>"}, {"3", "Cy"}, {"4", "Di"}}));

    // Key "Code" is not among the fields, so the update is refused with an exception.
    session.LoadType = TLoadType::Update;
    session.UpdateKey = "Code";
    EXPECT_THROW(job.PerformImport(settings, reader), TException);
}

// Counts the target table's rows from another connection when the run announces its total,
// which is after the target has opened (and Replace has deleted) and before the first row.
class TCountingMonitor : public TRecordingMonitor {
public:
    void SetMax(std::int32_t count) override {
        TRecordingMonitor::SetMax(count);
        RowsAtStart = CountRows(*Other, "T");
    }
    TConnection* Other = nullptr;
    std::int64_t RowsAtStart = -1;
};

// Another connection sees the old rows until the run's rows are committed with the delete.
TEST_F(ImportJobTest, TheReplaceDeleteCommitsWithTheNewRows) {
    Exec("create table [T] ([N] Long)");
    Exec("insert into [T] ([N]) values (1)");
    Exec("insert into [T] ([N]) values (2)");
    TConnection other;
    other.SetConnectionString(data.Connection().ConnectionString());
    other.Open();
    TCountingMonitor counting;
    counting.Other = &other;
    reader.SetBackendFactory([](const std::string&) {
        return std::make_unique<TFakeExcelObject>(
            std::vector<TFakeSheet>{Sheet({{"N"}, {"7"}, {"8"}})});
    });
    reader.SetFileName("book.xls");
    reader.Open();
    reader.SelectSheet(0);
    TImportJob job(config, loader, counting, &memo);
    ASSERT_TRUE(job.PerformImport(Mapping("T", {{"N", "3"}}, TLoadType::Replace), reader));
    // Two rows are still visible from the other connection, although Replace has already deleted
    // them on the run's connection.
    EXPECT_EQ(counting.RowsAtStart, 2);
    EXPECT_EQ(Select("select [N] from [T] order by [N]"), (TRows{{"7"}, {"8"}}));
}

}  // namespace
}  // namespace tavrio
