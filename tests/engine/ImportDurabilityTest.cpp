// What a run leaves in the database when it is killed, and what other processes see during it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "database/DataOperator.h"
#include "database/provider/Recordset.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ImportJob.h"
#include "input/ExcelReader.h"
#include "platform/HeadlessServices.h"
#include "platform/RegionalSettings.h"
#include "support/GeneratedExcelObject.h"
#include "support/RunFakes.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kColumns = 4;

std::string CreateTableSql() {
    std::string sql = "create table [T] (";
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        sql += (c > 1 ? ", [" : "[") + TGeneratedExcelObject::ColumnName(c) + "] " +
               TGeneratedExcelObject::ColumnType(c);
    }
    return sql + ")";
}

TNameValueList Logon(const std::string& file) {
    TNameValueList params;
    params.SetValue("database", file);
    return params;
}

struct TRunResult {
    std::int32_t Failed = 0;
    std::int32_t Done = 0;
    bool Faulted = false;
    std::string Fault;
    std::vector<std::string> Notices;
    std::vector<std::string> Log;
    std::string FinalLine;
};

// Imports `rows` generated rows into table T of the database on `data` (logged on).
// `prepare` runs on the loader before the run; `perRow` after each row's progress.
TRunResult ImportOn(TDataOperator& data, std::int32_t rows, TLoadType loadType = TLoadType::Append,
                    const std::function<void(TDataLoader&)>& perRow = {}) {
    data.Connection().SetRegionalSettings(TRegionalSettings::EnUS());
    TConfig config(data);
    TExcelReader reader;
    reader.SetBackendFactory([rows](const std::string&) {
        return std::make_unique<TGeneratedExcelObject>(rows, kColumns);
    });
    reader.SetFileName("generated.xls");
    reader.Open();
    reader.SelectSheet(0);
    TImportSettings settings;
    settings.Session.Table = "T";
    settings.Session.Header = true;
    settings.Session.LoadType = loadType;
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        settings.Session.Fields.push_back({TGeneratedExcelObject::ColumnName(c),
                                           TGeneratedExcelObject::ColumnTypeCode(c), "", ""});
        settings.Session.Columns.push_back(c);
    }
    TDataLoader loader;
    TRecordingMonitor monitor;
    if (perRow) {
        monitor.OnProgress = [&] { perRow(loader); };
    }
    TMemoryLogView log;
    TImportJob job(config, loader, monitor, &log);
    job.PerformImport(settings, reader);
    return {loader.GetFailedRows(),
            loader.GetRowsDone(),
            loader.GetFaulted(),
            loader.GetFaultText(),
            monitor.Notices,
            log.Lines(),
            monitor.Progress.empty() ? std::string() : monitor.Progress.back().second};
}

// Imports `rows` generated rows into table T of the database; returns the failed rows.
std::int32_t Import(const std::string& file, std::int32_t rows,
                    TLoadType loadType = TLoadType::Append) {
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    return ImportOn(data, rows, loadType).Failed;
}

class ImportDurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.File("durable.mdb");
        TDataOperator data;
        CreateAndLogon(data, file);
        data.ExecuteSql(CreateTableSql());
    }

    // A connection of this process, opened after any fork.
    std::unique_ptr<TConnection> Connect() {
        auto connection = std::make_unique<TConnection>();
        connection->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
        connection->Open();
        return connection;
    }

    // Rows 1 to n of a run, whole and none twice.
    void ExpectFirstRows(TConnection& connection, std::int64_t n) {
        const auto summary =
            SelectRows(connection, "select count(*), count(distinct [C1]), max([C1]) from [T]");
        EXPECT_EQ(summary[0][0], std::to_string(n));
        EXPECT_EQ(summary[0][1], std::to_string(n));
        if (n > 0) {
            EXPECT_EQ(summary[0][2], std::to_string(n * 10 + 1));
        }
    }

    // Rows that a run of this test never writes: C1 below 10.
    void AddOldRows(int count) {
        auto connection = Connect();
        for (int i = 1; i <= count; ++i) {
            connection->Execute("insert into [T] ([C1]) values (" + std::to_string(i % 10) + ")");
        }
    }

    TTempDir dir;
    std::string file;
};

TEST_F(ImportDurabilityTest, AKilledRunLeavesAnIntactPrefixOfTheRows) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Import(file, 2'000'000);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Kill it once it is well into the run.
    std::int64_t seen = 0;
    {
        auto connection = Connect();
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (seen < 3000 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = CountRows(*connection, "T");
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    ASSERT_GE(seen, 3000);

    auto connection = Connect();
    EXPECT_EQ(SelectRows(*connection, "PRAGMA integrity_check"),
              (std::vector<std::vector<std::string>>{{"ok"}}));
    const auto summary = SelectRows(*connection, "select count(*), min([C1]), max([C1]) from [T]");
    const std::int64_t count = std::stoll(summary[0][0]);
    EXPECT_GE(count, seen);
    // Rows 1 to count, each whole.
    EXPECT_EQ(summary[0][1], "11");
    EXPECT_EQ(summary[0][2], std::to_string(count * 10 + 1));
    EXPECT_EQ(CountRows(*connection, "T"), count);
    EXPECT_EQ(SelectRows(*connection,
                         "select count(*) from [T] where [C2] is null or [C3] is "
                         "null or [C4] is null")[0][0],
              "0");
    const std::int64_t last = count;
    const auto lastRow = SelectRows(
        *connection, "select [C2] from [T] where [C1] = " + std::to_string(last * 10 + 1));
    ASSERT_EQ(lastRow.size(), 1u);
    EXPECT_EQ(lastRow[0][0], TGeneratedExcelObject::CellText(last, 2));
    // The database takes writes again.
    TCommand insert(connection.get());
    insert.SetCommandText("insert into [T] ([C1]) values (1)");
    EXPECT_EQ(insert.Execute(), 1);
}

TEST_F(ImportDurabilityTest, AReaderInAnotherProcessDoesNotMakeTheRunFail) {
    const fs::path done = dir.Path() / "done";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Reads until the run is over: counts never go down and no row is ever seen half-written.
        int exitCode = 0;
        int reads = 0;
        try {
            auto connection = Connect();
            std::int64_t previous = 0;
            const auto deadline = Clock::now() + std::chrono::seconds(120);
            while (!fs::exists(done) && Clock::now() < deadline) {
                const auto rows = SelectRows(*connection, "select count(*), count([C4]) from [T]");
                const std::int64_t count = std::stoll(rows[0][0]);
                if (count < previous || rows[0][0] != rows[0][1]) {
                    exitCode = 1;
                }
                previous = count;
                ++reads;
            }
        } catch (...) {
            exitCode = 2;
        }
        ::_exit(exitCode != 0 ? exitCode : (reads > 3 ? 0 : 3));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::int32_t failed = -1;
    try {
        failed = Import(file, 100'000);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    std::ofstream(done).put('x');
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: inconsistent read, 2: reader failed, 3: no reads";
    auto connection = Connect();
    EXPECT_EQ(CountRows(*connection, "T"), 100'000);
}

// The database refuses to grow (as on a full disk): the run stops at the first row that does not
// fit, counts only what the database holds and says from which row on nothing was kept.
TEST_F(ImportDurabilityTest, AFullDatabaseStopsTheRunAndCountsOnlyTheRowsKept) {
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    data.Connection().SetBatchInterval(std::chrono::milliseconds(0));
    TRecordset pragma;
    pragma.Open(data.Connection(), "PRAGMA max_page_count = 40");
    pragma.Close();
    const TRunResult run = ImportOn(data, 20'000);
    ASSERT_TRUE(run.Faulted);
    // The row the database failed at did not fail on its own: it is no failed row (none for
    // the reject workbook), and is among the rows the fault says were not kept.
    EXPECT_EQ(run.Failed, 0);
    const std::int64_t kept = CountRows(data.Connection(), "T");
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, 20'000);
    EXPECT_EQ(run.Done, kept);
    ExpectFirstRows(data.Connection(), kept);
    // The row after the last one kept is where nothing was kept from (row 1 is the header).
    EXPECT_NE(run.Fault.find(std::to_string(kept) +
                             " rows of this run are in the database; "
                             "nothing from row " +
                             std::to_string(kept + 2) + " of sheet \"Data\" on was kept."),
              std::string::npos)
        << run.Fault;
    EXPECT_NE(run.Fault.find("full"), std::string::npos) << run.Fault;
    // The final line names them too.
    EXPECT_NE(run.FinalLine.find(std::to_string(kept) + " records "), std::string::npos);
    EXPECT_NE(run.FinalLine.find(".  Nothing from row " + std::to_string(kept + 2) +
                                 " of sheet \"Data\" on was kept, please see log."),
              std::string::npos)
        << run.FinalLine;
    EXPECT_EQ(run.FinalLine.find("can not load"), std::string::npos) << run.FinalLine;
    EXPECT_EQ(run.Notices, std::vector<std::string>{run.Fault});
    ASSERT_GE(run.Log.size(), 2u);
    EXPECT_EQ(run.Log[run.Log.size() - 2], run.Fault);
    EXPECT_EQ(run.Log.back(), "End Load");
}

// Another program holds the write lock: the first row waits the busy timeout once and the run
// stops there, instead of every row waiting in turn.
TEST_F(ImportDurabilityTest, ALockHeldByAnotherProgramStopsTheRunAtTheFirstRow) {
    auto holder = Connect();
    holder->BeginBatch();
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    data.Connection().SetBusyTimeout(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    const TRunResult run = ImportOn(data, 1000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(run.Faulted);
    EXPECT_EQ(run.Failed, 0);
    EXPECT_EQ(run.Done, 0);
    EXPECT_NE(run.Fault.find("is busy"), std::string::npos) << run.Fault;
    EXPECT_NE(run.Fault.find("0 rows of this run are in the database; nothing from row 2 of "
                             "sheet \"Data\" on was kept."),
              std::string::npos)
        << run.Fault;
    holder->RollbackBatch();
}

// Replace commits its delete and its rows together: stopped or ended by a failure, the table
// keeps its old rows; complete, it holds exactly the new ones.
TEST_F(ImportDurabilityTest, AReplaceKeepsTheOldRowsUnlessItCompletes) {
    AddOldRows(30);
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    data.Connection().SetBatchInterval(std::chrono::milliseconds(0));

    // Stopped after 500 rows, past many batch intervals.
    int rows = 0;
    const TRunResult stopped =
        ImportOn(data, 5000, TLoadType::Replace, [&rows](TDataLoader& loader) {
            if (++rows == 500) {
                loader.Stop();
            }
        });
    EXPECT_FALSE(stopped.Faulted);
    EXPECT_EQ(stopped.Done, 0);
    ASSERT_GE(stopped.Log.size(), 2u);
    EXPECT_EQ(stopped.Log[stopped.Log.size() - 2],
              "Nothing of this Replace was kept: the table \"T\" keeps the rows it had before "
              "the run.");
    EXPECT_EQ(CountRows(data.Connection(), "T"), 30);

    // Ended by the database: nothing of the run, the old rows back.
    {
        TRecordset pragma;
        pragma.Open(data.Connection(), "PRAGMA max_page_count = 40");
    }
    const TRunResult full = ImportOn(data, 20'000, TLoadType::Replace);
    ASSERT_TRUE(full.Faulted);
    EXPECT_EQ(full.Done, 0);
    EXPECT_NE(full.Fault.find("0 rows of this run are in the database; nothing from row 2 of "
                              "sheet \"Data\" on was kept. Nothing of this Replace was kept"),
              std::string::npos)
        << full.Fault;
    EXPECT_EQ(CountRows(data.Connection(), "T"), 30);
    {
        TRecordset pragma;
        pragma.Open(data.Connection(), "PRAGMA max_page_count = 1073741823");
    }

    // Complete: only the new rows.
    const TRunResult complete = ImportOn(data, 2000, TLoadType::Replace);
    EXPECT_FALSE(complete.Faulted);
    EXPECT_EQ(complete.Done, 2000);
    ExpectFirstRows(data.Connection(), 2000);
}

// While a Replace runs, the program's other windows read what it wrote so far, and what would
// write into its transaction is refused.
TEST_F(ImportDurabilityTest, OtherWritesWaitForAReplace) {
    AddOldRows(5);
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    std::string refused;
    std::int64_t seen = -1;
    ImportOn(data, 100, TLoadType::Replace, [&](TDataLoader&) {
        if (seen >= 0) {
            return;
        }
        seen = CountRows(data.Connection(), "T");
        try {
            data.Connection().Execute("insert into [T] ([C1]) values (7)");
        } catch (const std::exception& e) {
            refused = e.what();
        }
    });
    EXPECT_EQ(seen, 1);
    EXPECT_NE(refused.find("busy with an import that replaces"), std::string::npos) << refused;
    ExpectFirstRows(data.Connection(), 100);
}

TEST_F(ImportDurabilityTest, AKilledReplaceLeavesTheOldRows) {
    AddOldRows(40);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Import(file, 2'000'000, TLoadType::Replace);
        } catch (...) {
        }
        ::_exit(0);
    }
    // Kill it once it has written for a while (its log grows), well before it ends.
    const fs::path wal = file + "-wal";
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (Clock::now() < deadline && fs::file_size(wal, error) < 4'000'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    auto connection = Connect();
    EXPECT_EQ(SelectRows(*connection, "PRAGMA integrity_check"),
              (std::vector<std::vector<std::string>>{{"ok"}}));
    EXPECT_EQ(CountRows(*connection, "T"), 40);
    EXPECT_EQ(SelectRows(*connection, "select max([C1]) from [T]")[0][0], "9");
}

}  // namespace
}  // namespace tavrio
