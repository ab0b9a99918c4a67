// tavrio-cli as a user runs it: arguments, exit status, standard output and error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/BiffBuilder.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;

// Wraps text in single quotes for the shell that std::system starts; each embedded quote becomes
// '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s' and reaches the program as one
// unchanged argument.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, since the
// iterators meet at once.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Status stays -1 when the process did not end through exit, for example when a signal ended it.
struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Each test gets its own temporary folder, and each Cli call overwrites the out and err files in
// it.
class CliTest : public ::testing::Test {
protected:
    // Runs tavrio-cli with the arguments; `environment` is put before the command
    // ("TAVRIO_PASSWORD=..."); standard input is empty, so no terminal is attached.
    TResult Cli(const std::vector<std::string>& args, const std::string& environment = "") {
        // env -u drops any TAVRIO_PASSWORD the test process inherited, so the child sees only what
        // `environment` sets; `environment` goes in unquoted, so the caller does its own quoting.
        std::string command = "env -u TAVRIO_PASSWORD " + environment + " " + Quote(TAVRIO_CLI);
        for (const std::string& arg : args) {
            command += " " + Quote(arg);
        }
        // Output goes to files that every call truncates, so a result never carries text from an
        // earlier run.
        command += " </dev/null >" + Quote(dir.File("out")) + " 2>" + Quote(dir.File("err"));
        const int status = std::system(command.c_str());
        TResult result;
        // std::system returns a wait status; only a normal exit yields the program's own code.
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = ReadFile(dir.File("out"));
        result.Err = ReadFile(dir.File("err"));
        return result;
    }

    // File(name) gives a path inside this folder as a string, which is what Quote and the expected
    // messages use.
    TTempDir dir;
};

// Runs create, then query with DDL, DML and select, and finally a script that fails part way, all
// against one Access file.
TEST_F(CliTest, CreateAndQuery) {
    const std::string db = dir.File("shop.mdb");
    TResult r = Cli({"create", "--database", db});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(fs::exists(db));
    // Never over an existing file.
    r = Cli({"create", "--database", db});
    // A second create on the same path is refused with status 2, and the message names the path.
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(db), std::string::npos) << r.Err;

    r = Cli({"query", "--database", db, "create table [People] ([ID] Long, [Name] Text(20))"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "0 Affected\n");
    // The "--database=value" form works like the separate one; stray spaces and newlines around
    // statements do not add result lines, and the update counts both matched rows even though
    // nothing changes.
    r = Cli({"query", "--database=" + db,
             "insert into [People] ([ID], [Name]) values (1, 'Ann');\n"
             "  insert into [People] ([ID], [Name]) values (2, 'Smith, \"Bob\"');  \n"
             "update [People] set [Name] = [Name] where [ID] > 0;"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "1 Affected\n1 Affected\n2 Affected\n");
    r = Cli({"query", "--database", db, "  SELECT [ID], [Name] from [People] order by [ID];"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The comma and the quotes force quoting: Smith, "Bob" becomes "Smith, ""Bob""".
    EXPECT_EQ(r.Out, "ID,Name\n1,Ann\n2,\"Smith, \"\"Bob\"\"\"\n");

    // The first statement that fails ends the script; the ones before it stay done.
    r = Cli({"query", "--database", db,
             "delete from [People] where [ID] = 1; insert into [Nowhere] values (1); "
             "delete from [People]"});
    // Status 1, and only the first delete's line: the insert into the missing table ends the
    // script, so the last delete never runs and Bob is still there at 508.
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "1 Affected\n");
    EXPECT_NE(r.Err.find("Nowhere"), std::string::npos) << r.Err;
    r = Cli({"query", "--database", db, "select [Name] from [People]"});
    EXPECT_EQ(r.Out, "Name\n\"Smith, \"\"Bob\"\"\"\n");
    // A failing select also exits with 1 and names the table.
    r = Cli({"query", "--database", db, "select * from [Nowhere]"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("Nowhere"), std::string::npos);
}

// A script is cut as the query window cuts it: a ";" inside quotes, brackets or comments does
// not end a statement. A script read from standard input may be UTF-16 with a byte order mark.
TEST_F(CliTest, QueryCutsStatementsAsTheQueryWindowDoesAndReadsUtf16) {
    const std::string db = dir.File("cut.mdb");
    ASSERT_EQ(Cli({"create", "--database", db}).Status, 0);
    // The ";" inside the bracketed name, inside both kinds of quotes and inside both kinds of
    // comment splits nothing, so three statements give three lines.
    TResult r = Cli({"query", "--database", db,
                     "create table [T;1] ([ID] Long, [Name] Text(20));\n"
                     "insert into [T;1] values (1, 'a;b'); -- a comment; still\n"
                     "/* c; d */ insert into [T;1] values (2, \"x;y\");"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "0 Affected\n1 Affected\n1 Affected\n");
    r = Cli({"query", "--database", db, "select [Name] from [T;1] order by [ID]"});
    EXPECT_EQ(r.Out, "Name\na;b\nx;y\n") << r.Err;

    // What a script written with --unicode looks like: UTF-16LE after FF FE; and big-endian.
    const std::u16string script = u"insert into [T;1] values (3, '\u00e9;\u20ac');\r\n"
                                  u"insert into [T;1] values (4, 'z');\r\n";
    // Builds the same script once per byte order; for example é (U+00E9) is written E9 00 after FF
    // FE, and 00 E9 after FE FF.
    for (const bool little : {true, false}) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : script) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        std::ofstream(dir.File("script.sql"), std::ios::binary) << bytes;
        // The "-" argument makes query read its script from standard input, which the shell
        // redirects from the file.
        const std::string command = "env -u TAVRIO_PASSWORD " + Quote(TAVRIO_CLI) +
                                    " query --database " + Quote(db) + " - <" +
                                    Quote(dir.File("script.sql")) + " >" + Quote(dir.File("out")) +
                                    " 2>" + Quote(dir.File("err"));
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir.File("err"));
        EXPECT_EQ(ReadFile(dir.File("out")), "1 Affected\n1 Affected\n");
    }
    r = Cli({"query", "--database", db, "select [Name] from [T;1] where [ID] > 2 order by [ID]"});
    // Both loops inserted IDs 3 and 4, so ordering by ID gives each name twice.
    EXPECT_EQ(r.Out, "Name\n\u00e9;\u20ac\n\u00e9;\u20ac\nz\nz\n") << r.Err;

    // Half a UTF-16 character at the end is said, and nothing runs.
    std::ofstream(dir.File("odd.sql"), std::ios::binary) << std::string("\xFF\xFEx\0y", 5);
    const std::string command = "env -u TAVRIO_PASSWORD " + Quote(TAVRIO_CLI) +
                                " query --database " + Quote(db) + " - <" +
                                Quote(dir.File("odd.sql")) + " >/dev/null 2>" +
                                Quote(dir.File("err"));
    // An incomplete UTF-16 unit is refused with status 2 before any statement runs.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    EXPECT_NE(ReadFile(dir.File("err")).find("UTF-16"), std::string::npos);
}

TEST_F(CliTest, BadArgumentsAndFiles) {
    struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"query", "select 1"}, "tavrio-cli query: --database is missing\n"},
        {{"query", "--database", dir.File("missing.mdb"), "select 1"}, "missing.mdb"},
        {{"query", "--database", dir.Path().string(), "select 1"}, dir.Path().c_str()},
        {{"create"}, "tavrio-cli create: --database is missing\n"},
        {{"create", "--database", dir.File("no/such/dir/x.mdb")}, "x.mdb"},
        {{"create", "--bogus", "x"}, "unknown option '--bogus'"},
        {{"run", "--database", dir.File("x.mdb")}, "tavrio-cli run: --session is missing\n"},
        {{"run", "--session", dir.File("s.xlf")}, "tavrio-cli run: --database is missing"},
    };
    for (const auto& c : cases) {
        const TResult r = Cli(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Args[0] << " " << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // Checked after every case: no query or create attempt leaves a missing.mdb behind.
        EXPECT_FALSE(fs::exists(dir.File("missing.mdb")));
    }
    // --help on each command goes to standard output with status 0 and includes the exit-status
    // section.
    for (const char* command : {"create", "query", "run"}) {
        const TResult r = Cli({command, "--help"});
        EXPECT_EQ(r.Status, 0);
        EXPECT_NE(r.Out.find("Exit status"), std::string::npos) << command;
    }
}

// A mistake is named in one line and a pointer to the command's help, never the whole help.
TEST_F(CliTest, ArgumentErrorsNameWhatIsMissingOrTheNearestOption) {
    const std::string db = dir.File("x.mdb");
    struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"run", "--database", db}, "tavrio-cli run: --session is missing\n"
                                    "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--database", db, "--sesion", "s.xlf"},
         "tavrio-cli run: unknown option '--sesion' (did you mean --session?)\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--database=" + db, "--session", "s.xlf", "--chek"},
         "tavrio-cli run: unknown option '--chek' (did you mean --check?)\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--session", "s.xlf", "--sql", "o.sql", "--check"},
         "tavrio-cli run: --check and --sql exclude each other\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--session", "s.xlf", "--database", db, "--unicode"},
         "tavrio-cli run: --unicode goes with --sql FILE only\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--session", "s.xlf", "--database", db, "--check", "--resume"},
         "tavrio-cli run: --check and --resume exclude each other\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"run", "--session", "s.xlf", "--database", db, "extra"},
         "tavrio-cli run: unexpected argument 'extra'\n"
         "Run 'tavrio-cli run --help' for its options.\n"},
        {{"query", "--database", db},
         "tavrio-cli query: SQL is missing (a text, or - for standard input)\n"
         "Run 'tavrio-cli query --help' for its options.\n"},
        {{"query", "--databse", db, "select 1"},
         "tavrio-cli query: unknown option '--databse' (did you mean --database?)\n"
         "Run 'tavrio-cli query --help' for its options.\n"},
        {{"create", "--database"},
         "tavrio-cli create: option --database needs a value\n"
         "Run 'tavrio-cli create --help' for its options.\n"},
        {{"qeury", "--database", db},
         "tavrio-cli: unknown command 'qeury' (did you mean query?)\n"
         "Run 'tavrio-cli --help' for the commands.\n"},
        {{"import"},
         "tavrio-cli: unknown command 'import'\nRun 'tavrio-cli --help' for the commands.\n"},
    };
    for (const auto& c : cases) {
        const TResult r = Cli(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Message;
        EXPECT_EQ(r.Err, c.Message);
        // Argument errors write nothing to standard output.
        EXPECT_TRUE(r.Out.empty());
    }
    // Although several cases name db, none of them got far enough to create it.
    EXPECT_FALSE(fs::exists(db));
    const TResult version = Cli({"--version"});
    EXPECT_EQ(version.Status, 0);
    // TAVRIO_VERSION is joined to the literal at compile time, so the printed version must match
    // the build's exactly.
    EXPECT_EQ(version.Out, "tavrio-cli " TAVRIO_VERSION "\n");
}

// A file that is not there is named as given and as resolved from the current folder.
TEST_F(CliTest, MissingFilesAreNamedAsGivenAndAsResolved) {
    // Resolving symlinks and dots here lets the expected "resolved:" paths be compared as plain
    // text.
    const fs::path folder = fs::canonical(dir.Path());
    ASSERT_EQ(Cli({"create", "--database", dir.File("shop.mdb")}).Status, 0);
    const fs::path before = fs::current_path();
    // Relative paths given to the child are taken from this folder; the old folder is restored
    // right after the two runs, so later tests do not inherit it.
    fs::current_path(folder);
    const TResult run = Cli({"run", "--database", "shop.mdb", "--session", "jobs/people.xlf"});
    const TResult query = Cli({"query", "--database", "./gone.mdb", "select 1"});
    fs::current_path(before);
    EXPECT_EQ(run.Status, 2);
    // The missing session is reported twice: in the run's own wording, and by tavrio-cli with both
    // the given and the resolved path.
    EXPECT_NE(run.Err.find("session file: jobs/people.xlf not exists."), std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("tavrio-cli: --session jobs/people.xlf: no such file (resolved: " +
                           (folder / "jobs" / "people.xlf").string() + ")\n"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(query.Status, 2);
    EXPECT_NE(query.Err.find("tavrio-cli: --database ./gone.mdb: no such file (resolved: " +
                             (folder / "gone.mdb").string() + ")\n"),
              std::string::npos)
        << query.Err;
}

// Covers create, query and run with a user: the password is accepted only through TAVRIO_PASSWORD
// and never appears in output, the log or the file.
TEST_F(CliTest, PasswordsComeOnlyFromTheEnvironmentAndAreNeverShown) {
    const std::string db = dir.File("secure.accdb");
    const std::string secret = "s3cr3t-P4ss";
    // No terminal and no TAVRIO_PASSWORD: a user without a password is refused.
    TResult r = Cli({"create", "--database", db, "--user", "admin"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("TAVRIO_PASSWORD"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(db));
    // A password argument is refused without being echoed.
    r = Cli({"create", "--database", db, "--user", "admin", "--password", secret});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.find(secret), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(db));

    r = Cli({"create", "--database", db, "--user", "admin"}, "TAVRIO_PASSWORD=" + secret);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The password does not appear as plain bytes in the created database file.
    EXPECT_EQ(ReadFile(db).find(secret), std::string::npos);

    // The user given as ADMIN still logs on as the admin created above.
    r = Cli({"query", "--database", db, "--user", "ADMIN", "select 1 as [x]"},
            "TAVRIO_PASSWORD=" + secret);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "x\n1\n");
    // A wrong password and no password at all give the same logon message and status 2.
    for (const std::string& environment :
         {std::string("TAVRIO_PASSWORD=wrong-") + secret, std::string()}) {
        r = Cli({"query", "--database", db, "--user", "admin", "select 1"}, environment);
        EXPECT_EQ(r.Status, 2) << environment;
        EXPECT_NE(r.Err.find("Not a valid account name or password."), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find(secret), std::string::npos) << r.Err;
    }
    const std::string log = dir.File("run.log");
    // The logon failure is written to the log as well as to standard error.
    r = Cli(
        {"run", "--database", db, "--user", "admin", "--session", dir.File("s.xlf"), "--log", log},
        "TAVRIO_PASSWORD=wrong-" + secret);
    EXPECT_EQ(r.Status, 2);
    const std::string logText = ReadFile(log);
    EXPECT_NE(logText.find("can not logon database."), std::string::npos) << logText;
    EXPECT_NE(logText.find("Not a valid account name or password."), std::string::npos);
    EXPECT_EQ(logText.find(secret), std::string::npos) << logText;
    EXPECT_EQ(r.Err.find(secret), std::string::npos) << r.Err;
}

// Credentials and a file name holding ";", "=" and quotes reach the database whole: create,
// log on, import and read back, while a password cut at its ";" is refused.
TEST_F(CliTest, APasswordWithConnectionStringCharactersWorksEndToEnd) {
    // The file name and user hold ";" and "=", and the password adds both kinds of quote, so any
    // splitting or unquoted passing would change them.
    const std::string db = dir.File("shop;a=b.accdb");
    const std::string user = "ad;min";
    const std::string password = "pa;ss=w'o\"rd";
    // Quote keeps the password in one piece through the shell, quotes included.
    const std::string environment = "TAVRIO_PASSWORD=" + Quote(password);
    TResult r = Cli({"create", "--database", db, "--user", user}, environment);
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = Cli({"query", "--database", db, "--user", user,
             "create table [People] ([ID] Long, [Name] Text(20))"},
            environment);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Prefixes ending at the ";" are refused, so the password must be reaching the database whole
    // rather than cut at the separator.
    for (const std::string& cut : {std::string("pa"), std::string("pa;ss")}) {
        r = Cli({"query", "--database", db, "--user", user, "select 1"},
                "TAVRIO_PASSWORD=" + Quote(cut));
        EXPECT_EQ(r.Status, 2) << cut;
        EXPECT_NE(r.Err.find("Not a valid account name or password."), std::string::npos) << r.Err;
    }

    testing::TBiffBuilder book;
    // A one-sheet workbook: row 0 holds the headers ID and Name from shared strings 0 and 1, and
    // row 1 holds the number 1 and shared string 2, Ann.
    book.Globals8Start().BoundSheet8(u"S").Sst({"ID", "Name", "Ann"}).Eof();
    book.Bof8(0x10).Dimensions8(0, 2, 0, 2).LabelSst(0, 0, 0).LabelSst(0, 1, 1);
    book.Number(1, 0, 1).LabelSst(1, 1, 2).Eof();
    std::ofstream(dir.File("book.xls"), std::ios::binary)
        .write(reinterpret_cast<const char*>(book.Bytes().data()),
               static_cast<std::streamsize>(book.Bytes().size()));
    // The session reads columns 1 and 2 of sheet S into People.
    std::ofstream(dir.File("s.xlf"), std::ios::binary)
        << "[Load]\r\nDataFile=book.xls\r\nSheet=S\r\nHeader=-1\r\nTable=People\r\n"
           "Columns=1|2\r\nFields=ID*3**NULL|Name*130**NULL\r\nLoadType=0\r\n";
    r = Cli({"run", "--database", db, "--user", user, "--session", dir.File("s.xlf")},
            environment);
    EXPECT_EQ(r.Status, 0) << r.Err;
    r = Cli({"query", "--database", db, "--user", user, "select [ID], [Name] from [People]"},
            environment);
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The imported row reads back through the same hard credentials.
    EXPECT_EQ(r.Out, "ID,Name\n1,Ann\n");
    EXPECT_EQ(r.Err.find(password), std::string::npos) << r.Err;
}

TEST_F(CliTest, RunRefusesBadSessionFiles) {
    const std::string db = dir.File("shop.mdb");
    ASSERT_EQ(Cli({"create", "--database", db}).Status, 0);
    const std::string log = dir.File("run.log");
    // The content is a valid [Load] header, so only the upper-case extension can be the reason the
    // file is refused.
    std::ofstream(dir.File("upper.XLF")) << "[Load]\r\n";
    std::ofstream(dir.File("nobook.xlf"))
        << "[Load]\r\nDataFile=" << dir.File("nowhere.xls") << "\r\nTable=T\r\n";
    struct {
        std::string Session;
        std::string Message;
    } cases[] = {
        {dir.File("missing.xlf"), "session file: " + dir.File("missing.xlf") + " not exists."},
        {dir.File("upper.XLF"), dir.File("upper.XLF") + " is not a valid session file."},
        {dir.Path().string(), dir.Path().string() + " is not a valid session file."},
        {dir.File("nobook.xlf"), "Can not open file " + dir.File("nowhere.xls")},
    };
    // Each bad session gives status 2, and its message goes both to standard error and to the log.
    for (const auto& c : cases) {
        const TResult r = Cli({"run", "--database", db, "--session", c.Session, "--log", log});
        EXPECT_EQ(r.Status, 2) << c.Session;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_NE(ReadFile(log).find(c.Message), std::string::npos) << c.Session;
    }
}

}  // namespace
}  // namespace tavrio
