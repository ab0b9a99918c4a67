// tavrio-cli dump as a user runs it: arguments, help, exit statuses and error messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunCli.h"

namespace tavrio {
namespace {

using testing::RunCli;

// Both help flags must print to standard output only and exit 0, and the text must name every
// option.
TEST(DumpCommandTest, HelpDocumentsEveryOption) {
    for (const char* flag : {"--help", "-h"}) {
        const auto r = RunCli({"dump", flag});
        EXPECT_EQ(r.ExitStatus, 0);
        EXPECT_TRUE(r.Err.empty()) << r.Err;
        for (const char* word : {"Usage: tavrio-cli dump", "--sheet NAME", "--all-sheets",
                                 "--skip-header", "--sheet-line", "--tsv", "--crlf", "FILE|-",
                                 "# sheet: NAME (R rows, C columns)"}) {
            EXPECT_NE(r.Out.find(word), std::string::npos) << word;
        }
        // Its first lines tell which name shows cells in which form.
        const std::string opening = r.Out.substr(0, r.Out.find("\n\n", r.Out.find("\n\n") + 2));
        for (const char* word : {"\".xlsx\" (lower case)", "provider's text form",
                                 "every\nother name", "as the spreadsheet displays them"}) {
            EXPECT_NE(opening.find(word), std::string::npos) << word << "\n" << opening;
        }
    }
    // The top-level help must at least mention the dump command.
    const auto top = RunCli({"--help"});
    EXPECT_EQ(top.ExitStatus, 0);
    EXPECT_NE(top.Out.find("dump"), std::string::npos);
}

// Every usage error exits with status 2. It names the problem and points to --help, but it must
// not print the usage text or write anything to standard output.
TEST(DumpCommandTest, BadArgumentsAreNamedWithoutTheWholeHelp) {
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"dump"}, "tavrio-cli dump: FILE is missing"},
        {{"dump", "--sheet"}, "tavrio-cli dump: --sheet needs a sheet name"},
        {{"dump", "--sheet", "A", "--all-sheets", "a.xls"}, "exclude each other"},
        {{"dump", "--frobnicate", "a.xls"}, "tavrio-cli dump: unknown option '--frobnicate'\n"},
        {{"dump", "--header", "a.xls"},
         "tavrio-cli dump: unknown option '--header' (did you mean --skip-header?)\n"},
        {{"dump", "--al-sheets", "a.xls"}, "(did you mean --all-sheets?)"},
        {{"dump", "a.xls", "b.xls"}, "one workbook file at a time"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.ExitStatus, 2) << c.message;
        // Only a substring is checked, so a short message such as "exclude each other" also
        // matches its fuller wording.
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("Run 'tavrio-cli dump --help' for its options."), std::string::npos)
            << r.Err;
        EXPECT_EQ(r.Err.find("Usage:"), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Out.empty());
    }
}

TEST(DumpCommandTest, UnreadableFilesExitWithStatus1NamingTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrio-dump-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "no such book.xls").string();
    const std::string folder = (dir / "folder.xls").string();
    std::filesystem::create_directories(folder);
    const std::string notWorkbook = (dir / "notes.xls").string();
    const std::string notPackage = (dir / "notes.xlsx").string();
    for (const std::string& path : {notWorkbook, notPackage}) {
        // Both files hold the same plain text, so one has an .xls name and the other an .xlsx name
        // while neither is a workbook.
        std::ofstream(path) << "just some text, not a workbook\n";
    }

    struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {missing, "No such file or directory"},
        {folder, "folder"},
        {notWorkbook, ""},
        {notPackage, ""},
    };
    for (const auto& c : cases) {
        // Each file is tried in two output modes, so the failure cannot depend on how the sheets
        // would be written.
        for (const char* mode : {"--all-sheets", "--tsv"}) {
            const auto r = RunCli({"dump", mode, c.file});
            EXPECT_EQ(r.ExitStatus, 1) << c.file << "\n" << r.Err;
            EXPECT_EQ(r.Signal, 0);
            EXPECT_NE(r.Err.find(c.file), std::string::npos) << r.Err;
            // An empty reason is found at offset 0 in any string, so for the two text files only
            // the file name is checked.
            EXPECT_NE(r.Err.find(c.reason), std::string::npos) << r.Err;
            // The command's own report comes last (a back end may have shown a notice first).
            const std::size_t last = r.Err.rfind('\n', r.Err.size() - 2);
            const std::string lastLine = r.Err.substr(last == std::string::npos ? 0 : last + 1);
            // Using rfind with position 0 is a starts-with test: it returns 0 only when the prefix
            // is at the very start.
            EXPECT_EQ(lastLine.rfind("tavrio-cli dump: ", 0), 0u) << r.Err;
            EXPECT_NE(lastLine.find(c.file), std::string::npos) << r.Err;
        }
    }
    std::filesystem::remove_all(dir);
}

// What a pipe gets: LF records, the "# sheet:" line only where it separates sheets or is asked
// for, the header row left out by name, and a workbook read from standard input.
TEST(DumpCommandTest, DumpFitsAPipeline) {
    // Without options, dump writes one sheet with LF line endings, begins with the header row, and
    // prints no sheet line.
    const std::string xls = std::string(TAVRIO_TEST_DATA) + "/xls/real/xlwt-biff8.xls";
    const auto plain = RunCli({"dump", xls});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Err;
    EXPECT_EQ(plain.Out.find('\r'), std::string::npos);
    EXPECT_EQ(plain.Out.rfind("ID,NAME,", 0), 0u) << plain.Out.substr(0, 80);
    EXPECT_EQ(plain.Out.find("# sheet:"), std::string::npos);

    const auto crlf = RunCli({"dump", "--crlf", xls});
    std::string asCrlf;
    for (const char c : plain.Out) {
        // This builds the expected --crlf output by turning each LF of the plain run into CRLF. So
        // --crlf may differ from the plain run only in line endings.
        asCrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(crlf.Out, asCrlf);

    const auto lined = RunCli({"dump", "--sheet-line", xls});
    EXPECT_EQ(lined.Out.rfind("# sheet: Data (", 0), 0u) << lined.Out.substr(0, 80);
    // With --sheet-line the output is the plain run with exactly one extra line in front.
    EXPECT_EQ(lined.Out.substr(lined.Out.find('\n') + 1), plain.Out);
    const auto all = RunCli({"dump", "--all-sheets", xls});
    EXPECT_EQ(all.Out.rfind("# sheet: Data (", 0), 0u);

    const auto skipped = RunCli({"dump", "--skip-header", xls});
    // --skip-header drops only the first line of the plain run.
    EXPECT_EQ(skipped.Out, plain.Out.substr(plain.Out.find('\n') + 1));

    // Standard input reads as the file would: a compound file as an .xls name, a package as a
    // lower-case .xlsx name (the provider's text form).
    for (const std::string& book :
         {xls, std::string(TAVRIO_TEST_DATA) + "/xlsx/real/openpyxl.xlsx"}) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"--all-sheets"}, {"--tsv", "--skip-header"}}) {
            // The same options are run twice: once ending in the file name, once ending in "-"
            // with the workbook given to RunCli as the run's input. Both must print the same text.
            std::vector<std::string> byName = {"dump"};
            byName.insert(byName.end(), options.begin(), options.end());
            std::vector<std::string> byStdin = byName;
            byName.push_back(book);
            byStdin.push_back("-");
            const auto named = RunCli(byName);
            const auto piped = RunCli(byStdin, book);
            EXPECT_EQ(named.ExitStatus, 0) << named.Err;
            EXPECT_EQ(piped.ExitStatus, 0) << piped.Err;
            EXPECT_FALSE(piped.Out.empty());
            EXPECT_EQ(piped.Out, named.Out) << book;
        }
    }
}

// Input given as "-" that is not a workbook must fail with status 1, and the last line must call
// the input "standard input" rather than give a file name.
TEST(DumpCommandTest, StandardInputThatIsNoWorkbookIsNamedAsSuch) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrio-dump-stdin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "notes.txt").string();
    std::ofstream(text) << "just some text, not a workbook\n";
    const std::string zip = (dir / "empty.zip").string();
    std::ofstream(zip, std::ios::binary) << std::string("PK\3\4", 4) << "broken package";
    const std::string empty = (dir / "empty").string();
    // This creates a zero-byte file, so empty input is covered too.
    std::ofstream{empty};
    for (const std::string& input : {text, zip, empty}) {
        const auto r = RunCli({"dump", "-"}, input);
        EXPECT_EQ(r.ExitStatus, 1) << input << "\n" << r.Err;
        EXPECT_EQ(r.Signal, 0);
        const std::size_t last = r.Err.rfind('\n', r.Err.size() - 2);
        const std::string lastLine = r.Err.substr(last == std::string::npos ? 0 : last + 1);
        EXPECT_EQ(lastLine.rfind("tavrio-cli dump: ", 0), 0u) << r.Err;
        EXPECT_NE(lastLine.find("standard input"), std::string::npos) << r.Err;
        // The temporary copy's name never shows, and the copy is gone.
        EXPECT_EQ(r.Err.find("tavrio-dump-"), std::string::npos) << r.Err;
    }
    // A temporary folder that is not there is told plainly, with no stray names.
    ::setenv("TMPDIR", (dir / "gone").c_str(), 1);
    // TMPDIR points at a folder that was never created, so the command cannot make its temporary
    // copy. The message is compared in full, so nothing else may be printed.
    const auto r = RunCli({"dump", "-"}, text);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Err,
              "tavrio-cli dump: cannot make a temporary file for standard input: No such file or "
              "directory\n");
    std::filesystem::remove_all(dir);
}

TEST(DumpCommandTest, MissingFileIsNamedAsGivenAndAsResolved) {
    // canonical resolves a linked temporary folder, so the expected path matches the resolved path
    // the command prints.
    const std::filesystem::path dir = std::filesystem::canonical(
        std::filesystem::temp_directory_path()) / ("tavrio-dump-missing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    const std::filesystem::path before = std::filesystem::current_path();
    // The relative name "../no such book.xls" is resolved from dir/sub, so it points into dir.
    std::filesystem::current_path(dir / "sub");
    const auto r = RunCli({"dump", "../no such book.xls"});
    // The working directory is restored before any check, so a failed check cannot leave later
    // tests in the folder that is removed below.
    std::filesystem::current_path(before);
    EXPECT_EQ(r.ExitStatus, 1);
    // The message gives the name as typed, then the absolute path in parentheses, then the system
    // error text.
    EXPECT_EQ(r.Err, "tavrio-cli dump: cannot open ../no such book.xls (" +
                         (dir / "no such book.xls").string() +
                         "): No such file or directory\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrio
