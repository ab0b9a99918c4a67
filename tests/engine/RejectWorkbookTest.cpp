// The reject workbook: failed rows copied from real source workbooks (tests/data/
// make_reject_fixtures.py) and read back with the program's own reader, cell by cell against
// the source; the layout that lets the same session read it again; and a file that cannot be
// written.
#include "engine/RejectWorkbook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

// The back ends of the run that read the source. The package back end renders as the native
// one does, so a copy read with it shows the source's display texts.
enum class TBackend { Native, Package, Provider };

std::unique_ptr<TExcelReader> OpenWorkbook(const std::string& path, TBackend backend,
                                           bool allSheets, bool header) {
    auto reader = std::make_unique<TExcelReader>();
    reader->SetBackendFactory([backend](const std::string&) -> std::unique_ptr<TExcelObject> {
        const TRegionalSettings settings = TRegionalSettings::EnUS();
        switch (backend) {
            case TBackend::Native:
                return std::make_unique<TNativeExcelObject>(settings);
            case TBackend::Package:
                return std::make_unique<TPackageExcelObject>(settings);
            case TBackend::Provider:
                return std::make_unique<TProviderExcelObject>(settings);
        }
        return nullptr;
    });
    reader->SetFileName(path);
    reader->SetAllSheets(allSheets);
    reader->SetHeader(header);
    reader->Open();
    reader->SelectSheet(0);
    return reader;
}

std::string Text(TExcelObject& sheet, std::int32_t row, std::int32_t column) {
    return Utf16ToUtf8(sheet.GetCellText(row, column));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RejectWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavrio-rejects-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string Fixture(const std::string& name) {
        return (std::filesystem::path(TAVRIO_TEST_DATA) / name).string();
    }
    std::string Out(const std::string& name) const { return (dir_ / name).string(); }

    // Every data row of sheet "Kinds" (rows 2 to 12) of a fixture, failed, with the header.
    std::string WriteAllKinds(const std::string& fixture, TBackend backend,
                              const std::string& sheetName) {
        auto source = OpenWorkbook(Fixture(fixture), backend, false, true);
        std::vector<TRejectedRow> rows;
        for (std::int32_t r = 2; r <= 12; ++r) {
            rows.push_back({r, sheetName, r, "row " + std::to_string(r)});
        }
        const std::string out = Out("kinds.xlsx");
        WriteRejectWorkbook(out, *source, {true, 0}, rows);
        return out;
    }

    std::filesystem::path dir_;
};

// Whether two numbers agree to the 16 significant digits libxlsxwriter writes (%.16G): a number
// needing 17 digits to come back exactly, such as the time 18:30, loses its last bit.
bool SameTo16Digits(double a, double b) {
    return std::fabs(a - b) <= std::fabs(a) * 1e-15;
}

// Each kind of cell comes back as the source holds it: the same kind, display text, number
// format, stored number (15 significant digits exactly) and date, a 1904 workbook's dates moved
// to the 1900 system. An error value comes back as its text.
TEST_F(RejectWorkbookTest, CopiesEveryKindOfCell) {
    struct TKind {
        std::int32_t Row;
        const char* Name;
        TCellContent Content;
    };
    const TKind kinds[] = {
        {2, "text of digits", TCellContent::Text},
        {3, "15 digits", TCellContent::Number},
        {4, "15 digits with decimals", TCellContent::Number},
        {5, "date", TCellContent::Number},
        {6, "date and time", TCellContent::Number},
        {7, "percentage", TCellContent::Number},
        {8, "currency", TCellContent::Number},
        {9, "logical", TCellContent::Logical},
        {10, "empty", TCellContent::Empty},
        {11, "error", TCellContent::Error},
        {12, "built-in short date", TCellContent::Number},
    };
    struct TSource {
        const char* Fixture;
        TBackend Backend;
    };
    for (const TSource& from : {TSource{"xls/rejects.xls", TBackend::Native},
                                TSource{"xlsx/rejects-1904.xlsx", TBackend::Package}}) {
        SCOPED_TRACE(from.Fixture);
        const std::string out = WriteAllKinds(from.Fixture, from.Backend, "Kinds");
        auto sourceReader = OpenWorkbook(Fixture(from.Fixture), from.Backend, false, true);
        auto copyReader = OpenWorkbook(out, TBackend::Package, false, true);
        TExcelObject& source = *sourceReader->GetBackend();
        TExcelObject& copy = *copyReader->GetBackend();
        ASSERT_EQ(copy.SheetNames, std::vector<std::string>{"Kinds"});
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(kind.Name);
            const std::int32_t r = kind.Row;
            ASSERT_EQ(Text(source, r, 1), kind.Name);
            EXPECT_EQ(Text(copy, r, 1), kind.Name);
            EXPECT_EQ(Text(copy, r, 3), Text(source, r, 3));
            EXPECT_EQ(source.GetCellContent(r, 2), kind.Content);
            EXPECT_EQ(copy.GetCellContent(r, 2),
                      kind.Content == TCellContent::Error ? TCellContent::Text : kind.Content);
            EXPECT_EQ(Utf16ToUtf8(copy.GetCellDisplayText(r, 2)),
                      Utf16ToUtf8(source.GetCellDisplayText(r, 2)));
            if (kind.Content == TCellContent::Number) {
                EXPECT_EQ(Utf16ToUtf8(copy.GetCellFormatCode(r, 2)),
                          Utf16ToUtf8(source.GetCellFormatCode(r, 2)));
            }
            double sourceDate = -1;
            double copyDate = -1;
            const bool isDate = source.GetCellDateSerial(r, 2, sourceDate);
            EXPECT_EQ(copy.GetCellDateSerial(r, 2, copyDate), isDate);
            EXPECT_PRED2(SameTo16Digits, copyDate, sourceDate);
            double sourceNumber = -1;
            double copyNumber = -1;
            EXPECT_EQ(copy.GetCellNumber(r, 2, copyNumber),
                      source.GetCellNumber(r, 2, sourceNumber));
            EXPECT_PRED2(SameTo16Digits, copyNumber, isDate ? sourceDate : sourceNumber);
        }
        double number = 0;
        EXPECT_TRUE(copy.GetCellNumber(3, 2, number));
        EXPECT_EQ(number, 123456789012345.0);
        EXPECT_TRUE(copy.GetCellNumber(4, 2, number));
        EXPECT_EQ(number, 1234567890.12345);
    }
}

// Another reader than the program's own reads the copy of a 1904 workbook read by the run's
// .xlsx back end as the same values, types and number formats.
TEST_F(RejectWorkbookTest, AnotherReaderReadsTheCopy) {
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    }
    const std::string out = WriteAllKinds("xlsx/rejects-1904.xlsx", TBackend::Provider, "Kinds$");
    const std::string command = "/usr/bin/python3 '" + Fixture("check_reject_workbook.py") + "' '" +
                                out + "' >'" + Out("check.txt") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(Out("check.txt"));
}

// Worksheets in the order of their first failure, named as their source sheets; the skipped
// rows at the top of the first, a header row at the top of each; Source and Reason to the right
// of the source's columns, the reason whole with its line break or cut to what a cell holds.
TEST_F(RejectWorkbookTest, LaysOutSheetsAsTheSessionReadsThem) {
    // Absolute rows, all sheets: "Kinds" rows 1 to 12, then "Second" rows 13 to 16.
    const std::string twoLines = "Field CELL: value 1 refused\nby the database";
    const std::string longReason(40000, 'x');
    const std::string cutReason = std::string(32766, 'x') + "\u2026";
    using TRow = std::vector<std::string>;  // column A, Source, Reason
    struct TSheet {
        std::string Name;
        std::vector<TRow> Rows;
    };
    struct TCase {
        const char* Name;
        const char* Fixture;
        TBackend Backend;
        bool AllSheets;
        TRejectLayout Layout;
        std::vector<TRejectedRow> Rejected;
        std::vector<TSheet> Expected;
    };
    const TRow heading{"CASE", "Source", "Reason"};
    const std::vector<TCase> cases = {
        {"header on each sheet, the provider's sheet names",
         "xlsx/rejects-1904.xlsx",
         TBackend::Provider,
         true,
         {true, 0},
         {{14, "Second$", 2, twoLines}, {3, "Kinds$", 3, longReason}, {16, "Second$", 4, "dup"}},
         {{"Second",
           {heading, {"a", "Sheet Second, row 2", twoLines}, {"c", "Sheet Second, row 4", "dup"}}},
          {"Kinds", {heading, {"15 digits", "Sheet Kinds, row 3", cutReason}}}}},
        {"skipped rows hold the header",
         "xls/rejects.xls",
         TBackend::Native,
         false,
         {true, 2},
         {{5, "Kinds", 5, "bad date"}},
         {{"Kinds",
           {heading, {"text of digits", "", ""}, {"date", "Sheet Kinds, row 5", "bad date"}}}}},
        {"no header",
         "xls/rejects.xls",
         TBackend::Native,
         true,
         {false, 0},
         {{14, "Second", 2, "r"}},
         {{"Second", {{"a", "Sheet Second, row 2", "r"}}}}},
        {"skipped rows of the first sheet above another sheet's failures",
         "xls/rejects.xls",
         TBackend::Native,
         true,
         {true, 1},
         {{15, "Second", 3, "r"}},
         {{"Second", {heading, {"b", "Sheet Second, row 3", "r"}}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = OpenWorkbook(Fixture(c.Fixture), c.Backend, c.AllSheets, c.Layout.Header);
        const std::string out = Out("layout.xlsx");
        WriteRejectWorkbook(out, *source, c.Layout, c.Rejected);
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));

        auto copyReader = OpenWorkbook(out, TBackend::Package, false, false);
        TExcelObject& copy = *copyReader->GetBackend();
        ASSERT_EQ(copy.SheetNames.size(), c.Expected.size());
        for (std::size_t s = 0; s < c.Expected.size(); ++s) {
            const TSheet& expected = c.Expected[s];
            SCOPED_TRACE(expected.Name);
            copyReader->SelectSheet(static_cast<std::int32_t>(s));
            EXPECT_EQ(copy.SheetName, expected.Name);
            // The source's three columns, then Source and Reason.
            EXPECT_EQ(copy.ColumnNames.size(), 5u);
            ASSERT_EQ(copy.RowCount, static_cast<std::int32_t>(expected.Rows.size()));
            for (std::size_t r = 0; r < expected.Rows.size(); ++r) {
                const auto row = static_cast<std::int32_t>(r + 1);
                EXPECT_EQ((TRow{Text(copy, row, 1), Text(copy, row, 4), Text(copy, row, 5)}),
                          expected.Rows[r])
                    << "row " << row;
            }
        }
    }
}

// A file that cannot be written, or must not be, raises an error naming it and leaves what was
// there: no half-written file, no file beside it, the source untouched.
TEST_F(RejectWorkbookTest, ReportsAFileThatCannotBeWritten) {
    const std::string notAFolder = Out("plain-file");
    std::ofstream(notAFolder) << "a file, not a folder";
    const std::string existing = Out("earlier.xlsx");
    std::ofstream(existing) << "an earlier reject workbook";
    const std::string source = Out("source.xls");
    std::filesystem::copy_file(Fixture("xls/rejects.xls"), source);
    struct TCase {
        const char* Name;
        std::string Target;
        std::int32_t Row;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"a folder that is a file", notAFolder + "/x.xlsx", 2,
         "Cannot write the reject workbook " + notAFolder + "/x.xlsx: Not a directory"},
        {"the source itself", source, 2,
         "Cannot write the reject workbook " + source +
             ": it is the workbook being imported; choose another file"},
        {"a row the source does not have", existing, 99,
         "Cannot write the reject workbook " + existing + ": " + source +
             " has no row 99 (it has 12)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto reader = OpenWorkbook(source, TBackend::Native, false, true);
        const std::string before = ReadFile(c.Target);
        try {
            WriteRejectWorkbook(c.Target, *reader, {true, 0}, {{c.Row, "Kinds", c.Row, "why"}});
            ADD_FAILURE() << "no error";
        } catch (const TException& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        EXPECT_EQ(ReadFile(c.Target), before);
        EXPECT_FALSE(std::filesystem::exists(c.Target + ".part"));
    }
}

// More failed rows than a worksheet holds go on in further worksheets named after the sheet,
// each with the header row again; the summary counts them.
TEST_F(RejectWorkbookTest, RowsBeyondAWorksheetGoOnInFurtherSheets) {
    auto source = OpenWorkbook(Fixture("xls/rejects.xls"), TBackend::Native, false, true);
    std::vector<TRejectedRow> rows;
    for (std::int32_t r = 2; r <= 12; ++r) {
        rows.push_back({r, "Kinds", r, "row " + std::to_string(r)});
    }
    const std::string out = Out("many.xlsx");
    // A header and four rows to a worksheet: 11 rows take three.
    const TRejectSummary summary = WriteRejectWorkbook(out, *source, {true, 0}, rows, 5);
    EXPECT_EQ(summary.Worksheets, 3);
    EXPECT_TRUE(summary.CutTexts.empty());
    auto copy = OpenWorkbook(out, TBackend::Package, false, true);
    TExcelObject& book = *copy->GetBackend();
    ASSERT_EQ(book.SheetNames, (std::vector<std::string>{"Kinds", "Kinds (2)", "Kinds (3)"}));
    const std::int32_t expectedRows[] = {5, 5, 4};
    std::int32_t next = 2;
    for (std::int32_t sheet = 0; sheet < 3; ++sheet) {
        copy->SelectSheet(sheet);
        EXPECT_EQ(book.RowCount, expectedRows[sheet]) << sheet;
        EXPECT_EQ(Text(book, 1, 1), "CASE") << sheet;
        for (std::int32_t row = 2; row <= book.RowCount; ++row, ++next) {
            EXPECT_EQ(Text(book, row, 4), "Sheet Kinds, row " + std::to_string(next)) << sheet;
        }
    }
    EXPECT_EQ(next, 13);
}

// A text longer than a cell holds is cut, and the row's Reason and the summary say so.
TEST_F(RejectWorkbookTest, ACutTextIsSaidInTheReasonAndTheSummary) {
    using testing::TFakeExcelObject;
    using testing::TFakeSheet;
    const std::u16string longText(40000, u'x');
    TFakeSheet sheet{"Notes", {{u"ID", u"NOTE"}, {u"1", longText}, {u"2", u"short"}}};
    TExcelReader reader;
    reader.SetBackendFactory([&](const std::string&) {
        return std::make_unique<TFakeExcelObject>(std::vector<TFakeSheet>{sheet});
    });
    reader.SetFileName("notes.xls");
    reader.SetHeader(true);
    reader.Open();
    reader.SelectSheet(0);
    const std::string out = Out("cut.xlsx");
    const TRejectSummary summary = WriteRejectWorkbook(
        out, reader, {true, 0}, {{2, "Notes", 2, "too long"}, {3, "Notes", 3, "other"}});
    EXPECT_EQ(summary.Worksheets, 1);
    ASSERT_EQ(summary.CutTexts.size(), 1u);
    EXPECT_EQ(summary.CutTexts[0],
              "Sheet Notes, row 2, column B: The text of column B is longer than a cell holds "
              "(32,767 characters): this workbook has it cut, its last character \"\u2026\".");
    auto copy = OpenWorkbook(out, TBackend::Package, false, true);
    TExcelObject& book = *copy->GetBackend();
    const std::u16string cut = book.GetCellText(2, 2);
    EXPECT_EQ(cut.size(), 32767u);
    EXPECT_EQ(cut.back(), u'\u2026');
    EXPECT_EQ(Text(book, 2, 4),
              "too long\nThe text of column B is longer than a cell holds (32,767 characters): "
              "this workbook has it cut, its last character \"\u2026\".");
    EXPECT_EQ(Text(book, 3, 4), "other");
}

}  // namespace
}  // namespace tavrio
