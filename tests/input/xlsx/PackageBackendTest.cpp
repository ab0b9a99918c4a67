/*
 * Tests for the back ends that read workbook packages: TProviderExcelObject, which appends "$" to
 * sheet names and formats texts by the regional settings; TPackageExcelObject, which renders with
 * the package's own number formats; and TExcelReader, which picks one of these, or
 * TNativeExcelObject, from the file name. Each test opens a workbook from a fixture under
 * TAVRIO_TEST_DATA, from bytes built by TPackageBuilder and written into a TTempDir, or straight
 * from memory. It selects a sheet and only then reads RowCount, ColumnNames and cells.
 * TNoticeRecorder catches the notices a provider back end shows, and Grid flattens a sheet into
 * one string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "support/PackageBuilder.h"

namespace tavrio {
namespace {

using testing::TPackageBuilder;

// The folder comes from the compile-time macro TAVRIO_TEST_DATA, so the tests read the checked-in
// fixtures wherever the build places its binaries.
std::string Fixture(const char* name) {
    return std::string(TAVRIO_TEST_DATA) + "/xlsx/" + name;
}

// Records provider notices while installed.
class TNoticeRecorder : public TProviderNotice {
public:
    // The recorder is the notice service only while it exists; a back end opened after it is
    // destroyed has no recorder to report to.
    TNoticeRecorder() { SetProviderNoticeService(this); }
    // The destructor resets the service to nullptr and does not restore any earlier one, so a
    // recorder nested inside another leaves no service once the inner one ends.
    ~TNoticeRecorder() override { SetProviderNoticeService(nullptr); }
    // Each notice is appended in the order shown, so tests can assert both how many notices there
    // were and their exact text.
    void ShowNotice(std::string_view text) override { Notices.emplace_back(text); }
    std::vector<std::string> Notices;
};

// A folder of its own under the temporary folder, removed afterwards.
class TTempDir {
public:
    // The name joins the process id with a per-process counter that is bumped before use, so the
    // first folder ends in "_1". Two TTempDir objects in one run, or two test processes, then
    // never share a folder.
    TTempDir() {
        FPath = std::filesystem::temp_directory_path() /
                ("tavrio_xlsx_" + std::to_string(::getpid()) + "_" + std::to_string(++Count()));
        std::filesystem::create_directories(FPath);
    }
    // remove_all deletes everything written here, so paths returned by Write or Copy are only
    // valid while this object lives.
    ~TTempDir() { std::filesystem::remove_all(FPath); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = (FPath / name).string();
        // The stream is a temporary, so it is closed and flushed at the end of this statement, and
        // the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Copy(const std::string& from, const std::string& name) const {
        const std::string path = (FPath / name).string();
        // With default options copy_file throws if the target already exists, so each name can be
        // copied into a folder only once.
        std::filesystem::copy_file(from, path);
        return path;
    }

private:
    // A function-local static shared by every TTempDir, which keeps numbering going across tests
    // in one process.
    static int& Count() {
        static int count = 0;
        return count;
    }
    std::filesystem::path FPath;
};

// Every cell text of the current sheet, rows joined by "\n" and cells by "|".
std::string Grid(TExcelObject& backend, bool display) {
    std::string text;
    // Rows run from 1 to RowCount and columns from 1 to ColumnNames.size(), both 1-based, with the
    // row passed first to the getters. A sheet with RowCount 0 yields "". Two columns holding "a"
    // and "b" yield "a|b\n".
    for (std::int32_t r = 1; r <= backend.RowCount; ++r) {
        for (std::size_t c = 1; c <= backend.ColumnNames.size(); ++c) {
            const auto column = static_cast<std::int32_t>(c);
            text += Utf16ToUtf8(display ? backend.GetCellDisplayText(r, column)
                                        : backend.GetCellText(r, column));
            text += c < backend.ColumnNames.size() ? "|" : "\n";
        }
    }
    return text;
}

// German-style settings: a decimal comma and dots for thousands and dates. They show which texts
// follow the settings, e.g. 1.5 becomes "1,5".
TRegionalSettings Comma() {
    TRegionalSettings settings;
    settings.DecimalSeparator = ",";
    settings.ThousandSeparator = ".";
    settings.DateSeparator = ".";
    settings.ShortDateFormat = "dd.MM.yyyy";
    settings.ShortTimeFormat = "HH:mm";
    return settings;
}

// The fixture's first sheet has 5 rows and 6 columns, the last holding only an error value. Its
// two sheet names come back with "$" appended.
TEST(ProviderExcelObjectTest, ReadsLikeTheProvider) {
    TNoticeRecorder notices;
    TProviderExcelObject book(TRegionalSettings::EnUS());
    book.Open(Fixture("openpyxl_types.xlsx"));
    EXPECT_EQ(book.FileName, Fixture("openpyxl_types.xlsx"));
    EXPECT_EQ(book.SheetNames, (std::vector<std::string>{"Types$", "Hidden$"}));
    book.SelectSheet(0);
    EXPECT_EQ(book.SheetName, "Types$");
    EXPECT_EQ(book.RowCount, 5);
    // Row 1 is data: the column names are its texts, and record 1 reads the same cells.
    EXPECT_EQ(book.ColumnNames,
              (std::vector<std::string>{"Name", "Amount", "When", "Flag", "", ""}));
    // The provider back end writes dates in en-US order with a 12-hour clock, drops the time part
    // from a midnight value, and writes booleans as "True"/"False".
    EXPECT_EQ(Grid(book, false),
              "Name|Amount|When|Flag||\n"
              "Alpha|1.5|3/15/2024 1:45:30 PM|True||\n"
              "Beta|42|12/31/1999|False||\n"
              "|||||\n"
              "Gamma|-0.1||||#N/A\n");
    // In this back end the display text and the plain text are the same for every cell of the
    // sheet.
    EXPECT_EQ(Grid(book, true), Grid(book, false));
    EXPECT_EQ(book.GetCellValue(2, 2), TVariant(1.5));
    EXPECT_EQ(book.GetCellValue(2, 4), TVariant(true));
    // The displayed "12/31/1999" in row 3 is date serial 36525 in the value.
    EXPECT_EQ(book.GetCellValue(3, 3), TVariant(TDateTime{36525}));
    EXPECT_EQ(book.GetCellValue(1, 1), TVariant(std::u16string(u"Name")));
    // A cell that holds nothing reads as a null value, not as an empty string.
    EXPECT_TRUE(IsNull(book.GetCellValue(4, 1)));
    // CountAllRows sums all sheets: 5 rows here plus the 1 row of the hidden sheet gives 6.
    book.CountAllRows();
    EXPECT_EQ(book.TotalRowCount, 6);
    EXPECT_TRUE(notices.Notices.empty());

    // Reading outside the sheet raises, naming it.
    EXPECT_THROW(book.GetCellText(6, 1), TException);
    EXPECT_THROW(book.GetCellText(1, 7), TException);
    EXPECT_THROW(book.SelectSheet(2), TException);
}

// With the Comma settings the same cells read as "1,5" and "-0,1", and dates use dd.MM.yyyy with a
// 24-hour clock. Seconds still appear although ShortTimeFormat is "HH:mm".
TEST(ProviderExcelObjectTest, TextsFollowTheRegionalSettings) {
    TProviderExcelObject book(Comma());
    book.Open(Fixture("openpyxl_types.xlsx"));
    book.SelectSheet(0);
    EXPECT_EQ(Utf16ToUtf8(book.GetCellText(2, 2)), "1,5");
    EXPECT_EQ(Utf16ToUtf8(book.GetCellText(2, 3)), "15.03.2024 13:45:30");
    EXPECT_EQ(Utf16ToUtf8(book.GetCellText(3, 3)), "31.12.1999");
    EXPECT_EQ(Utf16ToUtf8(book.GetCellText(5, 2)), "-0,1");
}

// Formula cells read their cached results, including "#DIV/0!" and a boolean shown as "True".
TEST(ProviderExcelObjectTest, FormulasDatesAndTheDateSystems) {
    TProviderExcelObject calc(TRegionalSettings::EnUS());
    calc.Open(Fixture("xlsxwriter_formulas.xlsx"));
    calc.SelectSheet(0);
    EXPECT_EQ(Grid(calc, false),
              "Item|Value\n1234.5|2469\nxy|True\n#DIV/0!|0.125\n2/3/2001|2/4/2001\n");

    // This workbook uses the 1904 date system, yet the value of 1/2/2020 is 43832, the 1900-system
    // serial (1/1/2020 is 43831). Its texts keep an embedded tab and line break, which is why one
    // expected row is split across a "\n".
    TProviderExcelObject inline1904(TRegionalSettings::EnUS());
    inline1904.Open(Fixture("xlsxwriter_inline_1904.xlsx"));
    inline1904.SelectSheet(0);
    EXPECT_EQ(Grid(inline1904, false),
              "Label|Date\nfirst|1/2/2020\ntab\tand line\nbreak|1/1/1904\n");
    EXPECT_EQ(inline1904.GetCellValue(2, 2), TVariant(TDateTime{43832}));

    // Two files from different producers must read to one identical grid. Here the booleans are
    // expected as "TRUE"/"FALSE", unlike the other fixtures.
    for (const char* name : {"libreoffice.xlsx", "gnumeric.xlsx"}) {
        TProviderExcelObject book(TRegionalSettings::EnUS());
        book.Open(Fixture(name));
        EXPECT_EQ(book.SheetNames, std::vector<std::string>{"sheet$"}) << name;
        book.SelectSheet(0);
        EXPECT_EQ(Grid(book, false),
                  "Name|Count|Price|Day|Flag|Formula|Error\n"
                  "apple|3|1.25|1/31/2024|TRUE|3.75|#DIV/0!\n"
                  "pear|10|0.5|12/31/1999|FALSE|pq|#N/A\n"
                  "||||||\n"
                  "plum||-2.75|||4|\n")
            << name;
    }
}

TEST(ProviderExcelObjectTest, TimesAloneDatesWithTimesAndDateCells) {
    // Style index 1 uses number format 21, index 2 uses 22, and index 3 uses custom format 164
    // "[h]:mm". No style 99 exists, so F1 refers to a style that is not there.
    const std::string styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"21\"/><xf numFmtId=\"22\"/>"
        "<xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    // 0.500011574 is noon plus one second (0.5 + 1/86400 ≈ 0.5000115741). 45351.75 is 2/29/2024 at
    // 6 PM, and E1 holds 1.25 days, which is 30 hours.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.5</v></c>"
        "<c r=\"B1\" s=\"1\"><v>0.500011574</v></c>"
        "<c r=\"C1\" s=\"2\"><v>45351.75</v></c>"
        "<c r=\"D1\" t=\"d\"><v>2024-02-29T06:00:00</v></c>"
        "<c r=\"E1\" s=\"3\"><v>1.25</v></c>"
        "<c r=\"F1\" s=\"99\"><v>2.5</v></c></row>";
    TTempDir dir;
    const std::string path = dir.Write(
        "times.xlsx", TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows), {}, styles).Bytes());
    TProviderExcelObject provider(TRegionalSettings::EnUS());
    provider.Open(path);
    provider.SelectSheet(0);
    // Provider names are formatted texts. A time-only value shows as a clock time, and 1.25 under
    // "[h]:mm" shows as a date, 1/1/1900 at 6 AM, because serial 1 is 1/1/1900. A missing style
    // leaves "2.5".
    EXPECT_EQ(provider.ColumnNames,
              (std::vector<std::string>{"12:00 PM", "12:00:01 PM", "2/29/2024 6:00 PM",
                                        "2/29/2024 6:00 AM", "1/1/1900 6:00 AM", "2.5"}));
    EXPECT_EQ(provider.GetCellValue(1, 1), TVariant(TDateTime{0.5}));

    // The copy with the upper-case ".XLSX" name is the one the native package back end opens.
    const std::string native = (std::filesystem::path(path).parent_path() / "times.XLSX").string();
    std::filesystem::copy_file(path, native);
    TPackageExcelObject book(TRegionalSettings::EnUS());
    book.Open(native);
    book.SelectSheet(0);
    // Column names are the unformatted texts; imports read the displayed ones.
    EXPECT_EQ(book.ColumnNames, (std::vector<std::string>{"0.5", "0.500011574", "45351.75",
                                                          "45351.25", "1.25", "2.5"}));
    // The package back end renders format 21 as "12:00:00", format 22 as "2/29/24 18:00" and
    // "[h]:mm" as "30:00". D1 has no style and shows its serial, 45351.25.
    EXPECT_EQ(Grid(book, true), "12:00:00|12:00:01|2/29/24 18:00|45351.25|30:00|2.5\n");
}

// Without a dimension element the sizes come from the cells themselves: 5 rows and 6 columns.
TEST(ProviderExcelObjectTest, SheetsWithoutDimensionWideSheetsAndEmptySheets) {
    TProviderExcelObject plain(TRegionalSettings::EnUS());
    plain.Open(Fixture("no_dimension.xlsx"));
    plain.SelectSheet(0);
    EXPECT_EQ(plain.RowCount, 5);
    EXPECT_EQ(plain.ColumnNames.size(), 6u);

    TProviderExcelObject wide(TRegionalSettings::EnUS());
    wide.Open(Fixture("wide.xlsx"));
    wide.SelectSheet(0);
    EXPECT_EQ(wide.RowCount, 2);
    // 16384 columns is the whole grid up to XFD, so the last column name is at index 16383.
    ASSERT_EQ(wide.ColumnNames.size(), 16384u);
    EXPECT_EQ(wide.ColumnNames[0], "first");
    EXPECT_EQ(wide.ColumnNames[1000], "1001");
    EXPECT_EQ(wide.ColumnNames[16383], "last");
    EXPECT_EQ(Utf16ToUtf8(wide.GetCellText(2, 16384)), "2");

    TTempDir dir;
    // The sheet has no rows and a dimension of just "A1". The provider reports 0 rows but still
    // one empty column name.
    const std::string empty = dir.Write(
        "empty.xlsx", TPackageBuilder::Workbook(TPackageBuilder::Sheet("", "A1")).Bytes());
    TProviderExcelObject none(TRegionalSettings::EnUS());
    none.Open(empty);
    none.SelectSheet(0);
    EXPECT_EQ(none.RowCount, 0);
    EXPECT_EQ(none.ColumnNames, std::vector<std::string>{""});
}

// Each case lists sheet names as the provider would see them and the names left after removal. A
// name N$ goes when N is also listed, compared without regard to case. Exact duplicates both stay,
// and "$" goes next to "".
TEST(ProviderExcelObjectTest, DoubleRemoval) {
    struct {
        std::vector<std::string> names;
        std::vector<std::string> listed;
    } cases[] = {
        {{"Data$", "Data"}, {"Data"}},
        {{"Data", "data$", "Other$"}, {"Data", "Other$"}},
        {{"A$", "A$$", "B$"}, {"A$", "B$"}},
        {{"Data$", "Data$"}, {"Data$", "Data$"}},
        {{"$", ""}, {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names = c.names;
        for (const std::size_t index : TProviderExcelObject::DoublesOf(names)) {
            // The indices are erased one after another in the order returned, so each must still
            // be valid after the earlier erases.
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
        }
        EXPECT_EQ(names, c.listed) << c.names.front();
    }

    // Worksheets "Data" and "Data$" are listed as "Data$" and "Data$$"; the second goes, and
    // "Data$" still selects the sheet named Data.
    std::vector<std::uint8_t> bytes;
    {
        // Both sheet entries use rId1, so the two names share one worksheet part.
        TPackageBuilder fixed;
        fixed.Add("_rels/.rels", TPackageBuilder::Rels("<Relationship Id=\"rId1\" Type=\"" +
                                                       TPackageBuilder::RelType("officeDocument") +
                                                       "\" Target=\"xl/workbook.xml\"/>"));
        fixed.Add("xl/_rels/workbook.xml.rels",
                  TPackageBuilder::Rels("<Relationship Id=\"rId1\" Type=\"" +
                                        TPackageBuilder::RelType("worksheet") +
                                        "\" Target=\"worksheets/sheet1.xml\"/>"));
        fixed.Add("xl/workbook.xml",
                  "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" r:id=\"rId1\"/>"
                  "<sheet name=\"Data$\" r:id=\"rId1\"/></sheets></workbook>");
        fixed.Add("xl/worksheets/sheet1.xml",
                  TPackageBuilder::Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        bytes = fixed.Bytes();
    }
    TProviderExcelObject book(TRegionalSettings::EnUS());
    // OpenMemory reads the given bytes; the name is used only for display and is not opened as a
    // file.
    book.OpenMemory(bytes, "twins.xlsx");
    EXPECT_EQ(book.SheetNames, std::vector<std::string>{"Data$"});
    book.SelectSheet(0);
    EXPECT_EQ(book.ColumnNames, std::vector<std::string>{"1"});
}

// 50000 entries all name the same part through rId1, so the reading cost has to follow the listed
// names and not the entries.
TEST(ProviderExcelObjectTest, ManySheetsSharingOnePartStayCheap) {
    // A hostile workbook part may list one worksheet part under very many names.
    constexpr int kSheets = 50000;
    std::string sheets;
    // Even i gives "S<i>" and odd i gives "S<i-1>$", which makes pairs S0/S0$, S2/S2$, and so on.
    for (int i = 0; i < kSheets; ++i) {
        sheets += "<sheet name=\"S" + std::to_string(i % 2 == 0 ? i : i - 1) +
                  (i % 2 == 0 ? "" : "$") + "\" r:id=\"rId1\"/>";
    }
    TPackageBuilder b;
    b.Add("xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + sheets + "</sheets></workbook>");
    b.Add("xl/_rels/workbook.xml.rels",
          TPackageBuilder::Rels("<Relationship Id=\"rId1\" Type=\"" +
                                TPackageBuilder::RelType("worksheet") +
                                "\" Target=\"worksheets/sheet1.xml\"/>"));
    b.Add("xl/worksheets/sheet1.xml",
          TPackageBuilder::Sheet("<row r=\"3\"><c r=\"B3\"><v>1</v></c></row>"));
    const std::vector<std::uint8_t> bytes = b.Bytes();
    TProviderExcelObject book(TRegionalSettings::EnUS());
    book.OpenMemory(bytes, "many.xlsx");
    // "S0$" and "S0$$" and so on: every second name has its twin listed.
    ASSERT_EQ(book.SheetNames.size(), static_cast<std::size_t>(kSheets / 2));
    EXPECT_EQ(book.SheetNames[1], "S2$");
    book.CountAllRows();
    // Each of the 25000 kept names counts 3 rows, because the part's only cell is at row 3: 25000
    // × 3 = 75000.
    EXPECT_EQ(book.TotalRowCount, kSheets / 2 * 3);
}

// Each case must raise a message containing the expected text, show exactly one notice equal to
// that message, and leave SheetNames empty.
TEST(ProviderExcelObjectTest, APackageThatCannotBeOpenedShowsTheNoticeThenRaises) {
    TTempDir dir;
    struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir.Write("broken.xlsx", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}),
         "broken.xlsx: the file is not a workbook package"},
        {dir.Write("locked.xlsx", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0}),
         "locked.xlsx: the file is a compound file, not a workbook package"},
        {(std::filesystem::temp_directory_path() / "tavrio_no_such_book.xlsx").string(),
         "tavrio_no_such_book.xlsx: the file does not exist"},
    };
    for (const auto& c : cases) {
        // A fresh recorder per case means each count covers only this case's open.
        TNoticeRecorder notices;
        TProviderExcelObject book(TRegionalSettings::EnUS());
        std::string raised;
        try {
            book.Open(c.path);
        } catch (const TException& error) {
            raised = error.what();
        }
        EXPECT_NE(raised.find(c.message), std::string::npos) << raised;
        ASSERT_EQ(notices.Notices.size(), 1u) << c.path;
        EXPECT_EQ(notices.Notices[0], raised);
        EXPECT_TRUE(book.SheetNames.empty());
    }
}

// The notice stands for a package that does not open at all; damage and limits met while its
// parts are read at open time (here an oversized shared string, as with a decompression bomb)
// are raised once, naming the file once, like the same failure met later in a sheet.
TEST(ProviderExcelObjectTest, APartFailingWhileOpeningIsRaisedOnceWithoutTheNotice) {
    using testing::TPackageBuilder;
    TTempDir dir;
    // 4u << 20 | 1 is 4194305 bytes, one more than the 4194304 limit the message names.
    const std::string huge(4u << 20 | 1, 'x');
    const std::string path = dir.Write(
        "big.xlsx",
        TPackageBuilder::Workbook(TPackageBuilder::Sheet(""),
                                  TPackageBuilder::SharedStrings("<si><t>" + huge + "</t></si>"))
            .Bytes());
    TNoticeRecorder notices;
    TExcelReader reader;
    reader.SetFileName(path);
    std::string raised;
    try {
        reader.Open();
    } catch (const TException& error) {
        raised = error.what();
    }
    EXPECT_NE(raised.find("xl/sharedStrings.xml: shared string 1 is longer than 4194304 bytes"),
              std::string::npos)
        << raised.substr(0, 200);
    // Opened through TExcelReader, the message starts with the file path and names it only once.
    EXPECT_EQ(raised.find(path), 0u) << raised.substr(0, 200);
    EXPECT_EQ(raised.find(path, 1), std::string::npos) << raised.substr(0, 200);
    // The streamed text is evaluated only when the expectation fails, so front() runs only on a
    // non-empty vector.
    EXPECT_TRUE(notices.Notices.empty()) << notices.Notices.front().substr(0, 200);
}

// One rule for a cell that a row simply lacks inside the sheet's columns, as in the .xls reader:
// an empty value, nothing raised. A column past the sheet's columns still raises in the provider
// back end (a session that maps it is refused before a run).
TEST(ProviderExcelObjectTest, ACellMissingFromARowReadsEmptyInBothPackageBackEnds) {
    using testing::TPackageBuilder;
    TTempDir dir;
    // Row 2 lacks B, row 3 lacks B and C, row 4 is absent, and row 5 holds only B. That gives 3
    // columns and 5 rows.
    const auto bytes = TPackageBuilder::Workbook(
                           TPackageBuilder::Sheet(
                               "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                               "<c r=\"C1\"><v>3</v></c></row>"
                               "<row r=\"2\"><c r=\"A2\"><v>4</v></c><c r=\"C2\"><v>6</v></c></row>"
                               "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row>"
                               "<row r=\"5\"><c r=\"B5\"><v>8</v></c></row>"))
                           .Bytes();
    // By the routing rules below, ".xlsx" goes to the provider back end and ".xlsm" to the package
    // back end, so both agree on the gaps.
    for (const std::string name : {"gaps.xlsx", "gaps.xlsm"}) {
        TExcelReader reader;
        reader.SetFileName(dir.Write(name, bytes));
        reader.Open();
        reader.SelectSheet(0);
        ASSERT_EQ(reader.GetColumnCount(), 3) << name;
        ASSERT_EQ(reader.GetRowCount(), 5) << name;
        std::string grid;
        for (reader.MoveTo(1); reader.HasRow(); reader.Next()) {
            for (std::int32_t c = 1; c <= 3; ++c) {
                grid += Utf16ToUtf8(reader.GetValue(c)) + (c < 3 ? "," : "\n");
            }
        }
        // Every missing cell, including the whole of row 4, reads as an empty text between the
        // commas.
        EXPECT_EQ(grid, "1,2,3\n4,,6\n7,,\n,,\n,8,\n") << name;
    }
    TProviderExcelObject provider(TRegionalSettings::EnUS());
    provider.Open(dir.Write("past.xlsx", bytes));
    provider.SelectSheet(0);
    // Column 4 lies past the sheet's 3 columns, so this read raises even though row 2 exists.
    EXPECT_THROW(provider.GetCellText(2, 4), TException);
}

// The package back end applies the cells' own formats: thousands separators, "12.5%" and day-first
// dates. Its plain texts show date serials such as 36925 instead.
TEST(PackageExcelObjectTest, RendersWithThePackagesFormats) {
    TPackageExcelObject calc(TRegionalSettings::EnUS());
    calc.Open(Fixture("xlsxwriter_formulas.xlsx"));
    EXPECT_EQ(calc.SheetNames, std::vector<std::string>{"Calc"});
    calc.SelectSheet(0);
    EXPECT_EQ(Grid(calc, true),
              "Item|Value\n1,234.50|2,469.00\nxy|TRUE\n#DIV/0!|12.5%\n03/02/2001|04/02/2001\n");
    EXPECT_EQ(Grid(calc, false), "Item|Value\n1234.5|2469\nxy|TRUE\n#DIV/0!|0.125\n36925|36926\n");
    // A boolean cell comes back as the integer 1 here, where the provider back end returns a true
    // boolean.
    EXPECT_EQ(calc.GetCellValue(3, 2), TVariant(std::int64_t{1}));
    EXPECT_EQ(calc.GetCellValue(2, 1), TVariant(1234.5));

    // The Comma settings change the decimal and thousands separators, giving "1,5" and "-0,10".
    // Date formats keep their own order: "12.31.1999" is month first, and the ISO-style cell stays
    // ISO.
    TPackageExcelObject types(Comma());
    types.Open(Fixture("openpyxl_types.xlsx"));
    types.SelectSheet(0);
    EXPECT_EQ(Grid(types, true),
              "Name|Amount|When|Flag||\n"
              "Alpha|1,5|2024-03-15 13:45:30|TRUE||\n"
              "Beta|42|12.31.1999|FALSE||\n"
              "|||||\n"
              "Gamma|-0,10||||#N/A\n");

    // Under the 1904 date system the package back end still shows the right calendar dates.
    TPackageExcelObject inline1904(TRegionalSettings::EnUS());
    inline1904.Open(Fixture("xlsxwriter_inline_1904.xlsx"));
    inline1904.SelectSheet(0);
    EXPECT_EQ(Utf16ToUtf8(inline1904.GetCellDisplayText(2, 2)), "2020-01-02");
    EXPECT_EQ(Utf16ToUtf8(inline1904.GetCellDisplayText(3, 2)), "1904-01-01");
}

TEST(PackageExcelObjectTest, NoBytesInMemoryIsNoPackageEvenUnderAFilesName) {
    TPackageExcelObject book(TRegionalSettings::EnUS());
    // The name belongs to a real fixture, but empty memory must fail rather than fall back to
    // reading that file.
    EXPECT_THROW(book.OpenMemory({}, Fixture("openpyxl_types.xlsx")), TException);
    EXPECT_TRUE(book.SheetNames.empty());
}

// An empty sheet in this back end reports 1 row with one empty column name, where the provider
// back end reports 0 rows.
TEST(PackageExcelObjectTest, EmptySheetsAndWorkbooksWithoutWorksheets) {
    TTempDir dir;
    const std::string empty =
        dir.Write("empty.xlsm", TPackageBuilder::Workbook(TPackageBuilder::Sheet("")).Bytes());
    TPackageExcelObject sheet(TRegionalSettings::EnUS());
    sheet.Open(empty);
    sheet.SelectSheet(0);
    EXPECT_EQ(sheet.RowCount, 1);
    EXPECT_EQ(sheet.ColumnNames, std::vector<std::string>{""});

    TPackageBuilder charts;
    charts.Add("xl/workbook.xml",
               "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Chart1\" r:id=\"rId1\"/></sheets>"
               "</workbook>");
    charts.Add("xl/_rels/workbook.xml.rels",
               TPackageBuilder::Rels("<Relationship Id=\"rId1\" Type=\"" +
                                     TPackageBuilder::RelType("chartsheet") +
                                     "\" Target=\"chartsheets/sheet1.xml\"/>"));
    // A workbook whose only sheet is a chartsheet shows one placeholder sheet "Sheet1" with a
    // single empty row.
    TPackageExcelObject onlyCharts(TRegionalSettings::EnUS());
    onlyCharts.Open(dir.Write("charts.zip", charts.Bytes()));
    EXPECT_EQ(onlyCharts.SheetNames, std::vector<std::string>{"Sheet1"});
    onlyCharts.SelectSheet(0);
    EXPECT_EQ(onlyCharts.RowCount, 1);
    EXPECT_EQ(onlyCharts.ColumnNames, std::vector<std::string>{""});
    onlyCharts.CountAllRows();
    EXPECT_EQ(onlyCharts.TotalRowCount, 1);
}

// Only a lower-case ".xlsx" goes to the provider. Other spellings of ".xlsx", plus ".xlsm" and
// ".zip", go to the package back end, and anything else to the native one.
TEST(PackageRoutingTest, TheRowSourcePicksTheBackEndByName) {
    TTempDir dir;
    struct {
        const char* name;
        bool provider;
        bool package;
    } cases[] = {
        {"Book.xlsx", true, false}, {"Book.XLSX", false, true}, {"Book.Xlsx", false, true},
        {"Book.xlsm", false, true}, {"Book.XLSM", false, true}, {"Book.zip", false, true},
        {"Book.xls", false, false}, {"Book", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TExcelReader::IsProviderWorkbook(c.name), c.provider) << c.name;
        // IsPackageWorkbook may also hold for provider names, so the provider cases are masked out
        // before comparing.
        EXPECT_EQ(TExcelReader::IsPackageWorkbook(c.name) && !c.provider, c.package) << c.name;
        const auto backend = TExcelReader::CreateBackend(c.name);
        EXPECT_EQ(dynamic_cast<TProviderExcelObject*>(backend.get()) != nullptr, c.provider);
        EXPECT_EQ(dynamic_cast<TPackageExcelObject*>(backend.get()) != nullptr, c.package);
        EXPECT_EQ(dynamic_cast<TNativeExcelObject*>(backend.get()) != nullptr,
                  !c.provider && !c.package);
    }

    // The same package read through both names: the provider's sheet names and texts, or the
    // native ones.
    TNoticeRecorder notices;
    for (const char* name : {"types.xlsx", "types.XLSX"}) {
        TExcelReader reader;
        reader.SetFileName(dir.Copy(Fixture("xlsxwriter_formulas.xlsx"), name));
        reader.Open();
        reader.SetAllSheets(false);
        reader.SelectSheet(0);
        reader.SetHeader(true);
        reader.MoveTo(1);
        // With a header row, record 1 is sheet row 2.
        EXPECT_EQ(reader.CurrentRow(), 2);
        const bool provider = std::string(name) == "types.xlsx";
        EXPECT_EQ(reader.GetSheetNames(), std::vector<std::string>{provider ? "Calc$" : "Calc"});
        EXPECT_EQ(Utf16ToUtf8(reader.GetColumnName(2)), "Value");
        EXPECT_EQ(Utf16ToUtf8(reader.GetValue(1)), provider ? "1234.5" : "1,234.50");
        // The row count is the sheet's 5 rows, header included, in both back ends.
        EXPECT_EQ(reader.GetRowCount(), 5);
    }
}

// With all sheets selected, records run through every sheet in turn. The count of 6 is 5 rows from
// the first sheet plus 1 from the hidden one, headers included.
TEST(PackageRoutingTest, AllSheetsCountsEverySheet) {
    TExcelReader reader;
    reader.SetFileName(Fixture("openpyxl_types.xlsx"));
    reader.Open();
    reader.SetAllSheets(true);
    reader.SelectSheet(0);
    reader.SetHeader(true);
    EXPECT_EQ(reader.GetRowCount(), 6);
    reader.MoveTo(1);
    std::vector<std::string> firstColumn;
    while (reader.HasRow()) {
        firstColumn.push_back(Utf16ToUtf8(reader.GetValue(1)));
        reader.Next();
    }
    // The header row of each sheet is passed over; "secret" is row 1 of the hidden sheet.
    EXPECT_EQ(firstColumn, (std::vector<std::string>{"Alpha", "Beta", "", "Gamma"}));
}

}  // namespace
}  // namespace tavrio
