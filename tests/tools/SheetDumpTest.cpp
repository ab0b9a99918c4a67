/*
 * Tests DumpSheets and FindSheet against a TExcelReader opened over a fake workbook held in
 * memory. TDumpFixture hands the fake to the reader through a backend factory, opens it, and keeps
 * a sink that gathers the written text and each cell failure. Dump then runs one dump and checks
 * how many failures it returned. Sheets come either from Sheet, with rows given cell by cell, or
 * from MakeSheet, whose cells read like "Ar2c1" (sheet, row, column) after any header names
 * passed.
 */
#include "tools/cli/SheetDump.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "support/FakeExcelObject.h"

namespace tavrio::cli {
namespace {

using testing::MakeSheet;
using testing::TFakeExcelObject;
using testing::TFakeSheet;

// A sink that keeps everything in memory; Out grows over calls until a test clears it.
class TStringSink : public TDumpSink {
public:
    void Write(std::string_view text) override { Out += text; }
    void CellFailed(const std::string& message) override { Failures.push_back(message); }
    std::string Out;
    std::vector<std::string> Failures;
};

struct TDumpFixture {
    explicit TDumpFixture(std::vector<TFakeSheet> sheets) {
        auto backend = std::make_unique<TFakeExcelObject>(std::move(sheets));
        // Kept before the move so tests can still reach the fake, for example to set FailingCells.
        fake = backend.get();
        // The factory moves the one fake out on its first call, during Open. It is cleared right
        // after, so it keeps no reference to the local backend once the constructor returns.
        reader.SetBackendFactory([&backend](const std::string&) -> std::unique_ptr<TExcelObject> {
            return std::move(backend);
        });
        reader.SetFileName("book.xls");
        reader.Open();
        reader.SetBackendFactory({});
    }
    // Sets the file name used in messages, checks the returned failure count, and returns all sink
    // output so far.
    std::string Dump(TDumpOptions options, std::int64_t expectedFailures = 0) {
        options.FileName = "book.xls";
        EXPECT_EQ(DumpSheets(reader, options, sink), expectedFailures);
        return sink.Out;
    }
    TExcelReader reader;
    TFakeExcelObject* fake = nullptr;
    TStringSink sink;
};

TFakeSheet Sheet(std::string name, std::vector<std::vector<std::u16string>> rows) {
    return TFakeSheet{std::move(name), std::move(rows)};
}

TEST(SheetDumpTest, FirstSheetByDefaultEveryRowAsRead) {
    // The third row has two empty cells and prints as a lone comma. "Other" is not dumped, since
    // neither AllSheets nor SheetName is set.
    TDumpFixture f({Sheet("People", {{u"ID", u"NAME"}, {u"1", u"Ann, Jr."}, {u"", u""}}),
                    MakeSheet("Other", 2, 1)});
    // One sheet: records end in LF and no "# sheet:" line comes first.
    EXPECT_EQ(f.Dump({}),
              "ID,NAME\n"
              "1,\"Ann, Jr.\"\n"
              ",\n");
}

TEST(SheetDumpTest, SheetLineAndCrLfWhenAskedFor) {
    TDumpFixture f({Sheet("People", {{u"ID", u"NAME"}, {u"1", u"Ann\nJr."}})});
    TDumpOptions options;
    options.SheetLine = true;
    options.Crlf = true;
    EXPECT_EQ(f.Dump(options),
              "# sheet: People (2 rows, 2 columns)\r\n"
              "ID,NAME\r\n"
              "1,\"Ann\nJr.\"\r\n");
    // The sink keeps earlier output, so it is emptied before the second dump.
    f.sink.Out.clear();
    options.Style = TDelimitedStyle::Tsv;
    options.SheetLine = false;
    // In TSV the line break inside a cell is written as a backslash and "n", while in CSV it stays
    // raw inside quotes. CRLF ends records only.
    EXPECT_EQ(f.Dump(options), "ID\tNAME\r\n1\tAnn\\nJr.\r\n");
}

TEST(SheetDumpTest, HeaderRowOfEverySheetIsPassedOver) {
    TDumpFixture f({MakeSheet("A", 3, 2, {"ID", "NAME"}), MakeSheet("B", 1, 1, {"ONLY"}),
                    MakeSheet("C", 2, 1, {"X"})});
    TDumpOptions options;
    options.AllSheets = true;
    options.SkipHeader = true;
    options.Style = TDelimitedStyle::Tsv;
    // Row counts in the sheet line include the header, so B, with one row, prints only its sheet
    // line.
    EXPECT_EQ(f.Dump(options),
              "# sheet: A (3 rows, 2 columns)\n"
              "Ar2c1\tAr2c2\n"
              "Ar3c1\tAr3c2\n"
              "# sheet: B (1 rows, 1 columns)\n"
              "# sheet: C (2 rows, 1 columns)\n"
              "Cr2c1\n");
}

TEST(SheetDumpTest, AllSheetsWithoutHeaderAndEmptySheets) {
    TDumpFixture f({MakeSheet("A", 1, 1), Sheet("Empty", {}), MakeSheet("B", 2, 1)});
    TDumpOptions options;
    options.AllSheets = true;
    // AllSheets brings sheet lines without SheetLine being set, and an empty sheet still gets one
    // with zero counts.
    EXPECT_EQ(f.Dump(options),
              "# sheet: A (1 rows, 1 columns)\n"
              "Ar1c1\n"
              "# sheet: Empty (0 rows, 0 columns)\n"
              "# sheet: B (2 rows, 1 columns)\n"
              "Br1c1\n"
              "Br2c1\n");
}

TEST(SheetDumpTest, SheetByNameWithOrWithoutTheProvidersDollar) {
    TDumpFixture f({MakeSheet("First$", 1, 1), MakeSheet("Second$", 1, 1), MakeSheet("x", 1, 1),
                    MakeSheet("x$", 1, 1)});
    // Index 1 is the second sheet, so FindSheet returns zero-based positions.
    EXPECT_EQ(FindSheet(f.reader, "Second$", "book.xls"), 1);
    EXPECT_EQ(FindSheet(f.reader, "Second", "book.xls"), 1);
    // An exact name wins over the same name with "$".
    EXPECT_EQ(FindSheet(f.reader, "x", "book.xls"), 2);
    EXPECT_EQ(FindSheet(f.reader, "x$", "book.xls"), 3);
    // Names are compared exactly.
    try {
        FindSheet(f.reader, "second", "book.xls");
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(),
                     "book.xls has no sheet named \"second\" (its sheets: \"First$\", "
                     "\"Second$\", \"x\", \"x$\")");
    }
    TDumpOptions options;
    options.SheetName = "Second";
    EXPECT_EQ(f.Dump(options), "Second$r1c1\n");
}

TEST(SheetDumpTest, UnreadableCellIsReportedAndLeftEmpty) {
    TDumpFixture f({MakeSheet("S", 3, 2)});
    // Each entry is a sheet index, row and column, with rows and columns counted from 1 as the
    // messages show: {0, 2, 2} empties row 2, column 2 of S.
    f.fake->FailingCells = {{0, 2, 2}, {0, 3, 1}};
    // The second argument is the failure count DumpSheets must return; a failing cell does not
    // stop the dump.
    EXPECT_EQ(f.Dump({}, 2),
              "Sr1c1,Sr1c2\n"
              "Sr2c1,\n"
              ",Sr3c2\n");
    ASSERT_EQ(f.sink.Failures.size(), 2u);
    EXPECT_EQ(f.sink.Failures[0],
              "book.xls, sheet \"S\", row 2, column 2: Cannot read cell 2,2 of S");
}

TEST(SheetDumpTest, LargeSheetArrivesWhole) {
    TDumpFixture f({MakeSheet("Big", 20000, 3)});
    const std::string out = f.Dump({});
    // 20000 rows end in 20000 line feeds, and the last row is checked whole.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20000);
    EXPECT_NE(out.find("Bigr20000c1,Bigr20000c2,Bigr20000c3\n"), std::string::npos);
}

TEST(SheetDumpTest, WorkbookWithoutSheetsIsAnError) {
    TDumpFixture f({});
    TDumpOptions options;
    options.FileName = "book.xls";
    EXPECT_THROW(DumpSheets(f.reader, options, f.sink), TException);
}

}  // namespace
}  // namespace tavrio::cli
