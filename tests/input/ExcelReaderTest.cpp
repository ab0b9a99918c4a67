#include "input/ExcelReader.h"

#include <gtest/gtest.h>

#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/AdoExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "platform/Exception.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

using testing::MakeSheet;
using testing::TFakeExcelObject;
using testing::TFakeSheet;

// A reader open on fake sheets.
struct TReaderFixture {
    explicit TReaderFixture(std::vector<TFakeSheet> sheets, bool allSheets, bool header) {
        reader.SetBackendFactory(
            [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
        reader.SetFileName("book.xls");
        reader.Open();
        reader.SetAllSheets(allSheets);
        reader.SelectSheet(0);
        reader.SetHeader(header);
    }
    TExcelReader reader;
};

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
        EXPECT_EQ(dynamic_cast<TAdoExcelObject*>(reader.GetBackend()) != nullptr, c.provider)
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
    TReaderFixture f({MakeSheet("S", 11, 2, {"CustomerID", "Name"})}, false, true);
    TExcelReader& r = f.reader;
    EXPECT_EQ(r.GetRowCount(), 11);
    EXPECT_EQ(r.GetColumnCount(), 2);
    EXPECT_EQ(r.GetColumnName(1), u"CustomerID");
    EXPECT_THROW(r.GetColumnName(3), TException);
    EXPECT_TRUE(r.LooksLikeHeader());
    r.MoveTo(1);
    EXPECT_EQ(r.CurrentRow(), 2);
    EXPECT_EQ(r.GetValue(2), u"Sr2c2");
    EXPECT_EQ(r.GetHeaderRowCount(), 1);
    EXPECT_EQ(r.GetHeaderRowsPassed(), 1);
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
    EXPECT_EQ(r.GetValue(1), u"Cr1c1");
}

TEST(ExcelReaderTest, MoveToBeyondTheRowsFails) {
    TReaderFixture f({MakeSheet("S", 5, 1)}, false, false);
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
    headerOnly.reader.MoveTo(1);
    EXPECT_FALSE(headerOnly.reader.HasRow());
}

TEST(ExcelReaderTest, LooksLikeHeaderIsCaseSensitive) {
    for (const auto& [name, expected] : std::vector<std::pair<std::string, bool>>{
             {"CustomerID", true}, {"BIRTHDATE", true}, {"FULLNAME", true}, {"Name", false}}) {
        TReaderFixture f({MakeSheet("S", 2, 1, {name})}, false, false);
        EXPECT_EQ(f.reader.LooksLikeHeader(), expected) << name;
    }
}

}  // namespace
}  // namespace tavrio
