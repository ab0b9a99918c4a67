// Imports into a throw-away PostgreSQL server through the one import job, as every window and
// the unattended runs drive it: a real workbook, the server dialect of TConfig, both load
// options, and the faults a run must survive (a lost connection, Stop).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/DataOperator.h"
#include "database/TableInfo.h"
#include "database/postgres/PgConnection.h"
#include "database/postgres/PgTestServer.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ImportJob.h"
#include "engine/PgDateFormatParser.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/NameValueList.h"
#include "platform/TextConvert.h"
#include "support/CommitDropProxy.h"
#include "support/FakeExcelObject.h"
#include "support/GeneratedExcelObject.h"
#include "support/RunFakes.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
using TServerRows = std::vector<std::vector<std::optional<std::string>>>;

std::optional<std::string> V(const char* text) {
    return std::string(text);
}
const std::optional<std::string> kNull;

class PgImportTest : public PgServerTest, public ::testing::WithParamInterface<TLoadOption> {
protected:
    void SetUp() override {
        PgServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Conn.Execute("DROP SCHEMA IF EXISTS sales CASCADE; CREATE SCHEMA sales");
        TNameValueList logon;
        logon.SetValue("database", Server().Uri);
        ASSERT_TRUE(Data.LogonWithParams(logon));
        Config = std::make_unique<TConfig>(Data);
        Loader.SetMessagePump(&Pump);
    }

    // The session over every column of the sheet, the fields named and typed as the table has
    // them.
    TImportSettings Settings(const std::string& table, TLoadType loadType = TLoadType::Append) {
        TImportSettings settings;
        // Rows that fail go to a workbook of the test's own, never beside a fixture.
        settings.RejectsFile = RejectsFile;
        TExcelLoadConfig& session = settings.Session;
        session.Schema = "sales";
        session.Table = table;
        session.Header = true;
        session.LoadType = loadType;
        session.LoadOption = GetParam();
        const TNameValueList types = Data.GetFieldTypes("sales", table);
        for (std::size_t i = 0; i < types.Count(); ++i) {
            session.Columns.push_back(static_cast<std::int32_t>(i + 1));
            session.Fields.push_back({types.Name(i), types.ValueAt(i), "", ""});
        }
        return settings;
    }

    TMappedField& Field(TImportSettings& settings, const std::string& name) {
        auto& fields = settings.Session.Fields;
        const auto at = std::find_if(fields.begin(), fields.end(),
                                     [&](const TMappedField& f) { return f.Field == name; });
        EXPECT_NE(at, fields.end()) << name;
        return *at;
    }

    bool RunFile(const TImportSettings& settings, const std::string& file) {
        Reader.SetFileName(file);
        Reader.Open();
        Reader.SelectSheet(0);
        TImportJob job(*Config, Loader, Monitor, &Memo);
        return job.PerformImport(settings, Reader);
    }

    bool RunBackend(const TImportSettings& settings, std::unique_ptr<TExcelObject> backend) {
        auto shared = std::make_shared<std::unique_ptr<TExcelObject>>(std::move(backend));
        Reader.SetBackendFactory([shared](const std::string&) { return std::move(*shared); });
        return RunFile(settings, "book.xls");
    }

    bool RunSheet(const TImportSettings& settings, TFakeSheet sheet) {
        return RunBackend(settings,
                          std::make_unique<TFakeExcelObject>(std::vector<TFakeSheet>{sheet}));
    }

    std::string Log() const {
        std::string text;
        for (const std::string& line : Memo.Lines()) {
            text += line + "\n";
        }
        return text;
    }

    // The backend of the operator's connection, and whether it is inside a transaction.
    std::string OperatorPid() {
        return Data.Server().QueryValue("SELECT pg_backend_pid()").value_or("");
    }
    void TerminateOperator(const std::string& pid) {
        Conn.Execute("SELECT pg_terminate_backend(" + pid + ")");
    }
    std::string OpenTransactions() {
        return Conn.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE state LIKE "
                               "'idle in transaction%' AND pid <> pg_backend_pid()")
            .value_or("?");
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(RejectsFile, ignored);
        PgServerTest::TearDown();
    }

    const std::string RejectsFile = (std::filesystem::temp_directory_path() /
                                     ("tavrio-pg-import-" + std::to_string(::getpid()) +
                                      ".rejects.xlsx"))
                                        .string();
    TDataOperator Data;
    std::unique_ptr<TConfig> Config;
    TDataLoader Loader;
    TRecordingMonitor Monitor;
    TMemoryLogView Memo;
    TCallbackPump Pump;
    TExcelReader Reader;
};

const char kPeople[] =
    "CREATE TABLE sales.people (id integer PRIMARY KEY, name text NOT NULL, "
    "amount numeric(20,5), ratio double precision, flag boolean, born date, born_text date, "
    "stamp timestamp, at time, code uuid, doc jsonb, big bigint, small smallint, "
    "tag varchar(5), note text, price numeric(12,2))";

TEST_P(PgImportTest, EveryTypeLandsAndEachRefusedRowIsLoggedWhileTheOthersLand) {
    Conn.Execute(kPeople);
    TImportSettings settings = Settings("people");
    Field(settings, "born_text").DateFormat = "DD.MM.YYYY";
    Field(settings, "note").NullIf = "NULL";
    ASSERT_TRUE(RunFile(settings, TAVRIO_TEST_DATA "/xls/server-import.xls"));

    EXPECT_EQ(Rows("SELECT id::text, name, amount::text, ratio::text, flag::text, born::text, "
                   "born_text::text, stamp::text, at::text, code::text, doc::text, big::text, "
                   "small::text, tag, note, price::text FROM sales.people ORDER BY id"),
              (TServerRows{
                  {V("1"), V("Anna"), V("1234567890.12345"), V("0.25"), V("true"),
                   V("2024-02-29"), V("2024-12-31"), V("2024-03-01 13:45:10"), V("08:30:00"),
                   V("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), V("{\"k\": [1, 2]}"),
                   V("9007199254740993"), V("-32768"), V("ab"), kNull, V("1000.25")},
                  {V("2"), V("Björn"), V("-0.50000"), V("1e-10"), V("false"), V("1900-03-01"),
                   V("1999-01-01"), V("1999-12-31 23:59:59"), V("23:59:59"),
                   V("00000000-0000-0000-0000-000000000000"), V("[]"), V("-1"), V("32767"),
                   V("tag"), V("it's"), V("1234567.50")},
                  {V("3"), V("Cy"), V("0.00000"), V("-2.5"), V("true"), V("9999-12-31"),
                   V("2000-02-29"), V("1970-01-01 00:00:00"), V("00:00:00"), kNull, kNull,
                   V("0"), V("0"), V(""), V(""), kNull},
                  {V("4"), V("Dee"), V("100000000000.00000"), V("3"), V("false"), kNull, kNull,
                   kNull, kNull, kNull, kNull, kNull, kNull, V("x"), V("tab\there"), kNull},
              }));

    // "null" in any case is NULL for every type (the doc of sheet row 4). Sheet rows 6, 7 and 8: a text in the integer, NULL in the NOT NULL name, a taken id.
    const std::string log = Log();
    EXPECT_NE(log.find("Row: 6\nField \"id\": the value \"x\" is not a whole number"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Row: 7\nINSERT INTO \"sales\".\"people\""), std::string::npos) << log;
    EXPECT_NE(log.find("null value in column \"name\""), std::string::npos) << log;
    EXPECT_NE(log.find("Row: 8\nINSERT INTO"), std::string::npos) << log;
    EXPECT_NE(log.find("Key (id)=(1) already exists"), std::string::npos) << log;
    EXPECT_EQ(Loader.GetFailedRows(), 3);
    EXPECT_EQ(Loader.GetRowsDone(), 4);
    EXPECT_EQ(Monitor.Progress.back().second.substr(0, 10), "4 records ");
    EXPECT_EQ(OpenTransactions(), "0");
}

// A check on the server: every row goes through the server's conversions and constraints inside
// one transaction that is rolled back; the same rows fail as in a run, they go to the reject
// workbook, and the table and the server are as they were.
TEST_P(PgImportTest, ACheckFindsTheFailuresAndChangesNothing) {
    Conn.Execute(kPeople);
    Conn.Execute("INSERT INTO sales.people (id, name) VALUES (1, 'kept')");
    for (const TLoadType loadType : {TLoadType::Append, TLoadType::Replace}) {
        TImportSettings settings = Settings("people", loadType);
        settings.Check = true;
        Field(settings, "born_text").DateFormat = "DD.MM.YYYY";
        Field(settings, "note").NullIf = "NULL";
        ASSERT_TRUE(RunFile(settings, TAVRIO_TEST_DATA "/xls/server-import.xls"));
        // Append: the taken id 1 fails too.
        EXPECT_EQ(Loader.GetFailedRows(), loadType == TLoadType::Append ? 4 : 3) << Log();
        EXPECT_EQ(Loader.GetRejectedRows(), Loader.GetFailedRows());
        EXPECT_NE(Log().find("Check: "), std::string::npos) << Log();
        EXPECT_EQ(Rows("SELECT id::text, name FROM sales.people"),
                  (TServerRows{{V("1"), V("kept")}}));
        EXPECT_EQ(OpenTransactions(), "0");
    }
}

TEST_P(PgImportTest, ReplaceThenUpdateByKey) {
    Conn.Execute("CREATE TABLE sales.parts (code text PRIMARY KEY, qty integer)");
    Conn.Execute("INSERT INTO sales.parts VALUES ('OLD', 1)");
    ASSERT_TRUE(RunSheet(Settings("parts", TLoadType::Replace),
                         TFakeSheet{"S", {{u"code", u"qty"}, {u"A", u"1"}, {u"B", u"2"}}}));
    EXPECT_EQ(Rows("SELECT code, qty::text FROM sales.parts ORDER BY code"),
              (TServerRows{{V("A"), V("1")}, {V("B"), V("2")}}));

    TImportSettings update = Settings("parts", TLoadType::Update);
    update.Session.UpdateKey = "code";
    ASSERT_TRUE(RunSheet(update, TFakeSheet{"S", {{u"code", u"qty"}, {u"B", u"20"}}}));
    EXPECT_EQ(Rows("SELECT code, qty::text FROM sales.parts ORDER BY code"),
              (TServerRows{{V("A"), V("1")}, {V("B"), V("20")}}));
}

// A Replace ended midway, by a lost connection or by Stop, leaves the table as it was, and the
// server holds no open transaction afterwards.
TEST_P(PgImportTest, ReplaceEndedMidwayLeavesTheTableAsItWas) {
    Conn.Execute("CREATE TABLE sales.stock (n integer, label text)");
    Conn.Execute("INSERT INTO sales.stock VALUES (-1, 'old'), (-2, 'old')");
    const TServerRows before = Rows("SELECT n::text, label FROM sales.stock ORDER BY n");
    TFakeSheet sheet{"S", {{u"n", u"label"}}};
    for (int n = 1; n <= 40; ++n) {
        sheet.Rows.push_back({Utf8ToUtf16(std::to_string(n)), u"new"});
    }

    // Stopped at the 20th row.
    Pump.OnProcess = [&](int calls) {
        if (calls == 20) {
            Loader.Stop();
        }
    };
    ASSERT_TRUE(RunSheet(Settings("stock", TLoadType::Replace), sheet));
    EXPECT_EQ(Rows("SELECT n::text, label FROM sales.stock ORDER BY n"), before);
    EXPECT_NE(Log().find("keeps the rows it had before the run"), std::string::npos) << Log();
    EXPECT_EQ(OpenTransactions(), "0");

    // The connection killed at the 20th row.
    const std::string pid = OperatorPid();
    Pump.Calls = 0;
    Pump.OnProcess = [&](int calls) {
        if (calls == 20) {
            TerminateOperator(pid);
        }
    };
    ASSERT_TRUE(RunSheet(Settings("stock", TLoadType::Replace), sheet));
    EXPECT_TRUE(Loader.GetFaulted());
    EXPECT_EQ(Loader.GetRowsDone(), 0);
    EXPECT_NE(Loader.GetFaultText().find("the database \"tavrio\" on 127.0.0.1:" + Server().Port),
              std::string::npos)
        << Loader.GetFaultText();
    EXPECT_NE(Loader.GetFaultText().find("0 rows of this run are in the database"),
              std::string::npos)
        << Loader.GetFaultText();
    EXPECT_EQ(Rows("SELECT n::text, label FROM sales.stock ORDER BY n"), before);
    EXPECT_EQ(OpenTransactions(), "0");
}

// Append commits every 10,000 rows (or 100 ms): a connection lost after row 15,000 keeps what was
// committed before it, at least the first 10,000 rows, and the run says how many.
TEST_P(PgImportTest, ALostConnectionKeepsTheRowsCommittedBeforeIt) {
    Conn.Execute("CREATE TABLE sales.big (c1 bigint, c2 text, c3 numeric, c4 text)");
    const std::string pid = OperatorPid();
    Pump.OnProcess = [&](int calls) {
        if (calls == 15000) {
            TerminateOperator(pid);
        }
    };
    ASSERT_TRUE(RunBackend(Settings("big"), std::make_unique<TGeneratedExcelObject>(25000, 4)));
    EXPECT_TRUE(Loader.GetFaulted());
    const std::int32_t kept = Loader.GetRowsDone();
    // The connection dies after row 15,000 is written; a commit due by time may have taken it.
    EXPECT_GE(kept, 10000);
    EXPECT_LE(kept, 15000);
    EXPECT_NE(Loader.GetFaultText().find(std::to_string(kept) +
                                         " rows of this run are in the database"),
              std::string::npos)
        << Loader.GetFaultText();
    // The first rows, whole: generated row n holds n * 10 + 1 in its first column.
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM sales.big"), std::to_string(kept));
    EXPECT_EQ(Conn.QueryValue("SELECT max(c1) FROM sales.big"), std::to_string(kept * 10 + 1));
}

// A commit whose answer never came (the connection dropped while the server ran it) is asked
// about before anything is said: kept, its rows count as written; undone, as lost. Either way the
// count said is the table's and no row is failed for it.
TEST_P(PgImportTest, ACommitWhoseAnswerWasLostCountsAsTheServerDecided) {
    Conn.Execute("CREATE TABLE sales.big (c1 bigint, c2 text, c3 numeric, c4 text)");
    TCommitDropProxy proxy(std::stoi(Server().Port));
    TNameValueList logon;
    logon.SetValue("database",
                   "postgresql://tavrio@127.0.0.1:" + std::to_string(proxy.Port()) + "/tavrio");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "undone");
        Conn.Execute("TRUNCATE sales.big");
        TDataOperator data;
        ASSERT_TRUE(data.LogonWithParams(logon));
        TConfig config(data);
        const TImportSettings settings = Settings("big");
        proxy.Arm(2, keep);
        auto backend = std::make_shared<std::unique_ptr<TExcelObject>>(
            std::make_unique<TGeneratedExcelObject>(60000, 4));
        Reader.SetBackendFactory([backend](const std::string&) { return std::move(*backend); });
        Reader.SetFileName("book.xls");
        Reader.Open();
        Reader.SelectSheet(0);
        TImportJob job(config, Loader, Monitor, &Memo);
        ASSERT_TRUE(job.PerformImport(settings, Reader));
        ASSERT_TRUE(proxy.Dropped());
        const std::string count = Conn.QueryValue("SELECT count(*) FROM sales.big").value_or("?");
        EXPECT_EQ(std::to_string(Loader.GetRowsDone()), count) << Loader.GetFaultText();
        EXPECT_EQ(Loader.GetFailedRows(), 0) << Log();
        EXPECT_TRUE(Loader.GetFaulted());
        EXPECT_NE(Loader.GetFaultText().find(keep ? "the server says the commit was kept"
                                                  : "the server says the commit was undone"),
                  std::string::npos)
            << Loader.GetFaultText();
        EXPECT_NE(Log().find("Asking it whether they were kept"), std::string::npos) << Log();
        // The rows kept are the first ones, each once.
        EXPECT_EQ(Conn.QueryValue("SELECT count(DISTINCT c1) FROM sales.big"), count);
        if (count != "0") {
            EXPECT_EQ(Conn.QueryValue("SELECT max(c1) FROM sales.big"),
                      std::to_string(std::stoll(count) * 10 + 1));
        }
    }
}

// Another session holds the table: the run says so at once, waits the lock timeout (10 s), then
// stops naming the table and the session (pid, user, application); nothing is written.
TEST_P(PgImportTest, ALockedTableIsNamedWithItsHolderAfterTheLockTimeout) {
    Conn.Execute("CREATE TABLE sales.stock (n integer, label text)");
    Conn.Execute("INSERT INTO sales.stock VALUES (-1, 'old')");
    const std::string holder = Conn.QueryValue("SELECT pg_backend_pid()").value_or("?");
    TFakeSheet sheet{"S", {{u"n", u"label"}, {u"1", u"new"}}};
    // The settings are read before the lock is taken: reading the catalog waits behind it too.
    const TImportSettings settings = Settings("stock", TLoadType::Replace);
    Conn.Execute("BEGIN; LOCK TABLE sales.stock IN ACCESS EXCLUSIVE MODE");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunSheet(settings, sheet));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    Conn.Execute("ROLLBACK");
    EXPECT_TRUE(Loader.GetOpenFailed());
    const std::string log = Log();
    const std::string who = "another session (pid " + holder + ", user \"tavrio\", application \"tavrio\")";
    EXPECT_NE(log.find("The table \"sales\".\"stock\" is locked by " + who +
                       "; waiting up to 10 s for it."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The table \"sales\".\"stock\" in the database \"tavrio\" on 127.0.0.1:" +
                       Server().Port + " is locked by " + who +
                       ": the run waited 10 s for it and stopped."),
              std::string::npos)
        << log;
    EXPECT_EQ(Rows("SELECT n::text, label FROM sales.stock"), (TServerRows{{V("-1"), V("old")}}));
    EXPECT_EQ(OpenTransactions(), "0");
}

// A Replace beside another Replace of the same table: the second waits for the first to commit
// and then deletes the rows it left, so the table ends with the second run's rows only (not both
// loads, as when the second's DELETE read the table before the first committed).
TEST_P(PgImportTest, AReplaceBesideAnotherReplaceFollowsIt) {
    Conn.Execute("CREATE TABLE sales.stock (n integer, label text)");
    Conn.Execute("INSERT INTO sales.stock VALUES (-1, 'old')");
    const TImportSettings settings = Settings("stock", TLoadType::Replace);
    // The other Replace: its DELETE and rows done, not yet committed.
    Conn.Execute("BEGIN; DELETE FROM sales.stock; INSERT INTO sales.stock VALUES (7, 'other')");
    TFakeSheet sheet{"S", {{u"n", u"label"}, {u"1", u"new"}, {u"2", u"new"}}};
    bool ran = false;
    std::thread run([&] { ran = RunSheet(settings, sheet); });
    // Commits once this run waits for a lock.
    TPgConnection watcher;
    watcher.Open(Server().Uri);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (watcher
                   .QueryValue("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = "
                               "'Lock' AND pid <> pg_backend_pid()")
                   .value_or("0") == "0" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Conn.Execute("COMMIT");
    run.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(Rows("SELECT n::text, label FROM sales.stock ORDER BY n"),
              (TServerRows{{V("1"), V("new")}, {V("2"), V("new")}}))
        << Log();
}

// A text cell of a date field is read with the field's date format: every format offered.
TEST_P(PgImportTest, DatesFromTextWithEachOfferedFormat) {
    Conn.Execute("CREATE TABLE sales.days (d date, ts timestamp)");
    for (const std::string& format : TPgDateFormatParser::CommonFormats()) {
        std::string text = format;
        for (const auto& [pattern, value] :
             std::vector<std::pair<std::string, std::string>>{{"HH24", "13"},
                                                              {"YYYY", "2024"},
                                                              {"MON", "MAR"},
                                                              {"MM", "03"},
                                                              {"MI", "05"},
                                                              {"DD", "07"},
                                                              {"SS", "09"}}) {
            for (std::size_t at = text.find(pattern); at != std::string::npos;
                 at = text.find(pattern, at + value.size())) {
                text.replace(at, pattern.size(), value);
            }
        }
        Conn.Execute("TRUNCATE sales.days");
        TImportSettings settings = Settings("days");
        Field(settings, "d").DateFormat = format;
        Field(settings, "ts").DateFormat = format;
        const std::u16string cell = Utf8ToUtf16(text);
        ASSERT_TRUE(RunSheet(settings, TFakeSheet{"S", {{u"d", u"ts"}, {cell, cell}}}));
        const std::string time = format.find("SS") != std::string::npos     ? "13:05:09"
                                 : format.find("HH24") != std::string::npos ? "13:05:00"
                                                                            : "00:00:00";
        EXPECT_EQ(Rows("SELECT d::text, ts::text FROM sales.days"),
                  (TServerRows{{V("2024-03-07"), "2024-03-07 " + time}}))
            << format << " read " << text << "\n"
            << Log();
    }
}

INSTANTIATE_TEST_SUITE_P(LoadOptions, PgImportTest,
                         ::testing::Values(TLoadOption::Copy, TLoadOption::Insert),
                         [](const ::testing::TestParamInfo<TLoadOption>& option) {
                             return option.param == TLoadOption::Copy ? "Copy" : "Insert";
                         });

class PgDialectTest : public PgServerTest {};

// The server dialect end to end outside a run: its flags, schemas, the statements that show a
// table, and a table made with a primary key and an index.
TEST_F(PgDialectTest, CreatesATableWithAPrimaryKeyAndAnIndexInASchema) {
    Conn.Execute("DROP SCHEMA IF EXISTS \"Stock Room\" CASCADE; CREATE SCHEMA \"Stock Room\"");
    TDataOperator data;
    TNameValueList logon;
    logon.SetValue("database", Server().Uri);
    ASSERT_TRUE(data.LogonWithParams(logon));
    const TConfig config(data);
    EXPECT_TRUE(config.HasSchemas && config.HasFieldTypes && config.HasDateFormats &&
                config.HasLoadOptions);
    EXPECT_EQ(data.GetDefaultSchema(), "public");
    const std::vector<std::string> schemas = data.GetSchemaList();
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), "Stock Room"), schemas.end());
    EXPECT_EQ(std::find(schemas.begin(), schemas.end(), "pg_catalog"), schemas.end());

    TTableInfo info;
    info.Schema = "Stock Room";
    info.TableName = "Item \"List\"";
    info.AddColumn("ID", "integer", true, "No", true);
    info.AddColumn("Name", "text", false, "Yes");
    const std::unique_ptr<TTableCreator> creator = config.CreateTableCreator();
    creator->SetTableInfo(&info);
    creator->CreateTable();
    EXPECT_EQ(data.GetTableList("Stock Room"), std::vector<std::string>{"Item \"List\""});
    const TNameValueList types = data.GetFieldTypes("Stock Room", "Item \"List\"");
    EXPECT_EQ(types.Value("ID"), "integer");
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM pg_indexes WHERE schemaname = 'Stock Room'"),
              std::optional<std::string>("2"));
    data.ExecuteSql("INSERT INTO \"Stock Room\".\"Item \"\"List\"\"\" VALUES (1, 'a')");
    EXPECT_EQ(config.GetCountSql("Stock Room", "Item \"List\""),
              "SELECT count(*) FROM \"Stock Room\".\"Item \"\"List\"\"\"");
    EXPECT_EQ(Conn.QueryValue(config.GetCountSql("Stock Room", "Item \"List\"")),
              std::optional<std::string>("1"));

    // An index the server cannot make leaves no table behind (xml has no btree operators).
    TTableInfo half;
    half.Schema = "Stock Room";
    half.TableName = "Half";
    half.AddColumn("ID", "integer", true, "No", true);
    half.AddColumn("Doc", "xml", false, "Yes");
    creator->SetTableInfo(&half);
    EXPECT_THROW(creator->CreateTable(), TException);
    EXPECT_EQ(data.GetTableList("Stock Room"), std::vector<std::string>{"Item \"List\""});

    try {
        data.GetFieldTypes("No Such Schema", "Half");
        ADD_FAILURE() << "no error for a missing schema";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("The schema \"No Such Schema\" does not exist in "
                                             "the database \"tavrio\""),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace tavrio
