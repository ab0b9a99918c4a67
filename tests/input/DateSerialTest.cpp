// Serial values of date cells and stored numbers from every back end, through the row source:
// the same cells written by two writers in both date systems must give the serial of the 1900
// system for the cells shown as dates or times, and nothing for every other cell; and the
// number each number cell stores, whatever its format, and nothing for cells without one.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/Exception.h"
#include "support/BiffBuilder.h"
#include "support/PackageBuilder.h"

namespace tavrio {
namespace {

using testing::NumberResult;
using testing::TBiffBuilder;
using testing::TPackageBuilder;

// What GetDateSerial and GetNumber leave in place when they answer false.
constexpr double kUntouched = -12345.5;

enum class TBackend { Native, Package, Provider };

const char* NameOf(TBackend backend) {
    switch (backend) {
        case TBackend::Native:
            return "native";
        case TBackend::Package:
            return "package";
        case TBackend::Provider:
            return "provider";
    }
    return "?";
}

bool IsBackend(const TExcelObject* object, TBackend backend) {
    switch (backend) {
        case TBackend::Native:
            return dynamic_cast<const TNativeExcelObject*>(object) != nullptr;
        case TBackend::Package:
            return dynamic_cast<const TPackageExcelObject*>(object) != nullptr;
        case TBackend::Provider:
            return dynamic_cast<const TProviderExcelObject*>(object) != nullptr;
    }
    return false;
}

// A folder of its own under the temporary folder, removed afterwards.
class DateSerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavrio-dates-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A fixture of tests/data copied under another name, which picks the back end.
    std::string Copy(const std::string& fixture, const std::string& name) const {
        const std::filesystem::path to = dir_ / name;
        std::filesystem::copy_file(std::filesystem::path(TAVRIO_TEST_DATA) / fixture, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    std::filesystem::path dir_;
};

// Column B of sheet "Dates" in tests/data/{xls,xlsx}/dates[-1904].* (make_date_fixtures.py),
// by row. The 1904 books hold 2024-02-29 as 43889: it must come back as 45351; a time alone
// (under a format that shows no day) is the same serial in both systems and comes back as 0.25.
struct TDateCase {
    std::int32_t Row;
    const char* Name;
    std::optional<double> Serial1900;
    std::optional<double> Serial1904;
};

const TDateCase kDateCases[] = {
    {1, "header text", {}, {}},
    {2, "date", 45351, 45351},
    {3, "date and time", 45351.75, 45351.75},
    {4, "time", 0.25, 0.25},
    {5, "number under 0.00", {}, {}},
    {6, "general number", {}, {}},
    {7, "text like a date", {}, {}},
    {8, "empty under a date format", {}, {}},
    {9, "logical under a date format", {}, {}},
    {10, "error under a date format", {}, {}},
    {11, "negative under a date format (shown as a number)", {}, {}},
};

TEST_F(DateSerialTest, EveryBackEndGivesTheSerialOfDateCellsOnly) {
    struct {
        const char* Fixture;
        const char* Name;  // the copy's name picks the back end
        TBackend Backend;
        bool Date1904;
    } books[] = {
        {"xls/dates.xls", "dates.xls", TBackend::Native, false},
        {"xls/dates-1904.xls", "dates-1904.xls", TBackend::Native, true},
        {"xlsx/dates.xlsx", "dates.xlsx", TBackend::Provider, false},
        {"xlsx/dates.xlsx", "dates.XLSX", TBackend::Package, false},
        {"xlsx/dates.xlsx", "dates.xlsm", TBackend::Package, false},
        {"xlsx/dates-1904.xlsx", "dates-1904.xlsx", TBackend::Provider, true},
        {"xlsx/dates-1904.xlsx", "dates-1904.XLSX", TBackend::Package, true},
    };
    for (const auto& book : books) {
        SCOPED_TRACE(std::string(book.Name) + " (" + NameOf(book.Backend) + ")");
        TExcelReader reader;
        reader.SetFileName(Copy(book.Fixture, book.Name));
        reader.Open();
        ASSERT_TRUE(IsBackend(reader.GetBackend(), book.Backend));
        reader.SelectSheet(0);
        ASSERT_EQ(reader.GetRowCount(), 11);
        for (const TDateCase& c : kDateCases) {
            SCOPED_TRACE(c.Name);
            reader.MoveTo(c.Row);
            const std::optional<double>& expected = book.Date1904 ? c.Serial1904 : c.Serial1900;
            double serial = kUntouched;
            ASSERT_EQ(reader.GetDateSerial(2, serial), expected.has_value());
            EXPECT_DOUBLE_EQ(serial, expected.value_or(kUntouched));
            // The name column is text throughout.
            serial = kUntouched;
            EXPECT_FALSE(reader.GetDateSerial(1, serial));
            EXPECT_EQ(serial, kUntouched);
        }
    }
}

TEST_F(DateSerialTest, PositionsOutsideTheSheetAnswerAsTheDisplayTextDoes) {
    // The native and the package back ends read absent cells there as empty; the provider's
    // cell reads raise, and so do these, naming the file.
    struct {
        const char* Fixture;
        const char* Name;
        bool Raises;
    } books[] = {
        {"xls/dates.xls", "dates.xls", false},
        {"xlsx/dates.xlsx", "dates.XLSX", false},
        {"xlsx/dates.xlsx", "dates.xlsx", true},
    };
    for (const auto& book : books) {
        SCOPED_TRACE(book.Name);
        TExcelReader reader;
        const std::string path = Copy(book.Fixture, book.Name);
        reader.SetFileName(path);
        reader.Open();
        reader.SelectSheet(0);
        reader.MoveTo(2);
        for (const std::int32_t column : {0, 3, 300}) {
            double serial = kUntouched;
            if (!book.Raises) {
                EXPECT_FALSE(reader.GetDateSerial(column, serial)) << column;
                EXPECT_FALSE(reader.GetBackend()->GetCellDateSerial(100000, 2, serial));
                EXPECT_FALSE(reader.GetBackend()->GetCellDateSerial(-1, -1, serial));
                EXPECT_FALSE(reader.GetNumber(column, serial)) << column;
                EXPECT_FALSE(reader.GetBackend()->GetCellNumber(100000, 2, serial));
                EXPECT_FALSE(reader.GetBackend()->GetCellNumber(-1, -1, serial));
                EXPECT_EQ(serial, kUntouched);
                continue;
            }
            try {
                reader.GetDateSerial(column, serial);
                ADD_FAILURE() << "column " << column << " read";
            } catch (const TException& error) {
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            }
            try {
                reader.GetNumber(column, serial);
                ADD_FAILURE() << "column " << column << " read as a number";
            } catch (const TException& error) {
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            }
        }
    }
}

TEST_F(DateSerialTest, FormulaResultsOfAnXlsWorkbook) {
    // xlwt stores no formula results, so these come from records built here. XF 16 has the
    // workbook's format 164, XF 17 the built-in short date (14), XF 18 the built-in 0.00 (2).
    const std::vector<std::uint8_t> tokens = {0x1E, 1, 0};
    const auto book = [&](bool date1904) {
        TBiffBuilder b;
        b.Globals8Start({{164, "dd/mm/yyyy hh:mm"}}, {164, 14, 2});
        if (date1904) {
            b.Raw(0x0022, {1, 0});  // DATEMODE: the 1904 system
        }
        b.BoundSheet8(u"Calc").Eof();
        b.Bof8(0x10).Dimensions8(0, 1, 0, 8);
        b.Formula(0, 0, NumberResult(45351.5), tokens, 0, 16);
        b.Formula(0, 1, NumberResult(45351), tokens, 0, 17);
        b.Formula(0, 2, NumberResult(45351), tokens, 0, 18);
        b.Formula(0, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16).String8("2024-02-29");
        b.Formula(0, 4, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        b.Formula(0, 5, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        b.Formula(0, 6, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        // An XF past the workbook's XFs displays in the general form.
        b.Number(0, 7, 45351, 200).Eof();
        return b.Bytes();
    };
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        TNativeExcelObject backend(TRegionalSettings::EnUS());
        backend.OpenBytes(book(date1904), "calc.xls");
        backend.SelectSheet(0);
        const double offset = date1904 ? 1462 : 0;
        const std::optional<double> expected[] = {
            45351.5 + offset, 45351 + offset, {}, {}, {}, {}, {}, {}};
        for (std::int32_t column = 1; column <= 8; ++column) {
            SCOPED_TRACE(column);
            const std::optional<double>& want = expected[column - 1];
            double serial = kUntouched;
            ASSERT_EQ(backend.GetCellDateSerial(1, column, serial), want.has_value());
            EXPECT_DOUBLE_EQ(serial, want.value_or(kUntouched));
        }
        // Asked again, the answer comes from what was decided for the XF.
        double serial = 0;
        EXPECT_TRUE(backend.GetCellDateSerial(1, 1, serial));
        EXPECT_FALSE(backend.GetCellDateSerial(1, 3, serial));
    }
}

TEST_F(DateSerialTest, FormulaResultsAndDateCellsOfPackages) {
    // xlsxwriter_formulas.xlsx: A5 a date under dd/mm/yyyy, B5 the formula =A5+1 with its
    // cached result under the same format; B2 a formula's number under #,##0.00.
    for (const char* name : {"formulas.xlsx", "formulas.XLSX"}) {
        SCOPED_TRACE(name);
        TExcelReader reader;
        reader.SetFileName(Copy("xlsx/xlsxwriter_formulas.xlsx", name));
        reader.Open();
        reader.SelectSheet(0);
        reader.MoveTo(5);
        double serial = kUntouched;
        ASSERT_TRUE(reader.GetDateSerial(1, serial));
        EXPECT_DOUBLE_EQ(serial, 36925);
        ASSERT_TRUE(reader.GetDateSerial(2, serial));
        EXPECT_DOUBLE_EQ(serial, 36926);
        reader.MoveTo(2);
        serial = kUntouched;
        EXPECT_FALSE(reader.GetDateSerial(2, serial));
        EXPECT_EQ(serial, kUntouched);
    }

    // Date cells (t="d", ISO text) are dates whatever their style: the package back end shows
    // one under General as its number, and its serial is still the date's.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-02-29T18:00:00</v></c>"
        "<c r=\"B1\" t=\"d\" s=\"1\"><v>2024-02-29</v></c>"
        "<c r=\"C1\" s=\"1\"><v>1.5</v></c>"
        "<c r=\"D1\" s=\"99\"><v>45351</v></c></row>";
    const std::string styles =
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    for (const bool date1904 : {false, true}) {
        const auto bytes =
            TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows), {}, styles, "Sheet1", date1904)
                .Bytes();
        const std::string file = date1904 ? "cells-1904" : "cells";
        for (const char* extension : {".xlsx", ".zip"}) {
            SCOPED_TRACE(file + extension);
            const std::string path = (dir_ / (file + extension)).string();
            std::filesystem::remove(path);
            {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
            }
            TExcelReader reader;
            reader.SetFileName(path);
            reader.Open();
            reader.SelectSheet(0);
            reader.MoveTo(1);
            double serial = kUntouched;
            ASSERT_TRUE(reader.GetDateSerial(1, serial));
            EXPECT_DOUBLE_EQ(serial, 45351.75);
            ASSERT_TRUE(reader.GetDateSerial(2, serial));
            EXPECT_DOUBLE_EQ(serial, 45351);
            // A number under the short date: a serial of the workbook's system.
            ASSERT_TRUE(reader.GetDateSerial(3, serial));
            EXPECT_DOUBLE_EQ(serial, date1904 ? 1463.5 : 1.5);
            // A style past the cell formats means General.
            serial = kUntouched;
            EXPECT_FALSE(reader.GetDateSerial(4, serial));
            EXPECT_EQ(serial, kUntouched);
        }
    }
}

// The numbers of column B of both sheets of tests/data/{xls,xlsx}/dates[-1904].*, by sheet and
// row: what the cell stores, the format aside. Date cells keep the serial of their workbook's
// system (2024-02-29 is 43889 in the 1904 books).
struct TNumberCase {
    std::int32_t Sheet;
    std::int32_t Row;
    const char* Name;
    std::optional<double> Number1900;
    std::optional<double> Number1904;
};

const TNumberCase kNumberCases[] = {
    {0, 1, "header text", {}, {}},
    {0, 2, "date", 45351, 43889},
    {0, 3, "date and time", 45351.75, 43889.75},
    {0, 4, "time", 0.25, 0.25},
    {0, 5, "number under 0.00", 45351, 45351},
    {0, 6, "general number", 45351, 45351},
    {0, 7, "text like a date", {}, {}},
    {0, 8, "empty under a date format", {}, {}},
    {0, 9, "logical under a date format", {}, {}},
    {0, 10, "error under a date format", {}, {}},
    {0, 11, "negative under a date format", -1, -1},
    {1, 2, "general number", 1234.5, 1234.5},
    {1, 3, "0.125 under 0.00 (shown as 0.13)", 0.125, 0.125},
    {1, 4, "number under #,##0.00", 1234567.891, 1234567.891},
    {1, 5, "large number (General shows 1234567890)", 1234567890.12345, 1234567890.12345},
    {1, 6, "negative fraction", -0.1, -0.1},
    {1, 7, "percentage", 0.25, 0.25},
    {1, 8, "number under the text format", 42, 42},
    {1, 9, "date", 45351, 43889},
    {1, 10, "text of digits", {}, {}},
    {1, 11, "logical", {}, {}},
    {1, 12, "empty under 0.00", {}, {}},
    {1, 13, "error", {}, {}},
};

TEST_F(DateSerialTest, EveryBackEndGivesTheStoredNumberOfNumberCellsOnly) {
    struct {
        const char* Fixture;
        const char* Name;  // the copy's name picks the back end
        TBackend Backend;
        bool Date1904;
    } books[] = {
        {"xls/dates.xls", "dates.xls", TBackend::Native, false},
        {"xls/dates-1904.xls", "dates-1904.xls", TBackend::Native, true},
        {"xlsx/dates.xlsx", "dates.xlsx", TBackend::Provider, false},
        {"xlsx/dates.xlsx", "dates.XLSX", TBackend::Package, false},
        {"xlsx/dates-1904.xlsx", "dates-1904.xlsx", TBackend::Provider, true},
        {"xlsx/dates-1904.xlsx", "dates-1904.XLSX", TBackend::Package, true},
    };
    for (const auto& book : books) {
        SCOPED_TRACE(std::string(book.Name) + " (" + NameOf(book.Backend) + ")");
        TExcelReader reader;
        reader.SetFileName(Copy(book.Fixture, book.Name));
        reader.Open();
        ASSERT_TRUE(IsBackend(reader.GetBackend(), book.Backend));
        ASSERT_EQ(reader.GetSheetCount(), 2);
        std::int32_t sheet = -1;
        for (const TNumberCase& c : kNumberCases) {
            SCOPED_TRACE(std::string(c.Sheet == 0 ? "Dates: " : "Numbers: ") + c.Name);
            if (sheet != c.Sheet) {
                sheet = c.Sheet;
                reader.SelectSheet(sheet);
            }
            reader.MoveTo(c.Row);
            const std::optional<double>& expected = book.Date1904 ? c.Number1904 : c.Number1900;
            double number = kUntouched;
            ASSERT_EQ(reader.GetNumber(2, number), expected.has_value());
            // Exactly the stored double: nothing goes through text.
            EXPECT_EQ(number, expected.value_or(kUntouched));
            number = kUntouched;
            EXPECT_FALSE(reader.GetNumber(1, number));
            EXPECT_EQ(number, kUntouched);
        }
    }
}

TEST_F(DateSerialTest, NumbersOfFormulaAndDamagedRecordsOfAnXlsWorkbook) {
    // The records of FormulaResultsOfAnXlsWorkbook, plus an RK number, a blank and numbers that
    // no workbook stores (a NaN and an infinity, shown as #NUM!). XF 16 has the workbook's
    // format 164, XF 17 the built-in short date (14), XF 18 the built-in 0.00 (2).
    const std::vector<std::uint8_t> tokens = {0x1E, 1, 0};
    const auto book = [&](bool date1904) {
        TBiffBuilder b;
        b.Globals8Start({{164, "dd/mm/yyyy hh:mm"}}, {164, 14, 2});
        if (date1904) {
            b.Raw(0x0022, {1, 0});  // DATEMODE: the 1904 system
        }
        b.BoundSheet8(u"Calc").Eof();
        b.Bof8(0x10).Dimensions8(0, 1, 0, 13);
        b.Formula(0, 0, NumberResult(45351.5), tokens, 0, 16);
        b.Formula(0, 1, NumberResult(45351), tokens, 0, 17);
        b.Formula(0, 2, NumberResult(-2.5), tokens, 0, 18);
        b.Formula(0, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16).String8("12");
        b.Formula(0, 4, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        b.Formula(0, 5, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        b.Formula(0, 6, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens, 0, 16);
        b.Number(0, 7, 1234567890.12345, 200);
        b.Rk(0, 8, (123450u << 2) | 3u, 18);  // 1234.5 as a whole number of hundredths
        b.Record(0x0201, testing::TBody().U16(0).U16(9).U16(18));  // BLANK
        b.Number(0, 10, std::numeric_limits<double>::quiet_NaN(), 18);
        b.Number(0, 11, std::numeric_limits<double>::infinity(), 15);
        b.Formula(0, 12, NumberResult(-std::numeric_limits<double>::infinity()), tokens, 0, 18);
        b.Eof();
        return b.Bytes();
    };
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        TNativeExcelObject backend(TRegionalSettings::EnUS());
        backend.OpenBytes(book(date1904), "calc.xls");
        backend.SelectSheet(0);
        // No 1904 offset: the serials are the workbook's own.
        const std::optional<double> expected[] = {45351.5,          45351,  -2.5, {}, {}, {}, {},
                                                  1234567890.12345, 1234.5, {},   {}, {}, {}};
        for (std::int32_t column = 1; column <= 13; ++column) {
            SCOPED_TRACE(column);
            const std::optional<double>& want = expected[column - 1];
            double number = kUntouched;
            ASSERT_EQ(backend.GetCellNumber(1, column, number), want.has_value());
            EXPECT_EQ(number, want.value_or(kUntouched));
        }
        EXPECT_EQ(backend.GetCellDisplayText(1, 11), u"#NUM!");
    }
}

TEST_F(DateSerialTest, NumbersOfFormulaResultsAndDateCellsOfPackages) {
    // xlsxwriter_formulas.xlsx: row 2 a number and a formula's number under #,##0.00; row 3 a
    // formula's text and a formula's logical value; row 4 a formula's error and a number under
    // 0.0%; row 5 a date and the formula =A5+1, both under dd/mm/yyyy.
    const std::optional<double> expected[4][2] = {
        {1234.5, 2469}, {{}, {}}, {{}, 0.125}, {36925, 36926}};
    for (const char* name : {"formulas.xlsx", "formulas.XLSX"}) {
        SCOPED_TRACE(name);
        TExcelReader reader;
        reader.SetFileName(Copy("xlsx/xlsxwriter_formulas.xlsx", name));
        reader.Open();
        reader.SelectSheet(0);
        for (std::int32_t row = 2; row <= 5; ++row) {
            reader.MoveTo(row);
            for (std::int32_t column = 1; column <= 2; ++column) {
                SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
                const std::optional<double>& want = expected[row - 2][column - 1];
                double number = kUntouched;
                ASSERT_EQ(reader.GetNumber(column, number), want.has_value());
                EXPECT_EQ(number, want.value_or(kUntouched));
            }
        }
    }

    // Date cells (t="d", ISO text) give the serial of the workbook's system; values that do not
    // read as finite numbers are kept as text and give none.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-02-29T18:00:00</v></c>"
        "<c r=\"B1\"><v>inf</v></c><c r=\"C1\"><v>nan</v></c><c r=\"D1\"><v>1e400</v></c>"
        "<c r=\"E1\" s=\"1\"><v>-1.5E3</v></c><c r=\"F1\" t=\"str\"><v>12</v></c></row>";
    const std::string styles =
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        const auto bytes =
            TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows), {}, styles, "Sheet1", date1904)
                .Bytes();
        TPackageExcelObject package(TRegionalSettings::EnUS());
        TProviderExcelObject provider(TRegionalSettings::EnUS());
        for (TPackageExcelBase* backend :
             std::initializer_list<TPackageExcelBase*>{&package, &provider}) {
            backend->OpenMemory(bytes, "cells.xlsx");
            backend->SelectSheet(0);
            const std::optional<double> want[] = {
                date1904 ? 43889.75 : 45351.75, {}, {}, {}, -1500, {}};
            for (std::int32_t column = 1; column <= 6; ++column) {
                SCOPED_TRACE(column);
                double number = kUntouched;
                ASSERT_EQ(backend->GetCellNumber(1, column, number), want[column - 1].has_value());
                EXPECT_EQ(number, want[column - 1].value_or(kUntouched));
            }
        }
    }
}

}  // namespace
}  // namespace tavrio
