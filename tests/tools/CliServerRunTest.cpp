// The unattended runs into a throw-away PostgreSQL server, whole processes: `tavrio-cli run`,
// `tavrio-cli create`, and the program's own `tavrio database=… session=…`. Sessions saved for
// the server and for a file, the faults that keep a run from starting, and a run stopped in the
// middle of a COPY.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "database/postgres/PgTestServer.h"
#include "support/BiffBuilder.h"
#include "tools/RunCli.h"

extern char** environ;

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;

const char kPeople[] =
    "DROP TABLE IF EXISTS people; CREATE TABLE people (id integer PRIMARY KEY, name text NOT "
    "NULL, amount numeric(20,5), ratio double precision, flag boolean, born date, born_text "
    "date, stamp timestamp, at time, code uuid, doc jsonb, big bigint, small smallint, tag "
    "varchar(5), note text, price numeric(12,2))";

// The fields of server-import.xls as a session for the server names and types them.
const char kServerFields[] =
    "Fields=id*integer**|name*text**NULL|amount*numeric(20,5)**|ratio*double precision**|"
    "flag*boolean**|born*date**|born_text*date*DD.MM.YYYY*|stamp*timestamp without time zone**|"
    "at*time without time zone**|code*uuid**|doc*jsonb**|big*bigint**|small*smallint**|"
    "tag*character varying(5)**|note*text**NULL|price*numeric(12,2)**\r\n";

class CliServerRunTest : public PgServerTest {
protected:
    void SetUp() override {
        PgServerTest::SetUp();
        ::unsetenv("TAVRIO_PASSWORD");
        dir = fs::temp_directory_path() /
              ("tavrio-server-run-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(TAVRIO_TEST_DATA "/xls/server-import.xls", dir / "people.xls");
    }
    void TearDown() override {
        ::unsetenv("TAVRIO_PASSWORD");
        fs::remove_all(dir);
    }

    std::string Session(const std::string& name, const std::string& lines) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << "[Load]\r\n" << lines;
        return file.string();
    }
    std::string PeopleSession(const std::string& extra = "") {
        return Session("people.xlf",
                       "DataFile=people.xls\r\nSheet=People\r\nHeader=-1\r\nTable=people\r\n" +
                           std::string(kServerFields) + extra);
    }
    std::string Count(const std::string& table) {
        return Conn.QueryValue("SELECT count(*) FROM " + table).value_or("?");
    }
    std::string ReadLog(const std::string& name) { return ReadWholeFile((dir / name).string()); }

    fs::path dir;
};

TEST_F(CliServerRunTest, RunsASessionSavedForTheServerInBothLoadOptions) {
    for (const char* option : {"Copy", "Insert"}) {
        Conn.Execute(kPeople);
        const std::string log = (dir / (std::string(option) + ".log")).string();
        const TCliResult r =
            RunCli({"run", "--database", Server().Uri, "--session",
                    PeopleSession("Schema=public\r\nLoadOption=" + std::string(option) + "\r\n"),
                    "--log", log});
        // Three rows refused, the four others in the table.
        EXPECT_EQ(r.ExitStatus, 1) << option << "\n" << r.Err;
        EXPECT_EQ(r.Out.substr(0, 10), "4 records ") << r.Out;
        EXPECT_EQ(Count("people"), "4") << option;
        const std::string text = ReadWholeFile(log);
        for (const char* expected : {"Row: 6", "the value \"x\" is not a whole number", "Row: 7",
                                     "null value in column \"name\"", "Row: 8",
                                     "Key (id)=(1) already exists", "End Load"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << option << ": " << expected
                                                                << "\n" << text;
        }
    }
}

// A session saved for a file: numeric type codes and the file's spelling of the names; the
// server's table spells them in lower case. Number cells arrive as the numbers they hold
// ("-0.5", whatever the cell's format shows).
TEST_F(CliServerRunTest, RunsASessionSavedForAFile) {
    Conn.Execute("DROP TABLE IF EXISTS parts; CREATE TABLE parts (id integer, name text, "
                 "amount numeric, born timestamp)");
    const TCliResult r = RunCli(
        {"run", "--database", Server().Uri, "--session",
         Session("old.xlf", "DataFile=people.xls\r\nSheet=People\r\nHeader=-1\r\nTable=parts\r\n"
                            "Columns=1|2|3|6\r\nFields=ID*3**|NAME*130**|AMOUNT*6**|BORN*7**\r\n"
                            "LoadRowsType=Part\r\nLoadRows=3\r\n")});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(Rows("SELECT id::text, name, amount::text, born::text FROM parts ORDER BY id"),
              (std::vector<std::vector<std::optional<std::string>>>{
                  {"1", "Anna", "1234567890.12345", "2024-02-29 00:00:00"},
                  {"2", "Björn", "-0.5", "1900-03-01 00:00:00"},
                  {"3", "Cy", "0", "9999-12-31 00:00:00"}}));
}

// Each fault before the first row: exit status 2, a message naming the server and the
// database, never the password, and nothing written.
TEST_F(CliServerRunTest, FaultsBeforeTheFirstRowNameTheServerAndNeverThePassword) {
    Conn.Execute(kPeople);
    Conn.Execute("DROP SCHEMA IF EXISTS locked CASCADE; CREATE SCHEMA locked; "
                 "CREATE TABLE locked.people (LIKE public.people); "
                 "GRANT USAGE ON SCHEMA locked TO tavrio_login; "
                 "GRANT SELECT ON locked.people TO tavrio_login");
    const std::string secret = "not-the-password-" + Server().Port;
    struct TCase {
        std::string Name;
        std::string Database;
        std::string Password;  // TAVRIO_PASSWORD, none when empty
        std::string Schema;
        std::string Expected;
    };
    const TCase cases[] = {
        {"server down", "postgresql://tavrio@127.0.0.1:1/tavrio", "", "public",
         "the database \"tavrio\" on 127.0.0.1:1"},
        {"wrong password", Server().LoginUri(), secret, "public",
         "password authentication failed"},
        {"no such database",
         "postgresql://tavrio@127.0.0.1:" + Server().Port + "/no_such_db", "", "public",
         "no_such_db"},
        {"no such schema", Server().Uri, "", "nowhere",
         "The schema \"nowhere\" does not exist in the database \"tavrio\" on 127.0.0.1:"},
        {"permission denied", Server().LoginUri(), Server().LoginPassword, "locked",
         "Permission denied: the user may not insert the rows of \"locked\".\"people\" in "
         "the database \"tavrio\" on 127.0.0.1:"},
    };
    for (const TCase& c : cases) {
        if (c.Password.empty()) {
            ::unsetenv("TAVRIO_PASSWORD");
        } else {
            ::setenv("TAVRIO_PASSWORD", c.Password.c_str(), 1);
        }
        const std::string log = (dir / "fault.log").string();
        fs::remove(log);
        const TCliResult r = RunCli({"run", "--database", c.Database, "--session",
                                     PeopleSession("Schema=" + c.Schema + "\r\n"), "--log", log});
        // Told on standard error, or in the log when the target refused to open.
        const std::string told = r.Err + ReadWholeFile(log);
        EXPECT_EQ(r.ExitStatus, 2) << c.Name << "\n" << told;
        EXPECT_NE(told.find(c.Expected), std::string::npos) << c.Name << "\n" << told;
        EXPECT_EQ(told.find(secret), std::string::npos) << c.Name;
        if (!c.Password.empty()) {
            EXPECT_EQ(told.find(c.Password), std::string::npos) << c.Name;
        }
    }
    EXPECT_EQ(Count("public.people"), "0");
    EXPECT_EQ(Count("locked.people"), "0");
}

// The server reads UTF-8 only: a UTF-16 script for it is refused before anything is written.
TEST_F(CliServerRunTest, AUnicodeScriptForTheServerIsRefused) {
    Conn.Execute(kPeople);
    const std::string script = (dir / "people.sql").string();
    const TCliResult r = RunCli({"run", "--database", Server().Uri, "--session", PeopleSession(),
                                 "--sql", script, "--unicode"});
    EXPECT_EQ(r.ExitStatus, 2) << r.Out;
    EXPECT_NE(r.Err.find("UTF-8 only"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(script));
}

TEST_F(CliServerRunTest, CreatesADatabaseOnTheServer) {
    Conn.Execute("DROP DATABASE IF EXISTS \"made by cli\"");
    const std::string address =
        "postgresql://tavrio@127.0.0.1:" + Server().Port + "/made%20by%20cli";
    TCliResult r = RunCli({"create", "--database", address});
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    r = RunCli({"query", "--database", address, "select current_database()"});
    EXPECT_EQ(r.Out, "current_database\nmade by cli\n");
    // An existing database is never touched.
    r = RunCli({"create", "--database", address});
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_NE(r.Err.find("already exists"), std::string::npos) << r.Err;
    Conn.Execute("DROP DATABASE \"made by cli\"");
}

// SIGTERM in the middle of a COPY: the run stops cleanly, every row it says it wrote is in the
// table (whole commit groups), and the server holds no open transaction afterwards; resumed, the
// run writes the rest.
TEST_F(CliServerRunTest, AStopSignalEndsACopyCleanly) {
    constexpr int kSheets = 6;
    constexpr int kRows = 60000;
    TBiffBuilder b;
    b.Globals8Start();
    for (int s = 0; s < kSheets; ++s) {
        b.BoundSheet8(u"S" + std::u16string(1, static_cast<char16_t>(u'1' + s)));
    }
    std::vector<std::string> strings;
    for (int i = 0; i < 100; ++i) {
        strings.push_back("name " + std::to_string(i));
    }
    b.Sst(strings).Eof();
    for (int s = 0; s < kSheets; ++s) {
        b.Bof8(0x10).Dimensions8(0, kRows, 0, 3);
        for (int r = 0; r < kRows; ++r) {
            const auto row = static_cast<std::uint16_t>(r);
            b.Number(row, 0, s * kRows + r + 1).LabelSst(row, 1, static_cast<std::uint32_t>(r % 100));
            b.Number(row, 2, r * 0.5);
        }
        b.Eof();
    }
    {
        const std::vector<std::uint8_t> bytes = b.Bytes();
        std::ofstream(dir / "big.xls", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    Conn.Execute("DROP TABLE IF EXISTS big; CREATE TABLE big (id integer, name text, half "
                 "double precision)");
    const std::string session =
        Session("big.xlf", "DataFile=big.xls\r\nSheet=All\r\nTable=big\r\nColumns=1|2|3\r\n"
                           "Fields=id*integer**|name*text**|half*double precision**\r\n");

    std::vector<std::string> args = {TAVRIO_CLI, "run",       "--database", Server().Uri,
                                     "--session", session,    "--log",      (dir / "big.log").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string out = (dir / "out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, TAVRIO_CLI, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Signalled once the first commit group is in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count("big") == "0" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string count = Count("big");
    ASSERT_NE(count, std::to_string(kSheets * kRows)) << "the run ended before the signal";
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(ReadLog("big.log").find("Stopped"), std::string::npos);
    // What the final line says was written is what the table holds.
    EXPECT_EQ(ReadWholeFile(out).substr(0, count.size() + 9), count + " records ")
        << ReadWholeFile(out);
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE state LIKE "
                              "'idle in transaction%' AND pid <> pg_backend_pid()"),
              std::optional<std::string>("0"));

    // Resumed from its log, the run goes on after the last row committed: every row once.
    const TCliResult resumed = RunCli({"run", "--database", Server().Uri, "--session", session,
                                       "--log", (dir / "big.log").string(), "--resume"});
    EXPECT_EQ(resumed.ExitStatus, 0) << resumed.Err;
    EXPECT_EQ(Conn.QueryValue("SELECT count(*) || ' ' || count(DISTINCT id) FROM big"),
              std::optional<std::string>(std::to_string(kSheets * kRows) + " " +
                                         std::to_string(kSheets * kRows)));
}

// A server script is one transaction, as its first lines say: run with psql and
// ON_ERROR_STOP, a Replace whose rows the server partly refuses leaves the table as it was
// (before, the old rows were gone and the new ones before the refused row were kept).
TEST_F(CliServerRunTest, AServerReplaceScriptIsOneTransaction) {
    Conn.Execute(kPeople);
    Conn.Execute("INSERT INTO people (id, name) VALUES (100, 'old')");
    const std::string script = (dir / "replace.sql").string();
    const TCliResult r =
        RunCli({"run", "--database", Server().Uri, "--session",
                PeopleSession("Schema=public\r\nLoadType=1\r\n"), "--sql", script});
    ASSERT_NE(r.ExitStatus, 2) << r.Err;
    const std::string text = ReadWholeFile(script);
    EXPECT_EQ(text.rfind("-- One transaction", 0), 0u) << text;
    EXPECT_NE(text.find("BEGIN;\r\nDELETE FROM"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\nCOMMIT;\r\n")) << text;
    const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -f '" + script + "' '" +
                                Server().Uri + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(Rows("SELECT id::text, name FROM people"),
              (std::vector<std::vector<std::optional<std::string>>>{{"100", "old"}}));
}

// A table another session holds: after the lock timeout the run stops with exit status 2 and a
// message naming the table and the session (its pid); the log said it was waiting.
TEST_F(CliServerRunTest, ALockedTableEndsTheRunNamingItsHolder) {
    Conn.Execute(kPeople);
    const std::string session = PeopleSession("Schema=public\r\n");
    const std::string holder = Conn.QueryValue("SELECT pg_backend_pid()").value_or("?");
    Conn.Execute("BEGIN; LOCK TABLE people IN ACCESS EXCLUSIVE MODE");
    const std::string log = (dir / "locked.log").string();
    const TCliResult r =
        RunCli({"run", "--database", Server().Uri, "--session", session, "--log", log});
    Conn.Execute("ROLLBACK");
    EXPECT_EQ(r.ExitStatus, 2) << r.Err;
    const std::string named = "The table \"public\".\"people\" in the database \"tavrio\" on 127.0.0.1:" +
                              Server().Port + " is locked by another session (pid " + holder;
    EXPECT_NE(r.Err.find(named), std::string::npos) << r.Err;
    const std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("waiting up to 10 s for it"), std::string::npos) << text;
    EXPECT_NE(text.find(named), std::string::npos) << text;
    EXPECT_EQ(Count("people"), "0");
}

#ifdef TAVRIO_PROGRAM
// The program's own unattended run takes a server's address as its database.
TEST_F(CliServerRunTest, TheProgramsUnattendedRunImportsIntoTheServer) {
    Conn.Execute(kPeople);
    const std::string log = (dir / "program.log").string();
    const std::string command = "env QT_QPA_PLATFORM=offscreen '" + std::string(TAVRIO_PROGRAM) +
                                "' 'database=" + Server().Uri + "' 'session=" +
                                PeopleSession("LoadOption=Insert\r\n") + "' 'logfile=" + log +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadWholeFile(log);
    EXPECT_EQ(Count("people"), "4");
    EXPECT_NE(ReadWholeFile(log).find("Key (id)=(1) already exists"), std::string::npos);
}
#endif

}  // namespace
}  // namespace tavrio
