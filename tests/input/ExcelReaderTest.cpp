/*
 * Tests TExcelReader: which back end it makes for a file name, how it numbers and walks the rows
 * of one sheet or of all sheets joined, how header rows are counted and stepped over, and how read
 * errors name the file. TReaderFixture feeds TFakeExcelObject sheets through SetBackendFactory, so
 * most tests need no file. Row numbers are 1-based and include header rows, and joined sheets
 * number their rows on from one sheet to the next. Failures are TException, checked by exact
 * message.
 */
#include "input/ExcelReader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/Exception.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

using testing::MakeSheet;
using testing::TFakeExcelObject;
using testing::TFakeSheet;

// A reader open on fake sheets.
struct TReaderFixture {
    // The factory and SetFileName come before Open, which runs the factory; all-sheets, sheet
    // selection and header are set only after Open.
    explicit TReaderFixture(std::vector<TFakeSheet> sheets, bool allSheets, bool header) {
        // The lambda copies sheets, so every back end it makes starts from the same sheets, and it
        // stores the new back end in fake through the captured this.
        reader.SetBackendFactory([this, sheets](const std::string&) {
            auto backend = std::make_unique<TFakeExcelObject>(sheets);
            fake = backend.get();
            return backend;
        });
        reader.SetFileName("book.xls");
        reader.Open();
        reader.SetAllSheets(allSheets);
        reader.SelectSheet(0);
        reader.SetHeader(header);
    }
    TExcelReader reader;
    TFakeExcelObject* fake = nullptr;  // owned by the reader
};

// Taken together the cases show that only a lower-case ".xlsx" ending the whole name picks the
// provider back end; "Book.XLSX" and "Book.xlsm" go to the package back end, and the other names,
// ".xlsx.bak" and a ".xlsx" directory among them, go to the native one.
TEST(ExcelReaderTest, ExtensionRuleIsExactAndCaseSensitive) {
    struct {
        const char* name;
        bool provider;
        bool package;  // other package names go to the native package back end
    } cases[] = {
        {"Book.xlsx", true, false}, {"/data/my.dir/Book.xlsx", true, false},
        {"Book.XLSX", false, true}, {"Book.xls", false, false},
        {"Book", false, false},     {"Book.xlsx.bak", false, false},
        {"Book.xlsm", false, true}, {"dir.xlsx/Book", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TExcelReader::IsProviderWorkbook(c.name), c.provider) << c.name;
        TExcelReader reader;
        reader.SetFileName(c.name);
        // None of these files exists; the reader keeps the back end it made.
        EXPECT_ANY_THROW(reader.Open()) << c.name;
        ASSERT_NE(reader.GetBackend(), nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<TProviderExcelObject*>(reader.GetBackend()) != nullptr, c.provider)
            << c.name;
        EXPECT_EQ(dynamic_cast<TPackageExcelObject*>(reader.GetBackend()) != nullptr, c.package)
            << c.name;
        EXPECT_EQ(dynamic_cast<TNativeExcelObject*>(reader.GetBackend()) != nullptr,
                  !c.provider && !c.package)
            << c.name;
        reader.Close();
        EXPECT_EQ(reader.GetBackend(), nullptr);
    }
}

TEST(ExcelReaderTest, SingleSheetWithHeader) {
    // Eleven rows with the header first; GetRowCount counts the header row, and column names are
    // 1-based, so column 3 lies past the two columns.
    TReaderFixture f({MakeSheet("S", 11, 2, {"CustomerID", "Name"})}, false, true);
    TExcelReader& r = f.reader;
    EXPECT_EQ(r.GetRowCount(), 11);
    EXPECT_EQ(r.GetColumnCount(), 2);
    EXPECT_EQ(r.GetColumnName(1), u"CustomerID");
    EXPECT_THROW(r.GetColumnName(3), TException);
    EXPECT_TRUE(r.LooksLikeHeader());
    // MoveTo(1) steps over the header to row 2, so one header row counts as passed.
    r.MoveTo(1);
    EXPECT_EQ(r.CurrentRow(), 2);
    // The fake's texts give sheet, row and column, so "Sr2c2" shows which cell was read.
    EXPECT_EQ(r.GetValue(2), u"Sr2c2");
    EXPECT_EQ(r.GetHeaderRowCount(), 1);
    EXPECT_EQ(r.GetHeaderRowsPassed(), 1);
    // Nine Next calls take row 2 to row 11, the last; one more gives row 12 and no row.
    for (int row = 2; row < 11; ++row) {
        r.Next();
    }
    EXPECT_EQ(r.CurrentRow(), 11);
    EXPECT_TRUE(r.HasRow());
    r.Next();
    EXPECT_FALSE(r.HasRow());
    EXPECT_EQ(r.CurrentRow(), 12);
}

TEST(ExcelReaderTest, AllSheetsWithHeaderPassesEachSheetsFirstRow) {
    // Joined, A holds rows 1 to 3 and B rows 4 to 7, each with a header first: 7 rows, 2 of them
    // headers.
    TReaderFixture f({MakeSheet("A", 3, 1), MakeSheet("B", 4, 1)}, true, true);
    TExcelReader& r = f.reader;
    EXPECT_EQ(r.GetRowCount(), 7);
    EXPECT_EQ(r.GetHeaderRowCount(), 2);
    r.MoveTo(1);
    EXPECT_EQ(r.CurrentRow(), 2);
    EXPECT_EQ(r.GetValue(1), u"Ar2c1");
    EXPECT_EQ(r.GetHeaderRowsPassed(), 1);
    r.Next();
    EXPECT_EQ(r.CurrentRow(), 3);
    // From row 3, A's last, Next steps over row 4, B's header, to row 5, which raises the passed
    // headers to 2.
    r.Next();
    EXPECT_EQ(r.CurrentRow(), 5);
    EXPECT_EQ(r.GetValue(1), u"Br2c1");
    EXPECT_EQ(r.GetHeaderRowsPassed(), 2);
    r.Next();
    r.Next();
    EXPECT_EQ(r.GetValue(1), u"Br4c1");
    r.Next();
    EXPECT_FALSE(r.HasRow());
}

TEST(ExcelReaderTest, AllSheetsPassesEmptySheetsAndStartsInLaterSheets) {
    // Without headers the empty sheet E adds nothing: 2 + 0 + 3 + 2 = 7 rows, read in sheet order.
    TReaderFixture f(
        {MakeSheet("A", 2, 1), MakeSheet("E", 0, 0), MakeSheet("B", 3, 1), MakeSheet("C", 2, 1)},
        true, false);
    TExcelReader& r = f.reader;
    EXPECT_EQ(r.GetRowCount(), 7);
    std::vector<std::u16string> seen;
    for (r.MoveTo(1); r.HasRow(); r.Next()) {
        seen.push_back(r.GetValue(1));
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Ar1c1", u"Ar2c1", u"Br1c1", u"Br2c1", u"Br3c1",
                                                 u"Cr1c1", u"Cr2c1"}));
    // A start row two sheets on reads the right cell.
    r.MoveTo(6);
    // Row 6 lies past A's 2 and B's 3 rows, so it is C's first row.
    EXPECT_EQ(r.GetValue(1), u"Cr1c1");
}

TEST(ExcelReaderTest, MoveToBeyondTheRowsFails) {
    TReaderFixture f({MakeSheet("S", 5, 1)}, false, false);
    // Row 6 of a five-row sheet fails with exactly this message, and CurrentRow then reports 1.
    EXPECT_THROW(
        {
            try {
                f.reader.MoveTo(6);
            } catch (const TException& e) {
                EXPECT_STREQ(e.what(), "Index out range.");
                throw;
            }
        },
        TException);
    EXPECT_EQ(f.reader.CurrentRow(), 1);

    TReaderFixture headerOnly({MakeSheet("H", 1, 1)}, false, true);
    // A sheet holding only its header accepts MoveTo(1) yet leaves no row to read.
    headerOnly.reader.MoveTo(1);
    EXPECT_FALSE(headerOnly.reader.HasRow());
}

TEST(ExcelReaderTest, LooksLikeHeaderIsCaseSensitive) {
    for (const auto& [name, expected] : std::vector<std::pair<std::string, bool>>{
             {"CustomerID", true}, {"BIRTHDATE", true}, {"FULLNAME", true}, {"Name", false}}) {
        // With header off, LooksLikeHeader judges the single first cell; "Name" fails while the
        // upper-case names pass.
        TReaderFixture f({MakeSheet("S", 2, 1, {name})}, false, false);
        EXPECT_EQ(f.reader.LooksLikeHeader(), expected) << name;
    }
}

// Errors met while the workbook is opened or read through the row source name the file once,
// whichever back end raised them and whether or not they named it themselves.
TEST(ExcelReaderTest, ErrorsOfReadingTheWorkbookNameTheFileOnce) {
    const auto occurrences = [](const std::string& text, const std::string& part) {
        std::size_t count = 0;
        // Each search starts one character after the last match, so overlapping matches count too.
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    };
    // examples/demo.xls with a record length damaged, opened from disk.
    std::ifstream in(
        std::filesystem::path(TAVRIO_TEST_DATA) / ".." / ".." / "examples" / "demo.xls",
        std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x2B4u);
    bytes[0x2B4] = 0x60;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tavrio_damaged_" + std::to_string(::getpid()) + ".xls"))
                                 .string();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    TExcelReader damaged;
    damaged.SetFileName(path);
    std::string message;
    try {
        damaged.Open();
    } catch (const TException& e) {
        message = e.what();
    }
    std::filesystem::remove(path);
    // rfind at 0 tests that the message begins with the path and the record text; the count shows
    // the path appears just once.
    EXPECT_EQ(message.rfind(path + ": Error on reading record # ", 0), 0u) << message;
    EXPECT_EQ(occurrences(message, path), 1u) << message;

    // A cell that cannot be read; then one whose message names the file already.
    TReaderFixture f({MakeSheet("S", 3, 2), MakeSheet("in book.xls", 2, 1)}, false, false);
    // Each entry is sheet index, row and column of a cell the fake fails to read, as the messages
    // below show.
    f.fake->FailingCells = {{0, 2, 1}, {1, 1, 1}};
    f.reader.MoveTo(2);
    try {
        f.reader.GetValue(1);
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "book.xls: Cannot read cell 2,1 of S");
    }
    f.reader.SelectSheet(1);
    try {
        std::string utf8;
        // This sheet's name already holds "book.xls", so no file prefix is added; AppendValueUtf8
        // reports as GetValue does.
        f.reader.AppendValueUtf8(1, utf8);
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Cannot read cell 1,1 of in book.xls");
    }
    try {
        // Sheet 1 has one column, so column 3 fails, again without a prefix.
        f.reader.GetColumnName(3);
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Column 3 is outside the 1 columns of sheet in book.xls");
    }
}

}  // namespace
}  // namespace tavrio
