/*
 * Checks how the workbook globals are read: the shared string table built by WithSst, including
 * strings split across CONTINUE records, number formats reached through XFs, the 1904 date mode,
 * sheet names and BIFF5 code pages. Each test builds a stream with TBiffBuilder, reads it with
 * ReadStream and inspects cells through Display (formatted text) or CellAsText (raw text). Streams
 * that must fail go through ReadError and are matched on the end of the message.
 */
#include <gtest/gtest.h>

#include "XlsTestSupport.h"
#include "support/BiffBuilder.h"

namespace tavrio {
namespace {

using testing::Display;
using testing::ReadError;
using testing::ReadStream;
using testing::TBiffBuilder;
using testing::TBody;

// Failure messages begin with a record-number prefix, so tests compare only their tail; a suffix
// longer than the string returns false before compare is reached.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A BIFF8 workbook with one sheet whose row r holds LABELSST r in column 0, for `count` strings,
// behind the given SST records (the SST record and its CONTINUE records, already built).
std::vector<std::uint8_t> WithSst(const TBiffBuilder& sstRecords, int count) {
    // The sheet's LABELSST at row i points at string i, so a `count` larger than the table makes a
    // cell name a string that does not exist, as the Failures test needs.
    TBiffBuilder b;
    b.Globals8Start().BoundSheet8(u"S").Append(sstRecords.Bytes()).Eof().Bof8(0x0010);
    for (int i = 0; i < count; ++i) {
        b.LabelSst(static_cast<std::uint16_t>(i), 0, static_cast<std::uint32_t>(i));
    }
    return b.Eof().Bytes();
}

TEST(XlsSharedStrings, StringsSplitAcrossContinueTakeEachPiecesEncoding) {
    TBiffBuilder sst;
    TBody first;
    // The SST body opens with two 32-bit counts, both 6 here; each string then gives a 16-bit
    // length in characters and an option byte, 0 meaning 8-bit.
    first.U32(6).U32(6);
    for (const char* s : {"one", "two", "three", "four"}) {
        first.U16(static_cast<std::uint32_t>(std::strlen(s))).U8(0).Bytes(s);
    }
    // The fifth starts 8-bit and ends in a CONTINUE whose option byte says 16-bit.
    first.U16(6).U8(0).Bytes("abc");
    sst.Record(0x00FC, first);
    sst.Record(0x003C, TBody().U8(1).Wide(u"\u0436\u00e9f"));
    // The sixth is 16-bit with rich text (option 09h) and phonetic data (0Dh) split by records.
    TBody third;
    // Length 2, option 0Dh, one formatting run, 3 bytes of phonetic data, the text, then the
    // 4-byte run; the phonetic bytes are split as "p" here and "qr" in the next CONTINUE, so the
    // reader must skip across the record boundary.
    third.U16(2).U8(0x0D).U16(1).U32(3).Wide(u"xy").U16(0).U16(1).Bytes("p");
    sst.Record(0x003C, third);
    sst.Record(0x003C, TBody().Bytes("qr"));
    auto wb = ReadStream(WithSst(sst, 6));
    EXPECT_EQ(Display(*wb, 0, 0, 0), "one");
    EXPECT_EQ(Display(*wb, 0, 0, 3), "four");
    // The joined string: 3 characters from the 8-bit piece, then 3 from the 16-bit piece.
    EXPECT_EQ(wb->Sheets[0]->CellAsText(0, 4), u"abc\u0436\u00e9f");
    EXPECT_EQ(Display(*wb, 0, 0, 5), "xy");
}

TEST(XlsSharedStrings, SixteenBitPiecesOfAnEightBitStringAndEightBitPiecesOfASixteenBitOne) {
    TBiffBuilder sst;
    // 4 characters are declared and 2 given as 16-bit; the CONTINUE's option byte 0 makes the last
    // 2 8-bit, and the string "end" follows in the same record.
    sst.Record(0x00FC, TBody().U32(2).U32(2).U16(4).U8(1).Wide(u"\u0100b"));
    sst.Record(0x003C, TBody().U8(0).Bytes("cd").U16(3).U8(0).Bytes("end"));
    auto wb = ReadStream(WithSst(sst, 2));
    EXPECT_EQ(wb->Sheets[0]->CellAsText(0, 0), u"\u0100bcd");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "end");
}

TEST(XlsSharedStrings, ARunNamingAMissingFontKeepsTheText) {
    TBiffBuilder sst;
    // Option 8 adds one formatting run that gives character 0 font 9, which Globals8Start does not
    // define; the text is still read.
    sst.Record(0x00FC, TBody().U32(1).U32(1).U16(1).U8(8).U16(1).Bytes("a").U16(0).U16(9));
    auto wb = ReadStream(WithSst(sst, 1));
    EXPECT_EQ(Display(*wb, 0, 0, 0), "a");
}

TEST(XlsSharedStrings, ACountLargerThanTheStringsEndsTheTableWhereTheRecordsEnd) {
    TBiffBuilder sst;
    // The counts say 9 but only 2 strings follow, so the table ends with the record and Count()
    // reports the 2 read.
    sst.Record(0x00FC, TBody().U32(9).U32(9).U16(1).U8(0).Bytes("a").U16(1).U8(0).Bytes("b"));
    auto wb = ReadStream(WithSst(sst, 2));
    EXPECT_EQ(Display(*wb, 0, 0, 1), "b");
    EXPECT_EQ(wb->SharedStrings.Count(), 2u);
}

TEST(XlsSharedStrings, Failures) {
    struct Case {
        const char* Name;
        TBiffBuilder Sst;
        const char* Message;
    };
    std::vector<Case> cases;
    {
        TBiffBuilder b;
        // Length 10 with only 3 bytes in the record and no CONTINUE after it.
        b.Record(0x00FC, TBody().U32(1).U32(1).U16(10).U8(0).Bytes("abc"));
        cases.push_back({"split without CONTINUE", b, "CONTINUE record is missing in SST"});
    }
    {
        TBiffBuilder b;
        // Option byte 2 is a string type the reader does not handle.
        b.Record(0x00FC, TBody().U32(1).U32(1).U16(1).U8(2).Bytes("a"));
        cases.push_back({"option byte", b, "STT: Unhandled string type in Read (02)"});
    }
    for (const Case& c : cases) {
        const std::string message = ReadError(WithSst(c.Sst, 0));
        EXPECT_TRUE(EndsWith(message, std::string(": ") + c.Message)) << c.Name << ": " << message;
    }
    // A LABELSST index outside the table.
    TBiffBuilder sst;
    sst.Sst({"a"});
    // WithSst(sst, 2) adds a LABELSST with index 1 while the table holds only index 0.
    const std::string message = ReadError(WithSst(sst, 2));
    EXPECT_NE(message.find(": Read error at 0000"), std::string::npos) << message;
}

TEST(XlsNumberFormats, CustomAndReplacedFormatsReachTheCells) {
    TBiffBuilder b;
    // The listed format indices become the XFs after the default ones, so the cells' XFs 16, 17
    // and 18 name formats 164, 14 and 10; under "0.0%", 0.125 shows as 12.5%.
    b.Globals8Start({{164, "0.000"}, {14, "yyyy"}, {10, "0.0%"}}, {164, 14, 10});
    b.BoundSheet8(u"S").Eof().Bof8(0x0010);
    b.Number(0, 0, 1.5, 16).Number(0, 1, 44927, 17).Number(0, 2, 0.125, 18).Eof();
    auto wb = ReadStream(b.Bytes());
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1.500");
    // Index 14 keeps its own rule, the user's short date, whatever its string says.
    EXPECT_EQ(Display(*wb, 0, 1, 0), "1/1/2023");
    EXPECT_EQ(Display(*wb, 0, 2, 0), "12.5%");
    // CellAsText gives the value without its number format: 1.5, not 1.500.
    EXPECT_EQ(Utf16ToUtf8(wb->Sheets[0]->CellAsText(0, 0)), "1.5");
}

// A format index that no FORMAT record defines costs only the look of the numbers: the built-in
// format of that index, else the general form, in BIFF8 as in BIFF5. A FORMAT record that comes
// after its XF still counts.
TEST(XlsNumberFormats, AnXfNamingAnUndefinedFormatShowsTheBuiltInOrGeneralForm) {
    TBiffBuilder b8;
    // XF 16 names format 200, which no record defines; XF 17 names built-in 4; XF 18 names 201,
    // whose FORMAT record follows the XFs.
    b8.Globals8Start({}, {200, 4, 201}).Format8(201, "0.000").BoundSheet8(u"S").Eof();
    b8.Bof8(0x0010).Number(0, 0, 1950.3, 16).Number(0, 1, 1950.3, 17).Number(0, 2, 2.5, 18).Eof();
    auto wb = ReadStream(b8.Bytes());
    // Format 200 falls back to the general form, so 1950.3 shows unchanged.
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1950.3");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "1,950.30");
    EXPECT_EQ(Display(*wb, 0, 2, 0), "2.500");

    TBiffBuilder b5;
    b5.Bof5(0x0005);
    // The 16 default XFs come first, so the two written next are XFs 16 and 17, the ones the
    // NUMBER records name.
    for (int i = 0; i < 16; ++i) {
        b5.Xf5(0);
    }
    // 300 is undefined and gives the general form; 3 is a built-in format that rounds 1234.5 to
    // 1,235.
    b5.Xf5(300).Xf5(3).BoundSheet5("S").Eof();
    b5.Bof5(0x0010).Number(0, 0, 1234.5, 16).Number(0, 1, 1234.5, 17).Eof();
    wb = ReadStream(b5.Bytes(), xvExcel50);
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1234.5");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "1,235");
}

TEST(XlsGlobals, DateModeSelectsThe1904System) {
    TBiffBuilder b;
    // The date mode record with value 1 moves serial numbers to the 1904 base, so serial 0 under
    // XF 16 (format 14) shows as 1/1/1904.
    b.Globals8Start({}, {14}).Record(0x0022, TBody().U16(1));
    b.BoundSheet8(u"S").Eof().Bof8(0x0010).Number(0, 0, 0, 16).Eof();
    auto wb = ReadStream(b.Bytes());
    EXPECT_TRUE(wb->Date1904);
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1/1/1904");
}

TEST(XlsGlobals, SheetNamesKeepEveryCharacterAndDuplicatesFail) {
    TBiffBuilder b;
    b.Globals8Start();
    b.BoundSheet8(u"\u0414\u0430\u043d\u043d\u044b\u0435 \u6570\u636e");
    // An 8-bit BIFF8 name: code unit = byte.
    b.Record(0x0085, TBody().U32(0).U8(1).U8(0).U8(3).U8(0).Bytes("D\xe9j"));
    b.Eof().Bof8(0x0010).Eof().Bof8(0x0010).Eof();
    auto wb = ReadStream(b.Bytes());
    ASSERT_EQ(wb->Sheets.size(), 2u);
    EXPECT_EQ(wb->Sheets[0]->Name, u"\u0414\u0430\u043d\u043d\u044b\u0435 \u6570\u636e");
    EXPECT_EQ(wb->Sheets[1]->Name, u"D\u00e9j");
    EXPECT_EQ(wb->Sheets[1]->Hidden, 1);

    TBiffBuilder dup;
    // Names that differ only in case collide, so "DATA" after "Data" fails.
    dup.Globals8Start().BoundSheet8(u"Data").BoundSheet8(u"DATA").Eof();
    dup.Bof8(0x0010).Eof().Bof8(0x0010).Eof();
    EXPECT_TRUE(EndsWith(ReadError(dup.Bytes()), ": Sheet name \"DATA\" allready exists"));
}

TEST(XlsGlobals, Biff5TextUsesTheCodePageRecord) {
    TBiffBuilder b;
    // The code page record (1251) comes before any text, so the sheet name and the first LABEL are
    // decoded through it; the second LABEL is ASCII and reads the same either way.
    b.Bof5(5).Record(0x0042, TBody().U16(1251));
    for (int i = 0; i < 16; ++i) {
        b.Xf5(0);
    }
    // Format 165 goes on XF 16, the one the NUMBER record names, so 1234.56 shows with one decimal
    // as 1,234.6.
    b.Format5(165, "#,##0.0").Xf5(165);
    b.BoundSheet5("\xc4\xe0\xed\xed\xfb\xe5").Eof().Bof5(0x0010);
    // LABEL: BIFF5 layout, no option byte.
    b.Record(0x0204, TBody().U16(0).U16(0).U16(15).U16(6).Bytes("\xcf\xf0\xe8\xe2\xe5\xf2"));
    b.Record(0x0204, TBody().U16(1).U16(0).U16(15).U16(5).Bytes("Hello"));
    b.Number(2, 0, 1234.56, 16).Eof();
    auto wb = ReadStream(b.Bytes(), xvExcel50);
    EXPECT_EQ(wb->Sheets[0]->Name, u"\u0414\u0430\u043d\u043d\u044b\u0435");
    EXPECT_EQ(wb->Sheets[0]->CellAsText(0, 0), u"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "Hello");
    EXPECT_EQ(Display(*wb, 0, 0, 2), "1,234.6");
}

TEST(XlsGlobals, Biff5TextInOtherCodePages) {
    struct Case {
        std::uint16_t CodePage;
        std::string Bytes;
        std::u16string Text;
    };
    const std::vector<Case> cases = {
        {10029, "\xfc\x61\x64\x6f\x77\x6e\x6f\xe6\x8d", u"\u0141adowno\u015b\u0107"},
        {1250,
         "\xa3\xf3"
         "d\x9f",
         u"\u0141\u00f3d\u017a"},
        {1252, "caf\xe9 \x80", u"caf\u00e9 \u20ac"},
    };
    // Each case builds a BIFF5 stream with only its code page record and one LABEL holding the
    // case's bytes, and expects the decoded text.
    for (const Case& c : cases) {
        TBiffBuilder b;
        b.Bof5(5).Record(0x0042, TBody().U16(c.CodePage));
        for (int i = 0; i < 16; ++i) {
            b.Xf5(0);
        }
        b.BoundSheet5("S").Eof().Bof5(0x0010);
        // Row 0, column 0, XF 15, a 16-bit byte count, then the raw bytes with no option byte.
        b.Record(0x0204, TBody()
                             .U16(0)
                             .U16(0)
                             .U16(15)
                             .U16(static_cast<std::uint32_t>(c.Bytes.size()))
                             .Bytes(c.Bytes));
        auto wb = ReadStream(b.Eof().Bytes(), xvExcel50);
        EXPECT_EQ(wb->Sheets[0]->CellAsText(0, 0), c.Text) << c.CodePage;
    }
}

TEST(XlsGlobals, TheGlobalsBofDecidesTheLayoutOfTheRecords) {
    // BIFF8 records in a stream read as BIFF5 (a "Book" stream): LABEL has its option byte.
    TBiffBuilder b;
    // The BOF written by Globals8Start says BIFF8, so although the caller passes xvExcel50, the
    // reader uses BIFF8 layouts and reports xvExcel97.
    b.Globals8Start().BoundSheet8(u"Blatt").Eof().Bof8(0x0010);
    b.Record(0x0204, TBody().U16(0).U16(0).U16(15).U16(2).U8(0).Bytes("ok"));
    b.Raw(0x0000, {0, 0, 1, 0, 0, 0, 1, 0});  // BIFF2 DIMENSIONS: ignored in a "Book" stream
    auto wb = ReadStream(b.Eof().Bytes(), xvExcel50);
    EXPECT_EQ(wb->Version, xvExcel97);
    EXPECT_EQ(wb->Sheets[0]->Name, u"Blatt");
    EXPECT_EQ(Display(*wb, 0, 0, 0), "ok");
}

}  // namespace
}  // namespace tavrio
