// tavrio-cli run end to end: a workbook written here, a session file, the embedded database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/BiffBuilder.h"
#include "support/CapturedMessages.h"
#include "support/ReadOnlyAccess.h"
#include "support/TestDatabase.h"
#include "tools/cli/Commands.h"

extern char** environ;

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;
using TRows = std::vector<std::vector<std::string>>;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A sheet's cells: a number (0 decimals shown as an integer) or a shared string.
struct TCell {
    bool IsText;
    double Number;
    std::string Text;
};
TCell N(double value) {
    return {false, value, ""};
}
TCell S(std::string text) {
    return {true, 0, std::move(text)};
}

// A BIFF8 workbook (a bare stream) of named sheets.
std::vector<std::uint8_t> Workbook(
    const std::vector<std::pair<std::u16string, std::vector<std::vector<TCell>>>>& sheets) {
    std::vector<std::string> strings;
    for (const auto& [name, rows] : sheets) {
        for (const auto& row : rows) {
            for (const TCell& cell : row) {
                if (cell.IsText) {
                    strings.push_back(cell.Text);
                }
            }
        }
    }
    TBiffBuilder b;
    b.Globals8Start();
    for (const auto& [name, rows] : sheets) {
        b.BoundSheet8(name);
    }
    b.Sst(strings).Eof();
    std::uint32_t next = 0;
    for (const auto& [name, rows] : sheets) {
        std::uint16_t columns = 1;
        for (const auto& row : rows) {
            columns = std::max<std::uint16_t>(columns, static_cast<std::uint16_t>(row.size()));
        }
        b.Bof8(0x10).Dimensions8(0, static_cast<std::uint32_t>(rows.size()), 0, columns);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const auto row = static_cast<std::uint16_t>(r);
                const auto column = static_cast<std::uint16_t>(c);
                if (rows[r][c].IsText) {
                    b.LabelSst(row, column, next++);
                } else {
                    b.Number(row, column, rows[r][c].Number);
                }
            }
        }
        b.Eof();
    }
    return b.Bytes();
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class CliRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = dir.File("shop.mdb");
        ASSERT_EQ(Cli({"create", "--database", db}).Status, 0);
    }

    TResult Cli(const std::vector<std::string>& args) {
        std::string command = "env -u TAVRIO_PASSWORD LC_ALL=C " + Quote(TAVRIO_CLI);
        for (const std::string& arg : args) {
            command += " " + Quote(arg);
        }
        command += " </dev/null >" + Quote(dir.File("out")) + " 2>" + Quote(dir.File("err"));
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir.File("out")),
                ReadFile(dir.File("err"))};
    }
    void Sql(const std::string& sql) {
        const TResult r = Cli({"query", "--database", db, sql});
        ASSERT_EQ(r.Status, 0) << sql << "\n" << r.Err;
    }
    TRows Select(const std::string& sql) {
        TDataOperator data;
        TNameValueList params;
        params.SetValue("database", db);
        data.LogonWithParams(params);
        return SelectRows(data.Connection(), sql);
    }
    // A session file with the [Load] lines given.
    std::string Session(const std::string& name, const std::string& lines) {
        const std::string file = dir.File(name);
        std::ofstream(file, std::ios::binary) << "[Load]\r\n" << lines;
        return file;
    }

    TTempDir dir;
    std::string db;
};

std::vector<std::pair<std::u16string, std::vector<std::vector<TCell>>>> PeopleBook() {
    return {{u"People",
             {{S("ID"), S("Name"), S("Qty")},
              {N(1), S("  Ann  "), N(10)},
              {N(2), S("Bob"), S("many")},
              {N(3), S("Cy"), S("null")},
              {N(4), S("Di"), N(2.5)}}},
            {u"More", {{S("ID"), S("Name"), S("Qty")}, {N(5), S("Ed"), N(7)}}}};
}

TEST_F(CliRunTest, RunsASessionIntoTheDatabase) {
    WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20), [Qty] Double)");
    const std::string session =
        Session("people.xlf",
                "DataFile=book.xls\r\nSheet=People\r\nHeader=-1\r\nTable=People\r\n"
                "Columns=1|2|3\r\nFields=ID*3**NULL|Name*130**NULL|Qty*5**NULL\r\n"
                "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nLoadType=0\r\n");
    const std::string log = dir.File("run.log");
    TResult r = Cli({"run", "--database", db, "--session", session, "--log", log});
    // Bob's quantity is no number: that row fails, the others are written.
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 10), "3 records ") << r.Out;
    EXPECT_NE(r.Out.find(".  1 rows can not load, please see log."), std::string::npos);
    EXPECT_EQ(Select("select [ID], [Name], [Qty] from [People] order by [ID]"),
              (TRows{{"1", "Ann", "10"}, {"3", "Cy", "<null>"}, {"4", "Di", "2.5"}}));
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("] Start Load\r\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("] Row: 3\r\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("many"), std::string::npos) << logText;
    EXPECT_NE(logText.find("] End Load\r\n"), std::string::npos) << logText;
    EXPECT_EQ(logText.substr(0, 1), "[");

    // All sheets in turn, in any letter case, replacing the rows; every row written: status 0.
    Sql("update [People] set [Qty] = 1");
    const std::string all =
        Session("all.xlf", "DataFile=" + (dir.Path() / "book.xls").string() +
                               "\r\nSheet=aLL\r\nHeader=-1\r\nTable=People\r\nColumns=1|2\r\n"
                               "Fields=ID*3**NULL|Name*130**NULL\r\nLoadType=1\r\n");
    r = Cli({"run", "--database", db, "--session", all});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 10), "5 records ") << r.Out;
    EXPECT_EQ(Select("select [ID], [Name] from [People] order by [ID]"),
              (TRows{{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}, {"4", "Di"}, {"5", "Ed"}}));
}

// The demo of the README: the shipped workbooks through the shipped session files.
TEST_F(CliRunTest, TheDemoImportsTheShippedWorkbooks) {
    const fs::path examples = fs::path(TAVRIO_TEST_DATA).parent_path().parent_path() / "examples";
    Sql("create table [People] ([ID] Long not null  CONSTRAINT pk_People PRIMARY KEY, "
        "[Full Name] Text(50), [Born] DateTime, [Salary] Currency, [Active] YesNo, "
        "[Code] Text(10))");
    for (const char* session : {"demo.xlf", "demo-xlsx.xlf"}) {
        const TResult r =
            Cli({"run", "--database", db, "--session", (examples / session).string()});
        EXPECT_EQ(r.Status, 0) << session << ": " << r.Err;
        EXPECT_EQ(r.Out.substr(0, 10), "5 records ") << r.Out;
        EXPECT_EQ(Select("select * from [People] order by [ID]"),
                  (TRows{{"1", "Ann Lee", "1985-03-14", "52300.5", "True", "007"},
                         {"2", "Bob O'Brien", "1990-11-02", "48000", "False", "0420"},
                         {"3", "Chloé Dubois", "1978-06-30", "<null>", "True", "1234"},
                         {"4", "Dmitri Ivanov", "2001-01-09", "61250.75", "True", ""},
                         {"5", "Eve", "<null>", "<null>", "False", "0001"}}))
            << session;
        Sql("delete from [People]");
    }
}

TEST_F(CliRunTest, ScriptsNeedNoDatabase) {
    WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
    const std::string session =
        Session("people.xlf",
                "DataFile=book.xls\r\nSheet=More\r\nHeader=-1\r\nTable=People\r\n"
                "Columns=1|2\r\nFields=ID*3**NULL|Name*130**NULL\r\nLoadType=1\r\n");
    const std::string script = dir.File("out.sql");
    TResult r = Cli({"run", "--session", session, "--sql", script});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(script),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Name]) \r\n  Values (5,'Ed') ;\r\n");
    r = Cli({"run", "--session", session, "--sql", script, "--unicode"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(script).substr(0, 4), std::string("\xFF\xFE"
                                                         "d\0",
                                                         4));
}

// Files that are not sessions are named in the message, whatever they hold.
// A read-only database: `query` prints a select's rows and refuses a write with status 1, `run`
// refuses an import into it before its log begins (status 2) and still writes a SQL script.
class CliReadOnlyTest : public CliRunTest {
protected:
    void SetUp() override {
        fs::create_directory(dir.Path() / "ro");
        db = dir.File("ro/shop.mdb");
        ASSERT_EQ(Cli({"create", "--database", db}).Status, 0);
        Sql("create table [People] ([ID] Long, [Name] Text(20))");
        Sql("insert into [People] ([ID], [Name]) values (1, 'Ann')");
        WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
        session = Session("people.xlf",
                          "DataFile=book.xls\r\nSheet=More\r\nHeader=-1\r\nTable=People\r\n"
                          "Columns=1|2\r\nFields=ID*3**NULL|Name*130**NULL\r\nLoadType=0\r\n");
    }

    // The commands in this process, standard output and error captured; the message services
    // they install are put back afterwards.
    static TResult CliHere(const std::vector<std::string>& args) {
        const TCapturedMessages keepServices;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = args[0] == "query" ? cli::QueryCommand(rest) : cli::RunCommand(rest);
        std::fflush(stdout);
        std::fflush(stderr);
        TResult result{status, ::testing::internal::GetCapturedStdout(), ""};
        result.Err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    template <class TCli>
    void CheckReadOnly(TCli&& cli) {
        TResult r = cli({"query", "--database", db, "select [Name] from [People]"});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, "Name\nAnn\n");
        const std::string refused = "The database \"" + db + "\" is read-only.";
        r = cli({"query", "--database", db, "insert into [People] ([ID]) values (2)"});
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "tavrio-cli: " + refused + "\n");

        const std::string log = dir.File("run.log");
        r = cli({"run", "--database", db, "--session", session, "--log", log});
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(refused), std::string::npos) << r.Err;
        const std::string logText = ReadFile(log);
        EXPECT_NE(logText.find(refused), std::string::npos) << logText;
        EXPECT_EQ(logText.find("Start Load"), std::string::npos) << logText;

        const std::string script = dir.File("out.sql");
        r = cli({"run", "--database", db, "--session", session, "--sql", script});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(ReadFile(script).find("Values (5,'Ed')"), std::string::npos);
        EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "Ann"}}));
    }

    std::string session;
};

TEST_F(CliReadOnlyTest, AFileTheUserCannotWrite) {
    const TDeniedWrites denied({db});
    CheckReadOnly(CliHere);
}

TEST_F(CliReadOnlyTest, AFileAndFolderWithoutWritePermission) {
    if (!FileModesApply()) {
        GTEST_SKIP() << "file modes do not bind root; AFileTheUserCannotWrite covers it";
    }
    const std::string folder = dir.File("ro");
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    CheckReadOnly([this](const std::vector<std::string>& args) { return Cli(args); });
    ::chmod(folder.c_str(), 0700);
}

TEST_F(CliRunTest, ASessionFileThatIsNoSessionIsNamed) {
    for (const std::string& bytes : {std::string(), std::string("\x00\x01\xff\xfePK\x03", 8)}) {
        const std::string session = dir.File("broken.xlf");
        std::ofstream(session, std::ios::binary) << bytes;
        const TResult r = Cli({"run", "--database", db, "--session", session});
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(session + " is not a session file: it has no [Load] section."),
                  std::string::npos)
            << r.Err;
    }
}

TEST_F(CliRunTest, RefusedRuns) {
    WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20))");
    Sql("insert into [People] ([ID], [Name]) values (1, 'keep')");
    struct {
        std::string Lines;
        std::string Message;
    } cases[] = {
        // An update without its key among the fields would change every row.
        {"Sheet=People\r\nHeader=-1\r\nTable=People\r\nColumns=2\r\nFields=Name*130**\r\n"
         "LoadType=2\r\nUpdateKey=ID\r\n",
         "The update key \"ID\" is not one of the fields mapped for table \"People\""},
        {"Sheet=People\r\nHeader=-1\r\nTable=People\r\nColumns=2\r\nFields=Name*130**\r\n"
         "LoadType=2\r\n",
         "select update key"},
        {"Sheet=Nope\r\nTable=People\r\n", "has no sheet \"Nope\" (its sheets: People, More)"},
        {"Sheet=People\r\nColumns=1|2\r\n", "select table name"},
        {"Sheet=People\r\nTable=People\r\nColumns=1|2|3\r\nFields=ID*3**|Name*130**\r\n",
         "please config field #3"},
        // Values that are present but impossible: the key, the value and the file are named.
        {"Sheet=People\r\nTable=People\r\nColumns=1\r\nFields=ID*3**|Name*130**\r\n",
         "bad.xlf can not run: its Columns value names 1 columns and its Fields value maps 2 "
         "fields"},
        {"Sheet=People\r\nTable=People\r\nColumns=1|99\r\nFields=ID*3**|Name*130**\r\n",
         "bad.xlf can not run: its Columns value names column 99, and the sheet \"People\" of "},
        {"Sheet=People\r\nTable=People\r\nColumns=1|x\r\n",
         "bad.xlf can not run: its Columns value \"x\" is not a column number (1 or more)."},
        {"Sheet=People\r\nTable=People\r\nSkipRows=-3\r\n",
         "bad.xlf can not run: its SkipRows value \"-3\" is not a number of rows (0 or more)."},
        {"Sheet=People\r\nTable=People\r\nLoadRowsType=Part\r\nLoadRows=ten\r\n",
         "bad.xlf can not run: its LoadRows value \"ten\" is not a number of rows (0 or more)."},
        {"Sheet=People\r\nTable=People\r\nLoadRowsType=Some\r\n",
         "its LoadRowsType value \"Some\" is not \"All\" or \"Part\"."},
        {"Sheet=People\r\nTable=People\r\nLoadType=Replace\r\n",
         "its LoadType value \"Replace\" is not a load type number (0 Append, 1 Replace, 2 "
         "Update)."},
        // A huge value is cut in the message.
        {"Sheet=People\r\nTable=People\r\nSkipRows=" + std::string(100'000, '9') + "\r\n",
         "...\" (100000 characters) is not a number of rows"},
    };
    for (const auto& c : cases) {
        const std::string session =
            Session("bad.xlf", std::string("DataFile=book.xls\r\n") + c.Lines);
        const TResult r = Cli({"run", "--database", db, "--session", session});
        EXPECT_EQ(r.Status, 2) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_LT(r.Err.size(), 2000u) << c.Message;
        EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "keep"}}));
    }
    // A table the database lacks fails the open: nothing is read, status 2.
    const std::string session =
        Session("missing.xlf",
                "DataFile=book.xls\r\nSheet=People\r\nHeader=-1\r\nTable=Nowhere\r\n"
                "Columns=1\r\nFields=ID*3**\r\n");
    const TResult r = Cli({"run", "--database", db, "--session", session});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Nowhere"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Error, please see log."), std::string::npos) << r.Err;
}

TEST_F(CliRunTest, AKilledRunLeavesAnIntactPrefix) {
    // Four sheets of 60,000 rows: ID, a text, a number.
    constexpr int kSheets = 4;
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
            b.Number(row, 0, s * kRows + r + 1)
                .LabelSst(row, 1, static_cast<std::uint32_t>(r % 100));
            b.Number(row, 2, r * 0.5);
        }
        b.Eof();
    }
    WriteFile(dir.Path() / "big.xls", b.Bytes());
    Sql("create table [Big] ([ID] Long, [Name] Text(20), [Half] Double)");
    const std::string session =
        Session("big.xlf",
                "DataFile=big.xls\r\nSheet=All\r\nTable=Big\r\nColumns=1|2|3\r\n"
                "Fields=ID*3**|Name*130**|Half*5**\r\n");

    const std::string cli = TAVRIO_CLI;
    std::vector<std::string> args = {cli, "run", "--database", db, "--session", session};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(::posix_spawn(&child, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    std::int64_t seen = 0;
    {
        TConnection connection;
        connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db);
        connection.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (seen < 5000 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = CountRows(connection, "Big");
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    ASSERT_GE(seen, 5000);

    EXPECT_EQ(Select("PRAGMA integrity_check"), (TRows{{"ok"}}));
    const TRows summary = Select("select count(*), min([ID]), max([ID]) from [Big]");
    const std::int64_t count = std::stoll(summary[0][0]);
    EXPECT_GE(count, seen);
    EXPECT_LT(count, kSheets * kRows);
    EXPECT_EQ(summary[0][1], "1");
    EXPECT_EQ(summary[0][2], std::to_string(count));
    EXPECT_EQ(Select("select count(*) from [Big] where [Name] is null or [Half] is null")[0][0],
              "0");
    const std::int64_t last = count;
    const std::int64_t r = (last - 1) % kRows;
    const std::string half = std::to_string(r / 2) + (r % 2 == 0 ? "" : ".5");
    EXPECT_EQ(Select("select [Name], [Half] from [Big] where [ID] = " + std::to_string(last)),
              (TRows{{"name " + std::to_string(r % 100), half}}));
}

}  // namespace
}  // namespace tavrio
