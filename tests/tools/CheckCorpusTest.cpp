// scripts/check-corpus.sh sorts each file's outcome; a stand-in tool plays every kind of outcome.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RunCli.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

// Behaves by the workbook's name, as `tavrio-cli dump --all-sheets FILE` would.
const char kStandIn[] = R"(#!/bin/sh
f=$3
case "$f" in
  *good*) echo rows; exit 0 ;;
  *damaged*) echo "tavrio-cli dump: $f: Error on reading record # 12" >&2; exit 1 ;;
  *segv*) kill -SEGV $$ ;;
  *abort*) kill -ABRT $$ ;;
  *slow*) sleep 30 ;;
  *status2*) echo "tavrio-cli dump: $f: odd" >&2; exit 2 ;;
  *hungry*) echo "tavrio-cli dump: $f: out of memory while reading it" >&2; exit 1 ;;
  *internal*) echo "tavrio-cli dump: $f: vector::_M_range_check" >&2; exit 1 ;;
  *anonymous*) echo "tavrio-cli dump: cannot read it" >&2; exit 1 ;;
  *silent*) exit 1 ;;
esac
)";

struct TCorpusRun {
    int Status = -1;
    std::string Out;
    std::string Report;
};

class CheckCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps this folder apart from other test processes running at the same
        // time, and remove_all clears whatever an earlier process with the same id left there.
        dir = fs::temp_directory_path() / ("tavrio-corpus-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "corpus" / "xls");
        fs::create_directories(dir / "corpus" / "xlsx");
        // The script takes the workbook path from its third argument, as it would sit after "dump
        // --all-sheets", and matches on that path's name alone.
        std::ofstream(dir / "cli.sh") << kStandIn;
        // owner_all includes execute permission, so check-corpus.sh can start cli.sh directly as
        // the tool it runs.
        fs::permissions(dir / "cli.sh", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every file holds one byte, because the script acts on the path name only; the name must
    // contain one of its patterns, or the script exits 0 without printing anything.
    void AddFile(const std::string& relative) { std::ofstream(dir / "corpus" / relative) << "x"; }

    TCorpusRun Run(const std::string& options = "") {
        // The corpus script is found two folders above the test data folder.
        const fs::path script =
            fs::path(TAVRIO_TEST_DATA) / ".." / ".." / "scripts" / "check-corpus.sh";
        const fs::path out = dir / "out.txt";
        const fs::path report = dir / "report.tsv";
        // Paths are single-quoted for the shell, but options are spliced in bare so that one
        // string can carry several words, such as "--timeout 1". Standard error is sent into the
        // same file as standard output.
        const std::string command = "'" + script.string() + "' --cli '" +
                                    (dir / "cli.sh").string() + "' --report '" + report.string() +
                                    "' " + options + " '" + (dir / "corpus").string() + "' >'" +
                                    out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        TCorpusRun run;
        // A script that ends by a signal gets -1, which never equals an exit status a test
        // expects.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = testing::ReadWholeFile(out.string());
        run.Report = testing::ReadWholeFile(report.string());
        return run;
    }

    fs::path dir;
};

// "good one.xls" has a space in its name, and the report must keep it whole.
TEST_F(CheckCorpusTest, ReadsAndClearErrorsPass) {
    AddFile("xls/good one.xls");
    AddFile("xls/damaged.xls");
    AddFile("xlsx/good.xlsx");
    const TCorpusRun run = Run();
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("3 files"), std::string::npos) << run.Out;
    // The labels are padded to a fixed width, so the spaces between a label and its count are part
    // of the expected text.
    EXPECT_NE(run.Out.find("read OK            2"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("clear error        1"), std::string::npos) << run.Out;
    // The message with the file's name and numbers taken out.
    EXPECT_NE(run.Out.find("1  clear error: FILE: Error on reading record # N"), std::string::npos)
        << run.Out;
    // A report line is the outcome, a tab, the tool's exit status, a tab, then the path relative
    // to the corpus folder.
    EXPECT_NE(run.Report.find("read OK\t0\txls/good one.xls\t"), std::string::npos) << run.Report;
}

// Each name selects one branch of the script. hungry exits with status 1 like damaged, yet it
// counts as out of memory. status2, internal (a library message), anonymous (no file name) and
// silent (nothing on standard error) make up the four unclear outcomes.
TEST_F(CheckCorpusTest, CrashesTimeoutsAndUnclearFailuresFail) {
    for (const char* name : {"segv", "abort", "slow", "status2", "hungry", "internal", "anonymous",
                             "silent", "good"}) {
        AddFile(std::string("xls/") + name + ".xls");
    }
    // With "--timeout 1", slow.xls, which sleeps for 30 seconds, is cut off after one second and
    // counted as a timeout.
    const TCorpusRun run = Run("--timeout 1");
    // Status 1 means the run finished but found crashes, timeouts or unclear outcomes.
    EXPECT_EQ(run.Status, 1) << run.Out;
    for (const char* line :
         {"read OK            1", "out of memory      1", "crash              2",
          "timeout            1", "unclear            4", "crash: xls/segv.xls (SIGSEGV)",
          "crash: xls/abort.xls (SIGABRT)", "timeout: xls/slow.xls",
          "out of memory: xls/hungry.xls", "unclear: xls/status2.xls", "unclear: xls/internal.xls",
          "unclear: xls/anonymous.xls", "unclear: xls/silent.xls"}) {
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
    }
}

TEST_F(CheckCorpusTest, MissingCorpusCannotRun) {
    fs::remove_all(dir / "corpus");
    // With no corpus folder the script exits 2, which is kept apart from status 1, the status for
    // bad outcomes.
    EXPECT_EQ(Run().Status, 2);
}

}  // namespace
}  // namespace tavrio
