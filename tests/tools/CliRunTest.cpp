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
#include "input/ExcelObject.h"
#include "input/ExcelReader.h"
#include "platform/TextConvert.h"
#include "tools/cli/Commands.h"

// posix_spawn gets this process's environment through environ, so the child sees the same
// variables.
extern char** environ;

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;
using TRows = std::vector<std::vector<std::string>>;

// A file that cannot be opened reads as an empty string. The polling loops rely on this while a
// log does not exist yet.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file is truncated and then written in binary, so the bytes land exactly as built.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A sheet's cells: a number (0 decimals shown as an integer) or a shared string.
struct TCell {
    // IsText selects between the two fields below; the field that is not selected is ignored.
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
    // The first pass collects every text cell in sheet, row and column order, duplicates included.
    // The second pass gives out shared string indices by counting in that same order, so the two
    // passes must visit cells identically.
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
        // All sheet entries go into the globals before the string table, in the order the sheets
        // are given.
        b.BoundSheet8(name);
    }
    b.Sst(strings).Eof();
    std::uint32_t next = 0;
    for (const auto& [name, rows] : sheets) {
        // The width is at least 1, so a sheet with no rows still declares one column. The
        // dimensions take the number of rows and the widest row.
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
                    // next counts text cells across all sheets, so the third text cell of the book
                    // gets index 2.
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

// The text is quoted for a POSIX shell, and each embedded single quote becomes '\'' (close the
// quote, add an escaped quote, reopen). For example, it's becomes 'it'\''s'.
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
    // Every test starts from a new, empty database that the CLI itself created. An ASSERT failing
    // here stops the test before its body runs.
    void SetUp() override {
        db = dir.File("shop.mdb");
        ASSERT_EQ(Cli({"create", "--database", db}).Status, 0);
    }

    TResult Cli(const std::vector<std::string>& args) {
        // env removes TAVRIO_PASSWORD, so a password set in the caller's environment cannot reach
        // the CLI, and it fixes the child's locale to C.
        std::string command = "env -u TAVRIO_PASSWORD LC_ALL=C " + Quote(TAVRIO_CLI);
        for (const std::string& arg : args) {
            command += " " + Quote(arg);
        }
        // The child gets /dev/null as input. Its output and error go to the same two files on
        // every call, overwriting the previous call's output.
        command += " </dev/null >" + Quote(dir.File("out")) + " 2>" + Quote(dir.File("err"));
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir.File("out")),
                ReadFile(dir.File("err"))};
    }
    // An ASSERT inside a void helper returns only from the helper, so the calling test carries on
    // after a failed statement, with the failure recorded.
    void Sql(const std::string& sql) {
        const TResult r = Cli({"query", "--database", db, sql});
        ASSERT_EQ(r.Status, 0) << sql << "\n" << r.Err;
    }
    // Rows are read through the library in this process, not through the CLI, so they show what
    // the file on disk holds after the child exits.
    TRows Select(const std::string& sql) {
        TDataOperator data;
        TNameValueList params;
        params.SetValue("database", db);
        data.LogonWithParams(params);
        return SelectRows(data.Connection(), sql);
    }
    // A session file with the [Load] lines given.
    std::string Session(const std::string& name, const std::string& lines) {
        // The tests rely on a relative DataFile such as "book.xls" being found beside the session
        // file, because the CLI's working directory is not dir.
        const std::string file = dir.File(name);
        std::ofstream(file, std::ios::binary) << "[Load]\r\n" << lines;
        return file;
    }

    // dir.File(name) gives the path of name inside the temporary folder, and dir.Path() gives the
    // folder itself.
    TTempDir dir;
    std::string db;
};

// Row 1 holds the headers. Ann's padded name is expected back trimmed, Bob's "many" is not a
// number, Cy's text "null" becomes NULL, and Di's 2.5 tests a fraction. More adds one row with ID
// 5.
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
    // Status 1 means the run went through but some rows failed.
    TResult r = Cli({"run", "--database", db, "--session", session, "--log", log});
    // Bob's quantity is no number: that row fails, the others are written.
    EXPECT_EQ(r.Status, 1) << r.Err;
    // Ann, Cy and Di make the three records; Bob's row is the one that fails.
    EXPECT_EQ(r.Out.substr(0, 10), "3 records ") << r.Out;
    EXPECT_NE(r.Out.find(".  1 rows can not load, please see log."), std::string::npos);
    EXPECT_EQ(Select("select [ID], [Name], [Qty] from [People] order by [ID]"),
              (TRows{{"1", "Ann", "10"}, {"3", "Cy", "<null>"}, {"4", "Di", "2.5"}}));
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("] Start Load\r\n"), std::string::npos) << logText;
    // Bob is row 3 of the sheet, because the header counts as row 1.
    EXPECT_NE(logText.find("] Row: 3\r\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("many"), std::string::npos) << logText;
    EXPECT_NE(logText.find("] End Load\r\n"), std::string::npos) << logText;
    // Every log line starts with a bracketed prefix, the first line included.
    EXPECT_EQ(logText.substr(0, 1), "[");

    // All sheets in turn, in any letter case, replacing the rows; every row written: status 0.
    Sql("update [People] set [Qty] = 1");
    // This session uses an absolute DataFile, and "aLL" matches All whatever its letter case.
    // LoadType=1 replaces the table's rows, and only ID and Name are mapped, so Bob's row loads
    // this time.
    const std::string all =
        Session("all.xlf", "DataFile=" + (dir.Path() / "book.xls").string() +
                               "\r\nSheet=aLL\r\nHeader=-1\r\nTable=People\r\nColumns=1|2\r\n"
                               "Fields=ID*3**NULL|Name*130**NULL\r\nLoadType=1\r\n");
    r = Cli({"run", "--database", db, "--session", all});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Five records are the four rows of People plus the one row of More.
    EXPECT_EQ(r.Out.substr(0, 10), "5 records ") << r.Out;
    EXPECT_EQ(Select("select [ID], [Name] from [People] order by [ID]"),
              (TRows{{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}, {"4", "Di"}, {"5", "Ed"}}));
}

// Session files as both runners read them: one check, the same answers.
TEST_F(CliRunTest, BothRunnersReadSessionFilesStrictly) {
    WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20))");
    // Unlike the first session, these field entries have no NULL part.
    const std::string fields = "Columns=1|2\r\nFields=ID*3**|Name*130**\r\n";
    // Runs the session with tavrio-cli and, where it is built, with the program's unattended
    // run: the exit status of each and what each said (standard error, or its log).
    const auto runBoth = [&](const std::string& session) {
        // results holds one entry, or two when the program is built, and every check below loops
        // over all of them.
        std::vector<std::pair<int, std::string>> results;
        const TResult r = Cli({"run", "--database", db, "--session", session});
        // Error and output are joined, so a message is found on whichever stream it went to.
        results.emplace_back(r.Status, r.Err + r.Out);
#ifdef TAVRIO_PROGRAM
        const std::string log = dir.File("program.log");
        // The old log is removed so that text from an earlier call cannot satisfy a check.
        fs::remove(log);
        // QT_QPA_PLATFORM=offscreen lets the program run its unattended mode without a display.
        const int status = std::system(("env QT_QPA_PLATFORM=offscreen " + Quote(TAVRIO_PROGRAM) +
                                        " " + Quote("database=" + db) + " " +
                                        Quote("session=" + session) + " " +
                                        Quote("logfile=" + log) + " >/dev/null 2>&1")
                                           .c_str());
        results.emplace_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log));
#endif
        return results;
    };
    // A UTF-8 byte order mark before [Load]; Header any integer other than 0; LoadType 5 is
    // an Update (by ID).
    std::ofstream(dir.File("bom.xlf"), std::ios::binary)
        << "\xEF\xBB\xBF[Load]\r\nDataFile=book.xls\r\nSheet=People\r\nHeader=7\r\n"
           "Table=People\r\nLoadType=5\r\nUpdateKey=ID\r\n"
        << fields;
    // The update matches rows by ID, so only row 1 can change, and it takes Ann's name from the
    // sheet.
    Sql("insert into [People] values (1, 'old')");
    for (const auto& [status, said] : runBoth(dir.File("bom.xlf"))) {
        // Rows 2 to 4 find nothing to update; whether that counts as failed is not at issue.
        EXPECT_NE(status, 2) << said;
        EXPECT_EQ(said.find("not a session file"), std::string::npos) << said;
    }
    EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "Ann"}}));
    // Name is set back to 'old', so each refused case below can show that it changed nothing.
    Sql("update [People] set [Name] = 'old'");

    const std::string good = "DataFile=book.xls\r\nSheet=People\r\nHeader=-1\r\nTable=People\r\n";
    // Says is a substring to look for in what each runner said. The cases are a missing Fields
    // key, a field named twice whose names differ only in case, a second [Load] section, an
    // unknown type code and a non-integer Header.
    const struct {
        std::string Body;
        std::string Says;
    } refused[] = {
        {good + "Columns=1|2\r\n", "bad.xlf can not run: it has no Fields key"},
        {good + "Columns=1|2\r\nFields=ID*3**|id*3**\r\n",
         "bad.xlf can not run: its Fields value names the field \"id\" twice (entries 1 and 2)."},
        {good + fields + "\r\n[Load]\r\nLoadType=1\r\n",
         "bad.xlf can not run: it has a second [Load] section (lines 1 and 9)."},
        {good + "Columns=1|2\r\nFields=ID*3**|Name*77**\r\n",
         "the field \"Name\" the type code \"77\", which is no known type."},
        {"DataFile=book.xls\r\nSheet=People\r\nHeader=yes\r\nTable=People\r\n" + fields,
         "bad.xlf can not run: its Header value \"yes\" is not an integer"},
    };
    for (const auto& c : refused) {
        const std::string session = Session("bad.xlf", c.Body);
        for (const auto& [status, said] : runBoth(session)) {
            EXPECT_EQ(status, 2) << c.Says;
            EXPECT_NE(said.find(c.Says), std::string::npos) << said;
        }
        // Each refused session must leave the single row exactly as it was.
        EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "old"}})) << c.Says;
    }
}

// A log that cannot take a line (a full disk; /dev/full stands in): both runners say so on
// standard error, with what the database holds of the run.
TEST_F(CliRunTest, ALogThatCannotBeWrittenIsSaidOnStandardError) {
    WriteFile(dir.Path() / "book.xls", Workbook(PeopleBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20))");
    const std::string session =
        Session("people.xlf", "DataFile=book.xls\r\nSheet=People\r\nHeader=-1\r\nTable=People\r\n"
                              "Columns=1|2\r\nFields=ID*3**|Name*130**\r\n");
    const std::string says =
        "Cannot write to log file \"/dev/full\". No space left on device. Nothing was imported.";
    // Every write to /dev/full fails with "No space left on device", so the log cannot take its
    // first line.
    const TResult r = Cli({"run", "--database", db, "--session", session, "--log", "/dev/full"});
    EXPECT_EQ(r.Status, 2) << r.Out;
    EXPECT_NE(r.Err.find(says), std::string::npos) << r.Err;
#ifdef TAVRIO_PROGRAM
    const int status = std::system(
        ("env QT_QPA_PLATFORM=offscreen " + Quote(TAVRIO_PROGRAM) + " " + Quote("database=" + db) +
         " " + Quote("session=" + session) + " logfile=/dev/full >/dev/null 2>" +
         Quote(dir.File("program.err")))
            .c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_NE(ReadFile(dir.File("program.err")).find(says), std::string::npos)
        << ReadFile(dir.File("program.err"));
#endif
    // The table stays empty, which shows that neither runner imported anything once the log
    // failed.
    EXPECT_EQ(Select("select count(*) from [People]"), (TRows{{"0"}}));
}

// The demo of the README: the shipped workbooks through the shipped session files.
TEST_F(CliRunTest, TheDemoImportsTheShippedWorkbooks) {
    // parent_path is applied twice to reach the folder holding examples. A test data path that
    // ends in a slash would yield one level less.
    const fs::path examples = fs::path(TAVRIO_TEST_DATA).parent_path().parent_path() / "examples";
    // Code is a text column, which keeps leading zeros such as "007". The primary key makes a
    // second pass over the same rows fail unless the table is emptied first.
    Sql("create table [People] ([ID] Long not null  CONSTRAINT pk_People PRIMARY KEY, "
        "[Full Name] Text(50), [Born] DateTime, [Salary] Currency, [Active] YesNo, "
        "[Code] Text(10))");
    // The .xls and .xlsx demo sessions must produce identical rows. The table is emptied after
    // each one.
    for (const char* session : {"demo.xlf", "demo-xlsx.xlf"}) {
        const TResult r =
            Cli({"run", "--database", db, "--session", (examples / session).string()});
        EXPECT_EQ(r.Status, 0) << session << ": " << r.Err;
        EXPECT_EQ(r.Out.substr(0, 10), "5 records ") << r.Out;
        // Dates come back as year-month-day, YesNo values as True or False, missing values as
        // <null> and an empty text as "".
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
    // Without --database, the run writes the SQL to the script file instead of importing.
    // LoadType=1 puts a delete ahead of the inserts.
    TResult r = Cli({"run", "--session", session, "--sql", script});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(script),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Name]) \r\n  Values (5,'Ed') ;\r\n");
    // With --unicode the script is UTF-16: it starts with the little-endian byte order mark,
    // followed by "d" as a two-byte unit.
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
    // This SetUp replaces the base one, so shop.mdb is never made. The database lives in its own
    // subfolder, so the folder's permissions can change without touching dir, and it gets its
    // table and row while it can still be written.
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
        // args[0] picks the command and the rest go to it, so args must not be empty.
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = args[0] == "query" ? cli::QueryCommand(rest) : cli::RunCommand(rest);
        // The streams are flushed before the captures are taken, so buffered output is not lost.
        std::fflush(stdout);
        std::fflush(stderr);
        TResult result{status, ::testing::internal::GetCapturedStdout(), ""};
        result.Err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    // cli is either CliHere, which runs the command in this process, or a lambda that starts the
    // CLI as a child, so the same expectations hold both ways.
    template <class TCli>
    void CheckReadOnly(TCli&& cli) {
        TResult r = cli({"query", "--database", db, "select [Name] from [People]"});
        EXPECT_EQ(r.Status, 0) << r.Err;
        // query prints the column names on the first line, then one line per row.
        EXPECT_EQ(r.Out, "Name\nAnn\n");
        const std::string refused = "The database \"" + db + "\" is read-only.";
        r = cli({"query", "--database", db, "insert into [People] ([ID]) values (2)"});
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "tavrio-cli: " + refused + "\n");

        const std::string log = dir.File("run.log");
        // The run must refuse with status 2, say why on standard error and in the log, and stop
        // before the log's Start Load line.
        r = cli({"run", "--database", db, "--session", session, "--log", log});
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(refused), std::string::npos) << r.Err;
        const std::string logText = ReadFile(log);
        EXPECT_NE(logText.find(refused), std::string::npos) << logText;
        EXPECT_EQ(logText.find("Start Load"), std::string::npos) << logText;

        const std::string script = dir.File("out.sql");
        // A --sql run still succeeds against the read-only database, and the row check after it
        // shows the database was not touched.
        r = cli({"run", "--database", db, "--session", session, "--sql", script});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(ReadFile(script).find("Values (5,'Ed')"), std::string::npos);
        EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"1", "Ann"}}));
    }

    std::string session;
};

TEST_F(CliReadOnlyTest, AFileTheUserCannotWrite) {
    const TDeniedWrites denied({db});
    // The in-process runner is used here; the next test goes through a child process.
    CheckReadOnly(CliHere);
}

TEST_F(CliReadOnlyTest, AFileAndFolderWithoutWritePermission) {
    // The skip message says file modes do not bind root, so without them this test could not make
    // the database read-only.
    if (!FileModesApply()) {
        GTEST_SKIP() << "file modes do not bind root; AFileTheUserCannotWrite covers it";
    }
    const std::string folder = dir.File("ro");
    // 0444 leaves the file readable only. 0555 removes write permission on the folder, so no new
    // file can be created beside the database either.
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // After the checks, the folder gets write permission back so TearDown can delete it.
    CheckReadOnly([this](const std::vector<std::string>& args) { return Cli(args); });
    ::chmod(folder.c_str(), 0700);
}

TEST_F(CliRunTest, ASessionFileThatIsNoSessionIsNamed) {
    // The first case is an empty file; the second is a short binary file. Its length is given as 8
    // because it contains a NUL byte.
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
    // Each case is prefixed with a DataFile line. Message is the substring that standard error
    // must contain.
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
    // Every case must be refused with status 2, a message shorter than 2000 bytes and the table
    // unchanged. The case with the 100,000-character SkipRows value checks that long values are
    // cut in the message.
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
    // A missing table is named on standard error, with the general error line after it, and the
    // run still exits 2.
    EXPECT_NE(r.Err.find("Error, please see log."), std::string::npos) << r.Err;
}

// Sheets S1, S2, ... of `rows` rows each: ID (1 on), a text "name <i % 100>", a number i / 2.
std::vector<std::uint8_t> BigBook(int sheets, int rows) {
    TBiffBuilder b;
    b.Globals8Start();
    for (int s = 0; s < sheets; ++s) {
        // Sheet names come from a single character after "S", so names read S1 to S9 only for up
        // to nine sheets.
        b.BoundSheet8(u"S" + std::u16string(1, static_cast<char16_t>(u'1' + s)));
    }
    std::vector<std::string> strings;
    // There are 100 shared strings, reused by row number modulo 100.
    for (int i = 0; i < 100; ++i) {
        strings.push_back("name " + std::to_string(i));
    }
    b.Sst(strings).Eof();
    for (int s = 0; s < sheets; ++s) {
        b.Bof8(0x10).Dimensions8(0, static_cast<std::uint32_t>(rows), 0, 3);
        for (int r = 0; r < rows; ++r) {
            const auto row = static_cast<std::uint16_t>(r);
            // IDs run on across sheets. With 60,000 rows, sheet S2's first row (s = 1, r = 0) gets
            // ID 60001. The number column restarts at 0 on each sheet.
            b.Number(row, 0, s * rows + r + 1).LabelSst(row, 1, static_cast<std::uint32_t>(r % 100));
            b.Number(row, 2, r * 0.5);
        }
        b.Eof();
    }
    return b.Bytes();
}

// Starts tavrio-cli with the arguments, its output thrown away; the child's process id.
pid_t SpawnCli(const std::vector<std::string>& arguments) {
    const std::string cli = TAVRIO_CLI;
    std::vector<std::string> args = {cli};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // argv points into args, which stays alive until posix_spawn has returned.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output and error are thrown away, so nothing it writes is kept.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns an error number and does not set errno. On failure the function returns
    // -1, which the callers reject with ASSERT_GT.
    const int error = ::posix_spawn(&child, cli.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Waits until the table holds at least `rows` rows (a minute at most); the count seen.
std::int64_t WaitForRows(const std::string& db, const std::string& table, std::int64_t rows) {
    // This connection is separate from the child's, so the count shows only what the child has
    // committed.
    TConnection connection;
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db);
    connection.Open();
    std::int64_t seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen < rows && std::chrono::steady_clock::now() < deadline) {
        // The table is counted every 2 ms. At the deadline the function returns a count that may
        // be below rows.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen = CountRows(connection, table);
    }
    return seen;
}

TEST_F(CliRunTest, AKilledRunLeavesAnIntactPrefix) {
    // Four sheets of 60,000 rows: ID, a text, a number.
    constexpr int kSheets = 4;
    constexpr int kRows = 60000;
    // The book holds 240,000 rows, far more than the 5,000 the kill waits for.
    const std::vector<std::uint8_t> book = BigBook(kSheets, kRows);
    WriteFile(dir.Path() / "big.xls", book);
    Sql("create table [Big] ([ID] Long, [Name] Text(20), [Half] Double)");
    const std::string session =
        Session("big.xlf",
                "DataFile=big.xls\r\nSheet=All\r\nTable=Big\r\nColumns=1|2|3\r\n"
                "Fields=ID*3**|Name*130**|Half*5**\r\n");

    const pid_t child = SpawnCli({"run", "--database", db, "--session", session});
    ASSERT_GT(child, 0);
    const std::int64_t seen = WaitForRows(db, "Big", 5000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the child exited on its own before the kill, nothing would show what a kill leaves, so
    // the test stops.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    ASSERT_GE(seen, 5000);

    // The database must still pass its integrity check after the kill.
    EXPECT_EQ(Select("PRAGMA integrity_check"), (TRows{{"ok"}}));
    const TRows summary = Select("select count(*), min([ID]), max([ID]) from [Big]");
    const std::int64_t count = std::stoll(summary[0][0]);
    // Rows counted before the kill were committed, so they must survive. Fewer than all rows shows
    // the run was cut short.
    EXPECT_GE(count, seen);
    EXPECT_LT(count, kSheets * kRows);
    EXPECT_EQ(summary[0][1], "1");
    // min 1 and max equal to the count mean the committed IDs stop exactly at the count, which is
    // what a prefix of the file gives.
    EXPECT_EQ(summary[0][2], std::to_string(count));
    EXPECT_EQ(Select("select count(*) from [Big] where [Name] is null or [Half] is null")[0][0],
              "0");
    const std::int64_t last = count;
    // r is the row's position within its sheet. For example, last 60001 gives r = 0, Half "0" and
    // "name 0"; last 8 gives r = 7, Half "3.5" and "name 7".
    const std::int64_t r = (last - 1) % kRows;
    const std::string half = std::to_string(r / 2) + (r % 2 == 0 ? "" : ".5");
    EXPECT_EQ(Select("select [Name], [Half] from [Big] where [ID] = " + std::to_string(last)),
              (TRows{{"name " + std::to_string(r % 100), half}}));
}

// Two sheets whose rows fail for two reasons: a quantity that is no number, and a duplicate ID.
std::vector<std::pair<std::u16string, std::vector<std::vector<TCell>>>> RejectedBook() {
    // "007" is a name that must survive as text in the reject workbook. More's ID 1 repeats Ann's
    // ID, so the unique index on ID rejects that row.
    return {{u"People",
             {{S("ID"), S("Name"), S("Qty")},
              {N(1), S("Ann"), N(10)},
              {N(2), S("007"), S("many")},
              {N(3), S("Cy"), N(2.5)}}},
            {u"More", {{S("ID"), S("Name"), S("Qty")}, {N(1), S("Dup"), N(7)}, {N(5), S("Ed"), N(8)}}}};
}

// The check test replaces the text "LoadType=0" in this string, so that text must stay in it
// exactly.
const char kRejectedSession[] =
    "DataFile=book.xls\r\nSheet=All\r\nHeader=-1\r\nTable=People\r\nColumns=1|2|3\r\n"
    "Fields=ID*3**|Name*130**|Qty*5**\r\nLoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\n"
    "LoadType=0\r\n";

// The rows that fail go to a reject workbook beside the log: the source's header and cells, one
// sheet per source sheet, where each came from and why. Mended in another program, the same
// session imports it and every row of the workbook is in the table once.
TEST_F(CliRunTest, FailedRowsGoToARejectWorkbookThatTheSessionImportsAgain) {
    WriteFile(dir.Path() / "book.xls", Workbook(RejectedBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20), [Qty] Double)");
    Sql("create unique index [ByID] on [People] ([ID])");
    const std::string session = Session("people.xlf", kRejectedSession);
    const std::string log = dir.File("run.log");
    TResult r = Cli({"run", "--database", db, "--session", session, "--log", log});
    EXPECT_EQ(r.Status, 1) << r.Err;
    // The reject workbook is named after the log: run.log gives run.rejects.xlsx in the same
    // folder.
    const std::string rejects = dir.File("run.rejects.xlsx");
    EXPECT_NE(r.Out.find("2 rows that failed are in " + rejects), std::string::npos) << r.Out;
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("2 rows that failed are in the reject workbook " + rejects),
              std::string::npos)
        << logText;

    TExcelReader reader;
    reader.SetFileName(rejects);
    reader.Open();
    // The reader lists the sheet names with a "$" after each one.
    ASSERT_EQ(reader.GetSheetNames(), (std::vector<std::string>{"People$", "More$"}));
    TExcelObject& sheet = *reader.GetBackend();
    // Rows and columns are counted from 1. Row 1 is the header, and the fourth column is the
    // Source column that was added.
    const auto row = [&sheet](std::int32_t at) {
        std::vector<std::string> cells;
        for (std::int32_t column = 1; column <= 4; ++column) {
            cells.push_back(Utf16ToUtf8(sheet.GetCellDisplayText(at, column)));
        }
        return cells;
    };
    reader.SelectSheet(0);
    EXPECT_EQ(row(1), (std::vector<std::string>{"ID", "Name", "Qty", "Source"}));
    // "row 3" counts the sheet's header as row 1.
    EXPECT_EQ(row(2), (std::vector<std::string>{"2", "007", "many", "Sheet People, row 3"}));
    // RowCount 2 is the header plus People's one rejected row.
    EXPECT_EQ(sheet.RowCount, 2);
    reader.SelectSheet(1);
    EXPECT_EQ(row(2), (std::vector<std::string>{"1", "Dup", "7", "Sheet More, row 2"}));
    // The fifth column holds the reason, and for the duplicate row it names the index ByID.
    EXPECT_NE(Utf16ToUtf8(sheet.GetCellDisplayText(2, 5)).find("ByID"), std::string::npos);

    // Mended in another spreadsheet program.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    const std::string mended = dir.File("mended.xlsx");
    // People's C2 gives Bob a quantity of 12. More's A2 gives the duplicate row the new ID 7.
    const std::string script = "import openpyxl, sys\n"
                               "book = openpyxl.load_workbook(sys.argv[1])\n"
                               "book['People']['C2'] = 12\n"
                               "book['More']['A2'] = 7\n"
                               "book.save(sys.argv[2])\n";
    std::ofstream(dir.File("mend.py")) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + Quote(dir.File("mend.py")) + " " + Quote(rejects) +
                           " " + Quote(mended))
                              .c_str()),
              0);
    // --data replaces the session's DataFile with the mended workbook. Sheet=All reads both of its
    // sheets, and Columns maps only the first three columns, so Source is not imported.
    r = Cli({"run", "--database", db, "--session", session, "--data", mended, "--log",
             dir.File("again.log")});
    EXPECT_EQ(r.Status, 0) << r.Err << r.Out;
    EXPECT_EQ(Select("select [ID], [Name], [Qty] from [People] order by [ID]"),
              (TRows{{"1", "Ann", "10"},
                     {"2", "007", "12"},
                     {"3", "Cy", "2.5"},
                     {"5", "Ed", "8"},
                     {"7", "Dup", "7"}}));
    // Once every row loads, no reject workbook is written.
    EXPECT_FALSE(fs::exists(dir.File("again.rejects.xlsx")));
}

// A check converts and writes every row in one transaction and rolls it back: the database file
// is byte for byte what it was, for each load type, and the failures are counted and written
// to the reject workbook as a run would.
TEST_F(CliRunTest, CheckLeavesTheDatabaseFileAsItWas) {
    WriteFile(dir.Path() / "book.xls", Workbook(RejectedBook()));
    Sql("create table [People] ([ID] Long, [Name] Text(20), [Qty] Double)");
    Sql("create unique index [ByID] on [People] ([ID])");
    // The existing row with ID 3 makes append, replace and update each meet the data differently.
    Sql("insert into [People] ([ID], [Name], [Qty]) values (3, 'Old', 1)");
    // The third entry puts UpdateKey on a line of its own after "LoadType=2".
    for (const char* loadType : {"0", "1", "2\r\nUpdateKey=ID"}) {
        SCOPED_TRACE(loadType);
        std::string lines = kRejectedSession;
        // 10 is the length of "LoadType=0".
        lines.replace(lines.find("LoadType=0"), 10, std::string("LoadType=") + loadType);
        const std::string session = Session("check.xlf", lines);
        const std::string before = ReadFile(db);
        const std::string log = dir.File("check.log");
        // The log is removed so that the check's own log is the one read.
        fs::remove(log);
        const TResult r =
            Cli({"run", "--database", db, "--session", session, "--log", log, "--check"});
        // The rejected rows still make the check end with status 1.
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_EQ(r.Out.substr(0, 7), "Check: ") << r.Out;
        const std::string logText = ReadFile(log);
        EXPECT_NE(logText.find("] Start Check\r\n"), std::string::npos) << logText;
        EXPECT_NE(logText.find("rows would be written and "), std::string::npos) << logText;
        // A check commits nothing, so the log must never say how far it committed.
        EXPECT_EQ(logText.find("Committed through"), std::string::npos) << logText;
        EXPECT_TRUE(fs::exists(dir.File("check.rejects.xlsx")));
        EXPECT_TRUE(ReadFile(db) == before) << "the check changed the database file";
    }
    EXPECT_EQ(Select("select [ID], [Name] from [People]"), (TRows{{"3", "Old"}}));

    // Stopped midway (SIGTERM as soon as it starts), a check leaves the file as it was too.
    WriteFile(dir.Path() / "big.xls", BigBook(4, 65000));
    Sql("create table [Big] ([ID] Long, [Name] Text(20), [Half] Double)");
    const std::string big = Session("big.xlf",
                                    "DataFile=big.xls\r\nSheet=All\r\nTable=Big\r\nColumns=1|2|3\r\n"
                                    "Fields=ID*3**|Name*130**|Half*5**\r\n");
    const std::string before = ReadFile(db);
    const pid_t child =
        SpawnCli({"run", "--database", db, "--session", big, "--check", "--log", dir.File("big.log")});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop polls the log for up to a minute until the check has started; ReadFile gives an
    // empty string while the log does not exist.
    while (ReadFile(dir.File("big.log")).find("Start Check") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The check must exit on its own with status 2 after the SIGTERM, not die from the signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << ReadFile(dir.File("big.log"));
    EXPECT_TRUE(ReadFile(db) == before) << "the stopped check changed the database file";
}

// An append killed again and again, each time resumed from its log: in the end the table holds
// every row of the workbook once, and the database is intact. A log of another workbook, or of
// the same workbook changed since, is refused.
TEST_F(CliRunTest, AKilledAppendResumesWithEveryRowOnce) {
    constexpr int kSheets = 4;
    constexpr int kRows = 50000;
    WriteFile(dir.Path() / "big.xls", BigBook(kSheets, kRows));
    Sql("create table [Big] ([ID] Long, [Name] Text(20), [Half] Double)");
    const std::string session =
        Session("big.xlf",
                "DataFile=big.xls\r\nSheet=All\r\nTable=Big\r\nColumns=1|2|3\r\n"
                "Fields=ID*3**|Name*130**|Half*5**\r\n");
    const std::string log = dir.File("big.log");
    std::vector<std::string> args = {"run", "--database", db, "--session", session, "--log", log};
    // Each kill comes at a count far from the end (at least 145,000 rows before it, several
    // commits), so that a fast build cannot finish the run between the count and the kill; the
    // later ones fall in the second sheet, so a resumed run passes a whole sheet.
    for (const std::int64_t killAt : {3000, 51000, 52000, 55000}) {
        const pid_t child = SpawnCli(args);
        ASSERT_GT(child, 0);
        // If the count never comes within the minute, the kill happens anyway.
        WaitForRows(db, "Big", killAt);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
        // Every run after the first resumes from the same log.
        args = {"run", "--database", db, "--session", session, "--log", log, "--resume"};
    }
    TResult r = Cli(args);
    EXPECT_EQ(r.Status, 0) << r.Err << r.Out;
    EXPECT_EQ(Select("PRAGMA integrity_check"), (TRows{{"ok"}}));
    // 4 × 50,000 = 200,000 rows, with as many distinct IDs and IDs from 1 to 200,000, so each row
    // appears exactly once.
    EXPECT_EQ(Select("select count(*), count(distinct [ID]), min([ID]), max([ID]) from [Big]"),
              (TRows{{"200000", "200000", "1", "200000"}}));
    EXPECT_NE(ReadFile(log).find("Resumed after row "), std::string::npos);

    // Resuming a run that completed writes nothing more.
    r = Cli(args);
    // The run must still succeed, and the count after it shows nothing was added.
    EXPECT_EQ(r.Status, 0) << r.Err << r.Out;
    EXPECT_EQ(Select("select count(*) from [Big]"), (TRows{{"200000"}}));

    // The workbook changed since: refused, nothing written.
    WriteFile(dir.Path() / "big.xls", BigBook(kSheets, kRows - 1));
    r = Cli(args);
    // One row fewer per sheet makes a different workbook, so the resume is refused before any row
    // is written.
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Cannot resume from the log file " + log), std::string::npos) << r.Err;
    r = Cli({"run", "--database", db, "--session", session, "--resume"});
    EXPECT_EQ(r.Status, 2);
    // --resume without --log is refused, because the log is what a resume reads.
    EXPECT_NE(r.Err.find("Resume needs the log file"), std::string::npos) << r.Err;
    EXPECT_EQ(Select("select count(*) from [Big]"), (TRows{{"200000"}}));
}

}  // namespace
}  // namespace tavrio
