/*
 * Tests opening a workbook in two stages. Glance reads only the first kGlanceRows rows and the
 * shared strings they use, and Whole reads the entire sheet. A table that lacks a referenced
 * string, or a raised cancel flag, ends the read with an exception. The threaded constructor
 * delivers the glance and then the whole through callbacks, or the failure alone. Workbooks are
 * built in memory by WriteWorkbook and saved in a temporary folder.
 */
#include "engine/WorkbookOpening.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "support/PackageBuilder.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;

// A sheet of `rows` rows: a header row, then row r holds shared string r - 2 and the number r.
// The shared string table has one entry more than the rows use, or `missing` fewer.
std::string WriteWorkbook(const std::string& path, int rows, int missing = 0) {
    std::string sheet = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>NAME</t></is></c>)"
                        R"(<c r="B1" t="inlineStr"><is><t>ID</t></is></c></row>)";
    std::string strings;
    for (int r = 2; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r - 2) +
                 "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
    }
    // The table holds rows - missing entries. With 500 rows that is 500 strings while the rows use
    // 0 to 498; with 3 rows and missing 3 there are none, while rows 2 and 3 use 0 and 1.
    for (int i = 0; i < rows - 1 - missing + 1; ++i) {
        strings += "<si><t>text " + std::to_string(i) + "</t></si>";
    }
    const auto bytes = TPackageBuilder::Workbook(TPackageBuilder::Sheet(sheet),
                                                 TPackageBuilder::SharedStrings(strings))
                           .Bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The row is a sheet row, header included, and the column is 1-based.
std::string Cell(TExcelReader& reader, int row, int column) {
    reader.MoveTo(row);
    return Utf16ToUtf8(reader.GetValue(column));
}

TEST(WorkbookOpeningTest, GlanceReadsTheFirstRowsAndTheStringsTheyUseThenTheWholeSheet) {
    TTempDir dir;
    const std::string book = WriteWorkbook(dir.File("big.xlsx"), 500);

    const TOpenedWorkbook glance = TWorkbookOpening::Glance(book, {});
    EXPECT_FALSE(glance.Whole);
    EXPECT_EQ(glance.Summary.ColumnNames, (std::vector<std::string>{"NAME", "ID"}));
    EXPECT_TRUE(glance.Summary.LooksLikeHeader);
    // A 500-row sheet is cut to kGlanceRows rows. The last cell proves that the strings those rows
    // need were loaded.
    EXPECT_EQ(glance.Reader->GetRowCount(), TWorkbookOpening::kGlanceRows);
    const int last = TWorkbookOpening::kGlanceRows;
    EXPECT_EQ(Cell(*glance.Reader, last, 1), "text " + std::to_string(last - 2));
    EXPECT_EQ(Cell(*glance.Reader, last, 2), std::to_string(last));

    const TOpenedWorkbook whole = TWorkbookOpening::Whole(book, {});
    EXPECT_TRUE(whole.Whole);
    // Both stages report the same sheet names.
    EXPECT_EQ(glance.SheetNames, whole.SheetNames);
    EXPECT_EQ(whole.Summary.RowCount, 500);
    EXPECT_EQ(Cell(*whole.Reader, 500, 1), "text 498");
}

TEST(WorkbookOpeningTest, GlanceRefusesAStringTheTableLacksAndACancelledReadStops) {
    TTempDir dir;
    // Row 2 refers to string 0; the table holds none.
    const std::string book = WriteWorkbook(dir.File("short.xlsx"), 3, 3);
    try {
        TWorkbookOpening::Glance(book, {});
        FAIL() << "a glance at a cell without its string opened";
    } catch (const TException& e) {
        // The message names both the file and the cell whose string is missing.
        EXPECT_NE(std::string(e.what()).find(book), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cell A2 refers to shared string"), std::string::npos)
            << e.what();
    }

    const std::string big = WriteWorkbook(dir.File("big.xlsx"), 300);
    // The flag is raised before the call, so Whole must stop with a message holding "cancelled".
    const std::atomic<bool> cancelled{true};
    try {
        TWorkbookOpening::Whole(big, {}, &cancelled);
        FAIL() << "a cancelled read went on";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("cancelled"), std::string::npos) << e.what();
    }
}

// What the opening's thread delivers, in order.
struct TDeliveries {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::string> Events;
    bool Ended = false;

    // Appends under the lock, and once any event ends the run, Ended stays true. notify_all wakes
    // WaitForEnd.
    void Add(std::string event, bool ends) {
        const std::lock_guard lock(Mutex);
        Events.push_back(std::move(event));
        Ended = Ended || ends;
        Changed.notify_all();
    }
    std::vector<std::string> WaitForEnd() {
        std::unique_lock lock(Mutex);
        // The predicate covers wakeups with nothing new and an end delivered before the wait
        // began.
        Changed.wait(lock, [this] { return Ended; });
        return Events;
    }
};

TEST(WorkbookOpeningTest, DeliversTheGlanceThenTheWholeOrTheFailureOnItsThread) {
    TTempDir dir;
    const std::string book = WriteWorkbook(dir.File("big.xlsx"), 200);
    std::ofstream(dir.File("broken.xlsx")) << "not a package";
    struct TCase {
        std::string File;
        std::vector<std::string> Expected;
    };
    // The 200-row book gives a 64-row glance, then the whole. The broken file gives only the
    // failure, with no glance.
    for (const TCase& c : {TCase{book, {"glance 64", "whole 200"}},
                           TCase{dir.File("broken.xlsx"), {"failed"}}}) {
        TDeliveries deliveries;
        std::string message;
        // The callbacks capture deliveries and message by reference. The opening is declared after
        // them, so it is destroyed first.
        TWorkbookOpening opening(
            c.File, {},
            [&](TOpenedWorkbook opened) {
                deliveries.Add("glance " + std::to_string(opened.Reader->GetRowCount()), false);
            },
            [&](TOpenedWorkbook opened) {
                deliveries.Add("whole " + std::to_string(opened.Summary.RowCount), true);
            },
            [&](const std::string& text, const std::vector<std::string>&) {
                message = text;
                deliveries.Add("failed", true);
            });
        EXPECT_EQ(deliveries.WaitForEnd(), c.Expected) << c.File;
        if (!message.empty()) {
            // rfind at 0 tests that the failure message begins with the file's path.
            EXPECT_EQ(message.rfind(c.File, 0), 0u) << message;
        }
    }
}

}  // namespace
}  // namespace tavrio
