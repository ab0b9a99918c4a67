#include <gtest/gtest.h>

#include "XlsTestSupport.h"
#include "input/xls/XlsRecordReader.h"
#include "support/BiffBuilder.h"

namespace tavrio {
namespace {

using testing::Display;
using testing::NumberResult;
using testing::ReadError;
using testing::ReadStream;
using testing::TBiffBuilder;
using testing::TBody;

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A BIFF8 workbook with one sheet "S"; `cells` fills the sheet substream between BOF and EOF.
template <typename F>
std::vector<std::uint8_t> Sheet8(F cells, std::vector<std::string> strings = {"x"}) {
    TBiffBuilder b;
    b.Globals8Start({{164, "0.00"}}, {164}).BoundSheet8(u"S").Sst(strings).Eof().Bof8(0x0010);
    cells(b);
    return b.Eof().Bytes();
}

TEST(XlsCells, RkValues) {
    EXPECT_EQ(DecodeRk(0x3FF00000u), 1.0);
    EXPECT_EQ(DecodeRk(0x00000007u), 0.01);
    EXPECT_EQ(DecodeRk(0xFFFFFFFEu), -1.0);
    EXPECT_EQ(DecodeRk(0x405EDC00u), 123.4375);
    EXPECT_EQ(DecodeRk(0x405EDC01u), 1.234375);
    EXPECT_EQ(DecodeRk(0x00000192u), 100.0);
}

TEST(XlsCells, EveryKindOfCellRecord) {
    auto wb = ReadStream(Sheet8(
        [](TBiffBuilder& b) {
            b.Number(0, 0, 1.25, 16);
            b.Rk(0, 1, 0x3FF00000u);
            // MULRK of length 24: three cells.
            b.Record(0x00BD, TBody()
                                 .U16(1)
                                 .U16(2)
                                 .U16(15)
                                 .U32(0x00000007u)
                                 .U16(15)
                                 .U32(0xFFFFFFFEu)
                                 .U16(16)
                                 .U32((5u << 2) | 2)
                                 .U16(4));
            b.LabelSst(2, 0, 0);
            b.Record(0x0205, TBody().U16(2).U16(1).U16(15).U8(1).U8(0));
            b.Record(0x0205, TBody().U16(2).U16(2).U16(15).U8(0x2A).U8(1));
            b.Record(0x0201, TBody().U16(2).U16(3).U16(15));
            b.Record(0x00BE, TBody().U16(3).U16(0).U16(15).U16(15).U16(15).U16(2));
            // BIFF8 LABEL with an option byte, 8-bit and 16-bit.
            b.Record(0x0204, TBody().U16(4).U16(0).U16(15).U16(2).U8(0).Bytes("ok"));
            b.Record(0x0204, TBody().U16(4).U16(1).U16(15).U16(1).U8(1).U16(0x20AC));
        },
        {"shared"}));
    const TSheet& s = *wb->Sheets[0];
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1.25");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "1");
    EXPECT_EQ(Display(*wb, 0, 2, 1), "0.01");
    EXPECT_EQ(Display(*wb, 0, 3, 1), "-1");
    EXPECT_EQ(Display(*wb, 0, 4, 1), "5.00");
    EXPECT_EQ(Display(*wb, 0, 0, 2), "shared");
    EXPECT_EQ(Display(*wb, 0, 1, 2), "TRUE");
    EXPECT_EQ(Display(*wb, 0, 2, 2), "#N/A");
    EXPECT_EQ(Display(*wb, 0, 3, 2), "");
    EXPECT_EQ(s.CellAsVariant(3, 2), TVariant(std::int64_t{0}));
    EXPECT_EQ(s.CellAsVariant(1, 2), TVariant(std::int64_t{1}));
    EXPECT_EQ(s.CellAsVariant(9, 9), TVariant(TNull{}));
    EXPECT_EQ(s.CellAsVariant(0, 0), TVariant(1.25));
    EXPECT_EQ(Display(*wb, 0, 0, 4), "ok");
    EXPECT_EQ(s.CellAsText(1, 4), u"\u20AC");
    EXPECT_EQ(s.LastUsedRow, 4);
    EXPECT_EQ(s.LastUsedColumn, 4);
}

TEST(XlsCells, CellFailuresAndXfReplacement) {
    EXPECT_TRUE(EndsWith(ReadError(Sheet8([](TBiffBuilder& b) {
                             b.Record(0x0205, TBody().U16(0).U16(0).U16(15).U8(0x05).U8(1));
                         })),
                         ": Invalid cell error value"));
    // An XF beyond a list of more than 15 entries becomes 15.
    auto wb = ReadStream(Sheet8([](TBiffBuilder& b) { b.Number(0, 0, 2.5, 300); }));
    EXPECT_EQ(wb->Sheets[0]->Find(0, 0)->XF, 15);
    // With 15 or fewer XFs there is no XF 15 either.
    TBiffBuilder few;
    few.Bof8(5);
    for (int i = 0; i < 3; ++i) {
        few.Xf8(0);
    }
    few.BoundSheet8(u"S").Eof().Bof8(0x10).Number(0, 0, 1, 7).Eof();
    EXPECT_TRUE(EndsWith(ReadError(few.Bytes()), ": List index out of bounds (15)"));
}

// Writers store a BLANK (or MULBLANK) and later the value of the same cell: the later record
// wins whole, its own XF included, in row order and out of it.
TEST(XlsCells, ACellStoredTwiceKeepsTheLastRecordWithItsOwnXf) {
    auto wb = ReadStream(Sheet8([](TBiffBuilder& b) {
        b.Record(0x0201, TBody().U16(0).U16(0).U16(15));
        b.Number(0, 1, 1).Number(0, 0, 2, 16);
        // MULBLANK over row 1, then its values; then an earlier row again, and a cell to the
        // left.
        b.Record(0x00BE, TBody().U16(1).U16(0).U16(15).U16(15).U16(1));
        b.Number(1, 0, 3, 16).Number(1, 1, 4);
        b.Number(5, 3, 7).Number(1, 0, 5, 16).Number(5, 1, 6).Number(5, 1, 8, 16);
        b.Number(4, 0, 9, 16).Number(4, 0, 10);
    }));
    const TSheet& s = *wb->Sheets[0];
    EXPECT_EQ(Display(*wb, 0, 0, 0), "2.00");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "1");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "5.00");
    EXPECT_EQ(Display(*wb, 0, 1, 1), "4");
    EXPECT_EQ(Display(*wb, 0, 1, 5), "8.00");
    EXPECT_EQ(Display(*wb, 0, 3, 5), "7");
    EXPECT_EQ(Display(*wb, 0, 0, 4), "10");
    EXPECT_EQ(s.Cells.Count(), 7u);
}

// A text longer than its record goes on in CONTINUE records: before BIFF8 the bytes simply go
// on (LABEL and a formula's STRING alike), in BIFF8 each piece starts with its option byte.
TEST(XlsCells, LongTextsContinueInContinueRecords) {
    std::string longText;
    for (int i = 0; longText.size() < 5000; ++i) {
        longText += "word" + std::to_string(i) + " ";
    }
    const std::string label = longText.substr(0, 2072);
    TBiffBuilder b5;
    b5.Bof5(0x0005).Xf5(0);
    for (int i = 0; i < 15; ++i) {
        b5.Xf5(0);
    }
    b5.BoundSheet5("S").Eof().Bof5(0x0010);
    b5.Record(0x0204, TBody().U16(0).U16(0).U16(15).U16(5000).Bytes(label));
    b5.Record(0x003C, TBody().Bytes(longText.substr(2072, 2080)));
    b5.Record(0x003C, TBody().Bytes(longText.substr(4152, 848)));
    b5.Number(0, 1, 7);
    b5.Formula(1, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {0x1E, 1, 0});
    b5.Record(0x0207, TBody().U16(3000).Bytes(longText.substr(0, 2078)));
    b5.Record(0x003C, TBody().Bytes(longText.substr(2078, 922)));
    // A STRING cut short where the records end keeps what they hold.
    b5.Formula(2, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {0x1E, 1, 0});
    b5.Record(0x0207, TBody().U16(10).Bytes("abc"));
    b5.Number(2, 1, 8).Eof();
    auto wb = ReadStream(b5.Bytes(), xvExcel50);
    EXPECT_EQ(Display(*wb, 0, 0, 0), longText.substr(0, 5000));
    EXPECT_EQ(Display(*wb, 0, 1, 0), "7");
    EXPECT_EQ(Display(*wb, 0, 0, 1), longText.substr(0, 3000));
    EXPECT_EQ(Display(*wb, 0, 0, 2), "abc");
    EXPECT_EQ(Display(*wb, 0, 1, 2), "8");

    // BIFF8: the continuation switches to 16-bit characters with its own option byte.
    auto wb8 = ReadStream(Sheet8([](TBiffBuilder& b) {
        b.Record(0x0204, TBody().U16(0).U16(0).U16(15).U16(5).U8(0).Bytes("ab"));
        b.Record(0x003C, TBody().U8(1).Wide(u"c\u0434e"));
        b.Number(0, 1, 2);
    }));
    EXPECT_EQ(wb8->Sheets[0]->CellAsText(0, 0), u"abc\u0434e");
    EXPECT_EQ(Display(*wb8, 0, 1, 0), "2");

    // A text whose CONTINUE record is missing fails clearly.
    TBiffBuilder cut;
    cut.Bof5(0x0005).BoundSheet5("S").Eof().Bof5(0x0010);
    cut.Record(0x0204, TBody().U16(0).U16(0).U16(15).U16(50).Bytes("short")).Eof();
    const std::string message = ReadError(cut.Bytes(), xvExcel50);
    EXPECT_TRUE(EndsWith(message, ": The text of the cell runs past its record and no CONTINUE "
                                  "record follows"))
        << message;
}

TEST(XlsFormulas, CachedResultsOfEachKind) {
    const std::vector<std::uint8_t> tokens = {0x1E, 0x01, 0x00};  // ptgInt 1
    auto wb = ReadStream(Sheet8([&](TBiffBuilder& b) {
        b.Formula(0, 0, NumberResult(3.5), tokens, 0, 16);
        b.Formula(0, 1, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, tokens);
        b.Formula(0, 2, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens).String8("abc");
        b.Formula(0, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens);
        b.Formula(0, 4, {2, 0, 0x05, 0, 0, 0, 0xFF, 0xFF}, tokens);
        b.Formula(0, 5, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}, tokens);
        b.Formula(0, 6, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, tokens);
        b.Formula(0, 7, NumberResult(9), {});
        // A STRING that follows no formula makes no cell.
        b.String8("stray");
    }));
    const TSheet& s = *wb->Sheets[0];
    EXPECT_EQ(Display(*wb, 0, 0, 0), "3.50");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "TRUE");
    EXPECT_EQ(Display(*wb, 0, 2, 0), "abc");
    EXPECT_EQ(s.Find(3, 0), nullptr);
    EXPECT_EQ(Display(*wb, 0, 4, 0), "[int] No error value");
    EXPECT_EQ(Display(*wb, 0, 5, 0), "#DIV/0!");
    ASSERT_NE(s.Find(6, 0), nullptr);
    EXPECT_EQ(Display(*wb, 0, 6, 0), "");
    EXPECT_EQ(s.Find(7, 0), nullptr);
    EXPECT_EQ(s.Cells.Count(), 6u);
}

TEST(XlsFormulas, AStringResultContinuedInContinueRecords) {
    auto wb = ReadStream(Sheet8([](TBiffBuilder& b) {
        b.Formula(0, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {0x1E, 1, 0});
        b.Record(0x0207, TBody().U16(5).U8(0).Bytes("ab"));
        b.Record(0x003C, TBody().U8(1).Wide(u"c\u0434e"));
        b.Number(1, 0, 2);
    }));
    EXPECT_EQ(wb->Sheets[0]->CellAsText(0, 0), u"abc\u0434e");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "2");
}

TEST(XlsFormulas, SharedAndArrayFormulas) {
    const std::vector<std::uint8_t> exp00 = {0x01, 0x00, 0x00, 0x00, 0x00};  // ptgExp A1
    const std::vector<std::uint8_t> exp02 = {0x01, 0x00, 0x00, 0x02, 0x00};  // ptgExp C1
    auto wb = ReadStream(Sheet8([&](TBiffBuilder& b) {
        b.Formula(0, 0, NumberResult(1), exp00, 0x0008);
        b.Record(0x04BC, TBody().U16(0).U16(2).U8(0).U8(0).U16(0).U16(3).Bytes("\x1E\x01\x00"));
        b.Formula(1, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, exp00, 0x0008).String8("two");
        b.Formula(2, 0, NumberResult(3), exp00, 0x0008);
        // Array formula over C1:C2, the first cell with a string result.
        b.Formula(0, 2, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, exp02);
        b.Record(0x0221,
                 TBody().U16(0).U16(1).U8(2).U8(2).U16(0).U32(0).U16(3).Bytes("\x1E\x01\x00"));
        b.String8("arr");
        b.Formula(1, 2, NumberResult(7), exp02);
    }));
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "two");
    EXPECT_EQ(Display(*wb, 0, 0, 2), "3");
    EXPECT_EQ(Display(*wb, 0, 2, 0), "arr");
    EXPECT_EQ(wb->Sheets[0]->Find(2, 0)->Kind, TCellKind::StringArrayFormula);
    EXPECT_EQ(Display(*wb, 0, 2, 1), "7");
    EXPECT_EQ(wb->Sheets[0]->Find(2, 1)->Kind, TCellKind::NumberArrayFormula);
}

TEST(XlsFormulas, Failures) {
    const std::vector<std::uint8_t> exp = {0x01, 0x04, 0x00, 0x01, 0x00};  // ptgExp B5
    EXPECT_TRUE(EndsWith(
        ReadError(Sheet8([&](TBiffBuilder& b) { b.Formula(4, 1, NumberResult(1), exp, 0x0008); })),
        ": Fixup error in shared formula at C=1,R=4 (B5)"));
    EXPECT_TRUE(EndsWith(ReadError(Sheet8([&](TBiffBuilder& b) {
                             b.Formula(0, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {0x1E, 1, 0});
                             b.Record(0x04BC, TBody().U16(0).U16(2).U8(0).U8(0).U16(0).U16(0));
                         })),
                         ": Unxepected SHRFMLA"));
}

TEST(XlsDimensions, TheUsedRangeIsTheUnionOfDeclaredExtentAndStoredCells) {
    struct Case {
        const char* Name;
        bool WithDimensions;
        std::uint32_t LastRowPlus1;
        std::uint16_t LastColumnPlus1;
        int ExpectedLastRow;
        int ExpectedLastColumn;
    };
    const std::vector<Case> cases = {
        {"declared larger than cells", true, 10, 4, 9, 3},
        {"declared smaller than cells", true, 2, 1, 5, 2},
        {"no DIMENSIONS", false, 0, 0, 5, 2},
        {"damaged, beyond the format's rows", true, 0x7FFFFFF0u, 0xFFFF, 65535, 255},
        {"damaged, negative as a signed number", true, 0x80000000u, 0, 5, 2},
    };
    for (const Case& c : cases) {
        auto wb = ReadStream(Sheet8([&](TBiffBuilder& b) {
            if (c.WithDimensions) {
                b.Dimensions8(0, c.LastRowPlus1, 0, c.LastColumnPlus1);
            }
            b.Number(0, 0, 1).Number(5, 2, 2);
        }));
        EXPECT_EQ(wb->Sheets[0]->LastUsedRow, c.ExpectedLastRow) << c.Name;
        EXPECT_EQ(wb->Sheets[0]->LastUsedColumn, c.ExpectedLastColumn) << c.Name;
    }
    auto empty = ReadStream(Sheet8([](TBiffBuilder& b) { b.Dimensions8(0, 0, 0, 0); }));
    EXPECT_EQ(empty->Sheets[0]->LastUsedRow, 0);
    EXPECT_EQ(empty->Sheets[0]->LastUsedColumn, 0);
}

// --- BIFF2 to BIFF4 bare files -----------------------------------------------------------------

// A cell beyond the rows and columns of its version's sheet is damage: the read fails naming
// the record, its offset, the cell and the sheet, instead of a used range of thousands of empty
// rows or columns.
TEST(XlsCells, ACellBeyondTheSheetsLimitsFails) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"RK at FFFFh, FFFFh", Sheet8([](TBiffBuilder& b) { b.Rk(0xFFFF, 0xFFFF, 0x3FF00000u); }),
         "027E Offs: 0000025C: the cell CRXP65536 (row 65536, column 65536) of sheet \"S\" lies "
         "beyond the 65536 rows and 256 columns of a BIFF8 sheet"},
        {"NUMBER in column 257", Sheet8([](TBiffBuilder& b) { b.Number(3, 256, 1); }),
         "the cell IW4 (row 4, column 257)"},
        // The cells of a MULRK run on from its first column, past the last one.
        {"MULRK across column 256", Sheet8([](TBiffBuilder& b) {
             b.Record(0x00BD,
                      TBody().U16(0).U16(255).U16(15).U32(0x3FF00000u).U16(15).U32(2).U16(256));
         }),
         "the cell IW1 (row 1, column 257)"},
        {"MULBLANK wrapping at FFFFh", Sheet8([](TBiffBuilder& b) {
             b.Record(0x00BE, TBody().U16(0).U16(0xFFFF).U16(15).U16(15).U16(0));
         }),
         "(row 1, column 65536)"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadError(c.bytes);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    // The last row and column of a BIFF8 sheet are cells like the others.
    auto wb = ReadStream(Sheet8([](TBiffBuilder& b) { b.Rk(0xFFFF, 255, 0x3FF00000u); }));
    EXPECT_EQ(wb->Sheets[0]->LastUsedRow, 65535);
    EXPECT_EQ(wb->Sheets[0]->LastUsedColumn, 255);
    EXPECT_EQ(Display(*wb, 0, 255, 65535), "1");

    // BIFF2 to BIFF4 sheets hold 16,384 rows.
    TBiffBuilder old;
    old.Record(0x0009, TBody().U16(2).U16(0x10));
    old.Record(0x0003, TBody().U16(16383).U16(0).Zeros(3).F64(1));
    old.Record(0x0003, TBody().U16(16384).U16(0).Zeros(3).F64(2));
    old.Eof();
    TXLSStream stream = TXLSStream::FromBytes(old.Bytes(), "old.xls");
    TXlsWorkbook biff2(TRegionalSettings::EnUS());
    biff2.Clear();
    try {
        biff2.ReadStream(stream);
        ADD_FAILURE() << "BIFF2 row 16385 read";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("the cell A16385 (row 16385, column 1) of sheet "
                                             "\"Sheet1\" lies beyond the 16384 rows and 256 "
                                             "columns of a BIFF2 to BIFF5 sheet"),
                  std::string::npos)
            << e.what();
    }
}

// The sheet list says a worksheet begins where a BOF of another substream type stands: the
// sheet's rows are not passed over as if it were a chart, which read as a workbook of one
// empty stand-in sheet.
TEST(XlsCells, AWorksheetWithADamagedBofTypeFails) {
    TBiffBuilder b;
    b.Globals8Start().BoundSheet8(u"Data").Sst({"x"}).Eof().Bof8(0x0011);
    b.Number(0, 0, 1).Eof();
    const std::string error = ReadError(b.Bytes());
    EXPECT_NE(error.find("sheet \"Data\" is a worksheet, yet its BOF record at offset"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("gives the substream type 0011"), std::string::npos) << error;
    // A chart sheet's substream of another type is still passed over.
    TBiffBuilder chart;
    chart.Globals8Start().BoundSheet8(u"Data").BoundSheet8(u"Chart", 2).Sst({"x"}).Eof();
    chart.Bof8(0x0010).Number(0, 0, 1).Eof().Bof8(0x0011).Eof();
    auto wb = ReadStream(chart.Bytes());
    ASSERT_EQ(wb->Sheets.size(), 1u);
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1");
}

TEST(XlsOldVersions, Biff2File) {
    TBiffBuilder b;
    b.Record(0x0009, TBody().U16(2).U16(0x10));
    b.Record(0x0042, TBody().U16(1251));
    b.Record(0x0000, TBody().U16(0).U16(12).U16(0).U16(5));
    b.Record(0x0002, TBody().U16(0).U16(0).Zeros(3).U16(42));
    b.Record(0x0003, TBody().U16(0).U16(1).Zeros(3).F64(2.5));
    b.Record(0x0004, TBody().U16(0).U16(2).Zeros(3).U8(3).Bytes("\xc4\xe0\xed"));
    b.Record(0x0005, TBody().U16(0).U16(3).Zeros(3).U8(1).U8(0));
    b.Record(0x0006, TBody()
                         .U16(1)
                         .U16(0)
                         .Zeros(3)
                         .Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF})
                         .U8(0)
                         .U8(3)
                         .Bytes("\x1E\x01\x00"));
    b.Record(0x0007, TBody().U8(2).Bytes("hi"));
    b.Record(0x0006, TBody().U16(1).U16(1).Zeros(3).F64(6.25).U8(0).U8(3).Bytes("\x1E\x01\x00"));
    b.Eof();
    b.Record(0x0003, TBody().U16(0).U16(4).Zeros(3).F64(99));  // after the EOF: not read
    TXLSStream stream = TXLSStream::FromBytes(b.Bytes(), "old.xls");
    ASSERT_EQ(stream.Version(), xvExcel21);
    TXlsWorkbook wb(TRegionalSettings::EnUS());
    wb.Clear();
    wb.ReadStream(stream);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    EXPECT_EQ(wb.Sheets[0]->Name, u"Sheet1");
    EXPECT_EQ(Display(wb, 0, 0, 0), "42");
    EXPECT_EQ(Display(wb, 0, 1, 0), "2.5");
    EXPECT_EQ(wb.Sheets[0]->CellAsText(2, 0), u"\u0414\u0430\u043d");
    EXPECT_EQ(Display(wb, 0, 3, 0), "TRUE");
    EXPECT_EQ(Display(wb, 0, 0, 1), "hi");
    EXPECT_EQ(Display(wb, 0, 1, 1), "6.25");
    EXPECT_EQ(Display(wb, 0, 4, 0), "");
    // DIMENSIONS of BIFF2 are read: 12 rows, 5 columns.
    EXPECT_EQ(wb.Sheets[0]->LastUsedRow, 11);
    EXPECT_EQ(wb.Sheets[0]->LastUsedColumn, 4);
}

TEST(XlsOldVersions, Biff3And4Files) {
    for (std::uint16_t bof : {0x0209, 0x0409}) {
        const std::uint16_t formula = bof == 0x0209 ? 0x0206 : 0x0406;
        TBiffBuilder b;
        b.Record(bof, TBody().U16(0).U16(0x10).U16(0));
        for (int i = 0; i < 16; ++i) {
            b.Record(bof == 0x0209 ? 0x0243 : 0x0443, TBody().Zeros(12));
        }
        b.Record(0x0200, TBody().U16(0).U16(3).U16(0).U16(2).U16(0));
        b.Number(0, 0, 1.5);
        b.Record(formula, TBody().U16(1).U16(1).U16(15).F64(8).U16(0).U16(3).Bytes("\x1E\x08\x00"));
        b.Record(formula, TBody()
                              .U16(2)
                              .U16(0)
                              .U16(15)
                              .Bytes({1, 0, 0, 0, 0, 0, 0xFF, 0xFF})
                              .U16(0)
                              .U16(3)
                              .Bytes("\x1E\x08\x00"));
        b.Eof();
        TXLSStream stream = TXLSStream::FromBytes(b.Bytes(), "old.xls");
        TXlsWorkbook wb(TRegionalSettings::EnUS());
        wb.Clear();
        wb.ReadStream(stream);
        EXPECT_EQ(Display(wb, 0, 0, 0), "1.5") << bof;
        EXPECT_EQ(Display(wb, 0, 1, 1), "8") << bof;
        EXPECT_EQ(Display(wb, 0, 0, 2), "FALSE") << bof;
        EXPECT_EQ(wb.Sheets[0]->LastUsedRow, 2) << bof;
        EXPECT_EQ(wb.Sheets[0]->LastUsedColumn, 1) << bof;
    }
}

TEST(XlsOldVersions, Biff2RecordsUnderABiff3BofWithoutXfs) {
    // As some writers make them: BIFF2 cell records, no XF records at all.
    TBiffBuilder b;
    b.Record(0x0209, TBody().U16(0).U16(0x10).U16(0));
    b.Record(0x0003, TBody().U16(0).U16(0).Zeros(3).F64(44927));
    b.Record(0x0005, TBody().U16(0).U16(1).Zeros(3).U8(0x07).U8(1));
    b.Record(0x0006, TBody().U16(0).U16(2).Zeros(3).F64(3).U8(0).U8(3).Bytes("\x1E\x03\x00"));
    b.Eof();
    TXLSStream stream = TXLSStream::FromBytes(b.Bytes(), "sheetjs.xls");
    TXlsWorkbook wb(TRegionalSettings::EnUS());
    wb.Clear();
    wb.ReadStream(stream);
    EXPECT_EQ(Display(wb, 0, 0, 0), "44927");
    EXPECT_EQ(Display(wb, 0, 1, 0), "#DIV/0!");
    EXPECT_EQ(Display(wb, 0, 2, 0), "3");
}

// Number formats of BIFF2 to BIFF4: FORMAT records carry no index but are numbered 0, 1, 2, ...
// in order; index 12 is a date here, not the fraction of the later built-in table.
const std::vector<std::string> kOldFormats = {
    "General", "0",     "0.00",     "#,##0", "#,##0.00", "$#,##0", "$#,##0.00",
    "0%",      "0.00%", "0.00E+00", "d-mmm", "mmm-yy",   "m/d/yy", "h:mm AM/PM"};

TBody OldFormat(std::uint16_t id, const std::string& text) {
    TBody body;
    if (id == 0x041E) {
        body.U16(0);  // BIFF4: two unused bytes
    }
    return body.U8(static_cast<std::uint32_t>(text.size())).Bytes(text);
}

TEST(XlsOldVersions, Biff2CellsShowTheFormatOfTheirAttributes) {
    TBiffBuilder b;
    b.Record(0x0009, TBody().U16(2).U16(0x10));
    for (const std::string& text : kOldFormats) {
        b.Record(0x001E, OldFormat(0x001E, text));
    }
    // BIFF2 XF records are there too; the cells name their formats themselves.
    b.Record(0x0043, TBody().U8(0).U8(0).U8(0x0C).U8(0));
    // Attribute byte 1: format index in bits 0 to 5, font in bits 6 and 7.
    const auto number = [&b](std::uint16_t column, std::uint8_t attribute, double value) {
        b.Record(0x0003, TBody().U16(0).U16(column).U8(0).U8(attribute).U8(0).F64(value));
    };
    number(0, 12, 44927);       // m/d/yy
    number(1, 0x40 | 2, 12.5);  // 0.00, font 1
    number(2, 0, 44927);        // General
    number(3, 14, 44927);       // no FORMAT record: the built-in format 14, short date
    number(4, 61, 0.5);         // neither: General
    number(5, 8, 0.125);        // 0.00%
    b.Record(0x0002, TBody().U16(1).U16(0).U8(0).U8(2).U8(0).U16(7));
    b.Record(0x0006,
             TBody().U16(1).U16(1).U8(0).U8(12).U8(0).F64(36526).U8(0).U8(3).Bytes("\x1E\x01\x00"));
    b.Record(0x0004, TBody().U16(1).U16(2).U8(0).U8(12).U8(0).U8(3).Bytes("abc"));
    b.Eof();
    auto wb = ReadStream(b.Bytes(), xvExcel21);
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1/1/23");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "12.50");
    EXPECT_EQ(Display(*wb, 0, 2, 0), "44927");
    EXPECT_EQ(Display(*wb, 0, 3, 0), "1/1/2023");
    EXPECT_EQ(Display(*wb, 0, 4, 0), "0.5");
    EXPECT_EQ(Display(*wb, 0, 5, 0), "12.50%");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "7.00");
    EXPECT_EQ(Display(*wb, 0, 1, 1), "1/1/00");
    EXPECT_EQ(Display(*wb, 0, 2, 1), "abc");
    // The unformatted text stays in the general form.
    EXPECT_EQ(Utf16ToUtf8(wb->Sheets[0]->CellAsText(0, 0)), "44927");
}

TEST(XlsOldVersions, Biff3And4XfsNameTheirFormats) {
    for (std::uint16_t bof : {0x0209, 0x0409}) {
        const std::uint16_t formatId = bof == 0x0209 ? 0x001E : 0x041E;
        const std::uint16_t xfId = bof == 0x0209 ? 0x0243 : 0x0443;
        TBiffBuilder b;
        b.Record(bof, TBody().U16(0).U16(0x10).U16(0));
        for (const std::string& text : kOldFormats) {
            b.Record(formatId, OldFormat(formatId, text));
        }
        for (int i = 0; i < 16; ++i) {
            b.Record(xfId, TBody().Zeros(12));
        }
        // XF 16 to 20: font index in byte 0, format index in byte 1.
        for (std::uint32_t format : {12u, 2u, 14u, 200u, 3u}) {
            b.Record(xfId, TBody().U8(1).U8(format).Zeros(10));
        }
        b.Number(0, 0, 44927.75, 16);
        b.Number(0, 1, 12.5, 17);
        b.Number(0, 2, 44927, 18);
        b.Number(0, 3, 44927, 19);
        b.Number(0, 4, 1234567, 20);
        b.Number(0, 5, 44927, 15);
        b.Eof();
        auto wb = ReadStream(b.Bytes(), bof == 0x0209 ? xvExcel30 : xvExcel40);
        EXPECT_EQ(Display(*wb, 0, 0, 0), "1/1/23") << bof;
        EXPECT_EQ(Display(*wb, 0, 1, 0), "12.50") << bof;
        // No FORMAT record for 14: the built-in one; none for 200: General, and no failure.
        EXPECT_EQ(Display(*wb, 0, 2, 0), "1/1/2023") << bof;
        EXPECT_EQ(Display(*wb, 0, 3, 0), "44927") << bof;
        EXPECT_EQ(Display(*wb, 0, 4, 0), "1,234,567") << bof;
        EXPECT_EQ(Display(*wb, 0, 5, 0), "44927") << bof;
        ASSERT_GE(wb->CellFormats.size(), 21u);
        EXPECT_EQ(wb->CellFormats[16].Font, 1);
        EXPECT_EQ(wb->CellFormats[16].FormatIndex, 12);
    }
}

}  // namespace
}  // namespace tavrio
