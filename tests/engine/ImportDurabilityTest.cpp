// What a run leaves in the database when it is killed, and what other processes see during it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/DataOperator.h"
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

// Imports `rows` generated rows into table T of the database; returns the failed rows.
std::int32_t Import(const std::string& file, std::int32_t rows) {
    TDataOperator data;
    data.LogonWithParams(Logon(file));
    data.Connection().SetRegionalSettings(TRegionalSettings::EnUS());
    TConfig config(&data);
    TExcelReader reader;
    reader.SetBackendFactory([rows](const std::string&) {
        return std::make_unique<TGeneratedExcelObject>(rows, kColumns);
    });
    reader.SetFileName("generated.xls");
    reader.Open();
    reader.SelectSheet(0);
    TImportSettings settings;
    settings.Table = "T";
    settings.Header = true;
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        const std::string name = TGeneratedExcelObject::ColumnName(c);
        settings.Fields.push_back(name);
        settings.FieldTypes.SetValue(name, TGeneratedExcelObject::ColumnTypeCode(c));
        settings.Columns.push_back(std::to_string(c));
    }
    TDataLoader loader;
    TNullProgressMonitor monitor;
    TImportJob job(config, loader, monitor, nullptr);
    job.PerformImport(settings, reader);
    return loader.GetFailedRows();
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

}  // namespace
}  // namespace tavrio
