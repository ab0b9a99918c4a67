// Workbooks written by other programs, dumped with tavrio-cli and compared with the dumps
// written by hand beside them (tests/data/xls/real, tests/data/xlsx/real).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "RunCli.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::RunCli;
using testing::TCliResult;

// One parameter of the parameterised test: a workbook and the dump it must produce. A workbook
// with both dumps beside it yields two fixtures, the second named with "_native".
struct TRealFixture {
    std::string Name;   // test name
    fs::path Workbook;  // the file as the writer wrote it
    fs::path Expected;  // the dump written by hand
    bool NativeRoute;   // read under a name ending in ".XLSX"
};

// How test listings show a fixture.
void PrintTo(const TRealFixture& fixture, std::ostream* os) {
    *os << fixture.Workbook.filename().string();
}

// Scans both fixture folders, keeping only .xls and .xlsx files, and makes a fixture for each
// expected dump found beside a workbook. A missing folder is passed over here and caught by
// EveryWorkbookHasAnExpectedDump.
std::vector<TRealFixture> ListFixtures() {
    std::vector<TRealFixture> fixtures;
    for (const char* folder : {"xls/real", "xlsx/real"}) {
        const fs::path dir = fs::path(TAVRIO_TEST_DATA) / folder;
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            const fs::path path = entry.path();
            const std::string ext = path.extension().string();
            if (ext != ".xls" && ext != ".xlsx") {
                continue;
            }
            const std::string stem = path.stem().string();
            const fs::path expected = dir / (stem + ".expected.csv");
            const fs::path native = dir / (stem + ".native.expected.csv");
            // Test names may hold only letters, digits and underscores, so "Sales Q1.xlsx" becomes
            // "Sales_Q1_xlsx". The extension is kept so that a .xls and a .xlsx sharing one stem
            // get different names.
            std::string name = stem + "_" + ext.substr(1);
            std::replace_if(
                name.begin(), name.end(), [](char c) { return !std::isalnum(uint8_t(c)); }, '_');
            if (fs::exists(expected)) {
                fixtures.push_back({name, path, expected, false});
            }
            if (fs::exists(native)) {
                fixtures.push_back({name + "_native", path, native, true});
            }
        }
    }
    // Directory order is unspecified, so sorting by name keeps the listing the same from run to
    // run.
    std::sort(fixtures.begin(), fixtures.end(),
              [](const TRealFixture& a, const TRealFixture& b) { return a.Name < b.Name; });
    return fixtures;
}

// The reader for this file is still the placeholder that cannot read anything.
// The dump without the first row of each sheet: what --skip-header prints.
std::string WithoutHeaderRows(const std::string& dump) {
    // Walks the dump line by line, each line keeping its own line ending, and drops the line right
    // after each "# sheet: " line. For example, "# sheet: A\r\nID\r\n1\r\n" keeps its first and
    // last lines. A sheet line directly followed by another sheet line is kept, as for a sheet
    // with no rows.
    std::string out;
    bool dropNext = false;
    std::size_t pos = 0;
    while (pos < dump.size()) {
        std::size_t end = dump.find('\n', pos);
        end = end == std::string::npos ? dump.size() : end + 1;
        const std::string line = dump.substr(pos, end - pos);
        const bool comment = line.rfind("# sheet: ", 0) == 0;
        if (!dropNext || comment) {
            out += line;
        }
        dropNext = comment;
        pos = end;
    }
    return out;
}

// A readable account of the first difference.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        const bool moreE = static_cast<bool>(std::getline(e, el));
        const bool moreA = static_cast<bool>(std::getline(a, al));
        // Both texts ran out with every line equal, so they differ only in what getline drops,
        // such as a final line ending present in one and not the other.
        if (!moreE && !moreA) {
            return "same lines, different bytes";
        }
        if (!moreE || !moreA || el != al) {
            return "line " + std::to_string(line) + "\n  expected: " + (moreE ? el : "<end>") +
                   "\n  actual:   " + (moreA ? al : "<end>");
        }
    }
}

class RealFixturesTest : public ::testing::TestWithParam<TRealFixture> {};

TEST_P(RealFixturesTest, DumpShowsWhatTheSpreadsheetShows) {
    const TRealFixture& f = GetParam();
    fs::path workbook = f.Workbook;
    fs::path tempDir;
    // The native route reads the same bytes under a name ending in ".XLSX". The copy goes into a
    // folder named after the process id and the fixture, so parallel runs do not collide.
    if (f.NativeRoute) {
        tempDir = fs::temp_directory_path() /
                  ("tavrio-real-" + std::to_string(::getpid()) + "-" + f.Name);
        fs::create_directories(tempDir);
        workbook = tempDir / (f.Workbook.stem().string() + ".XLSX");
        fs::copy_file(f.Workbook, workbook, fs::copy_options::overwrite_existing);
    }
    const std::string expected = ReadWholeFile(f.Expected.string());
    ASSERT_FALSE(expected.empty()) << f.Expected;

    // Two runs over the same file: the full dump, and the dump with the first row of each sheet
    // left out.
    const TCliResult all = RunCli({"dump", "--all-sheets", "--crlf", workbook.string()});
    const TCliResult header =
        RunCli({"dump", "--all-sheets", "--crlf", "--skip-header", workbook.string()});
    // The copy is removed before the checks, so a failing expectation does not leave it behind.
    if (!tempDir.empty()) {
        fs::remove_all(tempDir);
    }
    EXPECT_EQ(all.Signal, 0) << "ended by signal " << all.Signal;
    EXPECT_EQ(all.ExitStatus, 0) << all.Err;
    // EXPECT_TRUE with FirstDifference reports the one differing line instead of printing both
    // whole dumps.
    EXPECT_TRUE(all.Out == expected) << f.Workbook << ": " << FirstDifference(expected, all.Out);
    EXPECT_EQ(header.ExitStatus, 0) << header.Err;
    // The --skip-header output is checked against the hand-written dump with its header rows
    // removed, so no second expected file has to be kept.
    const std::string expectedHeader = WithoutHeaderRows(expected);
    EXPECT_TRUE(header.Out == expectedHeader)
        << f.Workbook << " --skip-header: " << FirstDifference(expectedHeader, header.Out);
}

// One test per fixture, each named by TRealFixture::Name.
INSTANTIATE_TEST_SUITE_P(Writers, RealFixturesTest, ::testing::ValuesIn(ListFixtures()),
                         [](const ::testing::TestParamInfo<TRealFixture>& p) {
                             return p.param.Name;
                         });

// Unlike ListFixtures, this fails when a folder is missing or holds no workbooks, and when a
// workbook lacks its plain expected dump. The native dump stays optional.
TEST(RealFixturesListTest, EveryWorkbookHasAnExpectedDump) {
    // A workbook without its expected dump would be silently left out above.
    for (const char* folder : {"xls/real", "xlsx/real"}) {
        const fs::path dir = fs::path(TAVRIO_TEST_DATA) / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        int workbooks = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            const fs::path path = entry.path();
            if (path.extension() == ".xls" || path.extension() == ".xlsx") {
                ++workbooks;
                EXPECT_TRUE(fs::exists(dir / (path.stem().string() + ".expected.csv"))) << path;
            }
        }
        EXPECT_GT(workbooks, 0) << dir;
    }
}

}  // namespace
}  // namespace tavrio
