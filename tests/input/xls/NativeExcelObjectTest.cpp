/*
 * Tests for the native binary workbook backend. Each test builds a BIFF stream with TBiffBuilder,
 * wraps it in a compound file and writes it into a temporary directory made for that test. The
 * file is then opened through TExcelReader, which must choose TNativeExcelObject, or opened with
 * TNativeExcelObject directly. SetUp creates the directory and TearDown deletes it, so no test
 * sees another test's files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "platform/Exception.h"
#include "support/BiffBuilder.h"
#include "support/CompoundFileBuilder.h"

namespace tavrio {
namespace {

using testing::TBiffBuilder;
using testing::TBody;

class NativeExcelObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name go into the directory name, so parallel runs and
        // separate tests never share a path.
        dir_ = std::filesystem::temp_directory_path() /
               ("tavrio-native-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& workbookStream) {
        // The stream becomes the compound file's only stream, under the name "Workbook".
        const auto file = testing::TCompoundFileBuilder().Add("Workbook", workbookStream).Build();
        const std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.Bytes.data()),
                  static_cast<std::streamsize>(file.Bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
};

// Two sheets: "Data" declares 10 rows and 4 columns and holds a header row (1.5, "ID") and a
// number under the format 0.00 in row 5; "More" declares 5 rows.
std::vector<std::uint8_t> TwoSheets() {
    TBiffBuilder b;
    b.Globals8Start({{164, "0.00"}}, {164}).BoundSheet8(u"Data").BoundSheet8(u"More");
    b.Sst({"ID"}).Eof();
    b.Bof8(0x10).Dimensions8(0, 10, 0, 4).Number(0, 0, 1.5, 16).LabelSst(0, 1, 0);
    b.Number(4, 0, 2, 16).Eof();
    b.Bof8(0x10).Dimensions8(0, 5, 0, 1).Eof();
    return b.Bytes();
}

TEST_F(NativeExcelObjectTest, OpensSelectsAndReadsThroughTheRowSource) {
    const std::string path = Write("Book.XLS", TwoSheets());
    TExcelReader reader;
    reader.SetFileName(path);
    reader.Open();
    ASSERT_NE(dynamic_cast<TNativeExcelObject*>(reader.GetBackend()), nullptr);
    EXPECT_EQ(reader.GetSheetNames(), (std::vector<std::string>{"Data", "More"}));
    reader.SelectSheet(0);
    EXPECT_EQ(reader.GetRowCount(), 10);
    EXPECT_EQ(reader.GetColumnCount(), 4);
    // Column names take the first row's cells in the General form, so 1.5 appears as "1.5" here
    // but as "1.50" under the cell's 0.00 format in GetValue.
    EXPECT_EQ(reader.GetColumnName(1), u"1.5");
    EXPECT_EQ(reader.GetColumnName(2), u"ID");
    EXPECT_TRUE(reader.LooksLikeHeader());
    // Rows and columns are numbered from 1 here: MoveTo(1) is the sheet's row 0, and GetValue(1)
    // is its column 0.
    reader.MoveTo(1);
    EXPECT_EQ(reader.GetValue(1), u"1.50");
    reader.MoveTo(5);
    EXPECT_EQ(reader.GetValue(1), u"2.00");
    // Column 4 is inside the declared dimensions but holds no cell, so it reads as empty text.
    EXPECT_EQ(reader.GetValue(4), u"");
    reader.SetAllSheets(true);
    reader.SelectSheet(0);
    // With all sheets joined, the row count is the two declared heights added: 10 + 5 = 15.
    EXPECT_EQ(reader.GetRowCount(), 15);
}

TEST_F(NativeExcelObjectTest, AWorkbookOfChartSheetsListsOneEmptySheet) {
    TBiffBuilder b;
    // The sheet is declared with type 2 and its substream starts with BOF type 0x20. The backend
    // still lists it, but as one row with one unnamed column.
    b.Globals8Start().BoundSheet8(u"Chart1", 2).Eof().Bof8(0x20).Eof();
    TNativeExcelObject backend(TRegionalSettings::EnUS());
    backend.Open(Write("charts.xls", b.Bytes()));
    ASSERT_EQ(backend.SheetNames.size(), 1u);
    backend.SelectSheet(0);
    EXPECT_EQ(backend.RowCount, 1);
    EXPECT_EQ(backend.ColumnNames, std::vector<std::string>{""});
    try {
        backend.SelectSheet(1);
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
}

TEST_F(NativeExcelObjectTest, FailuresLeaveNoSheets) {
    TNativeExcelObject backend(TRegionalSettings::EnUS());
    TBiffBuilder b;
    // The globals substream holds record 0x002F (FilePass in BIFF8). Open must throw and leave
    // SheetNames empty.
    b.Bof8(5).Raw(0x002F, TBody().U16(1).Zeros(52).Data()).Eof();
    EXPECT_THROW(backend.Open(Write("secret.xls", b.Bytes())), TException);
    EXPECT_TRUE(backend.SheetNames.empty());
    // A path that was never written, with an .XLSM extension, must also throw.
    EXPECT_THROW(backend.Open((dir_ / "Book.XLSM").string()), TException);
}

}  // namespace
}  // namespace tavrio
