// tavrio-cli dump as a user runs it: arguments, help, exit statuses and error messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunCli.h"

namespace tavrio {
namespace {

using testing::RunCli;

TEST(DumpCommandTest, HelpDocumentsEveryOption) {
    for (const char* flag : {"--help", "-h"}) {
        const auto r = RunCli({"dump", flag});
        EXPECT_EQ(r.ExitStatus, 0);
        EXPECT_TRUE(r.Err.empty()) << r.Err;
        for (const char* word : {"Usage: tavrio-cli dump", "--sheet NAME", "--all-sheets",
                                 "--header", "--tsv", "# sheet: NAME (R rows, C columns)"}) {
            EXPECT_NE(r.Out.find(word), std::string::npos) << word;
        }
    }
    const auto top = RunCli({"--help"});
    EXPECT_EQ(top.ExitStatus, 0);
    EXPECT_NE(top.Out.find("dump"), std::string::npos);
}

TEST(DumpCommandTest, BadArgumentsExitWithStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"dump"},
        {"dump", "--sheet"},
        {"dump", "--sheet", "A", "--all-sheets", "a.xls"},
        {"dump", "--frobnicate", "a.xls"},
        {"dump", "a.xls", "b.xls"},
    };
    for (const auto& args : cases) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.ExitStatus, 2) << args.back();
        EXPECT_NE(r.Err.find("tavrio-cli dump: "), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("Usage: tavrio-cli dump"), std::string::npos) << r.Err;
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
        for (const char* mode : {"--all-sheets", "--tsv"}) {
            const auto r = RunCli({"dump", mode, c.file});
            EXPECT_EQ(r.ExitStatus, 1) << c.file << "\n" << r.Err;
            EXPECT_EQ(r.Signal, 0);
            EXPECT_NE(r.Err.find(c.file), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(c.reason), std::string::npos) << r.Err;
            // The command's own report comes last (a back end may have shown a notice first).
            const std::size_t last = r.Err.rfind('\n', r.Err.size() - 2);
            const std::string lastLine = r.Err.substr(last == std::string::npos ? 0 : last + 1);
            EXPECT_EQ(lastLine.rfind("tavrio-cli dump: ", 0), 0u) << r.Err;
            EXPECT_NE(lastLine.find(c.file), std::string::npos) << r.Err;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrio
