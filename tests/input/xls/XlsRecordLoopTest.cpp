/*
 * Checks the reader's record loop and the container layer around it. The loop walks the workbook
 * stream one record at a time. The globals' sheet list decides which substreams become sheets,
 * chart substreams and custom views are skipped, records over the BIFF8 length limit are read
 * whole, and each failure is wrapped with the record number, identifier and offset. TwoSheets
 * builds a valid two-sheet stream, and the damage tests change it byte by byte, expecting a
 * message that names the sheet and the offset. The container tests wrap streams in compound files
 * with TCompoundFileBuilder and check which stream is read and which version results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "XlsTestSupport.h"
#include "platform/StringFormat.h"
#include "support/BiffBuilder.h"
#include "support/CompoundFileBuilder.h"

namespace tavrio {
namespace {

using testing::Display;
using testing::NumberResult;
using testing::ReadError;
using testing::ReadStream;
using testing::TBiffBuilder;
using testing::TBody;

// rfind starting at position 0 can only match at the start, so this tests the prefix without
// searching the rest of the string.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Globals naming the given sheets (BIFF8), closed by EOF.
TBiffBuilder Globals(const std::vector<std::pair<std::u16string, std::uint8_t>>& sheets) {
    // The one-string table from Sst({"x"}) adds a record, which the record count in the
    // error-wrapping test includes.
    TBiffBuilder b;
    b.Globals8Start();
    for (const auto& [name, type] : sheets) {
        b.BoundSheet8(name, type);
    }
    b.Sst({"x"});
    b.Eof();
    return b;
}

TEST(XlsRecordLoop, ChartSheetsAndEmbeddedChartsAreNoSheetsAndReadingEndsAtTheLastEntry) {
    TBiffBuilder b = Globals({{u"First", 0}, {u"Chart1", 2}, {u"Third", 0}});
    // Chart1 has type 2, a chart sheet, so it and its substream at the chart BOF below give no
    // sheet; only First and Third are read.
    b.Bof8(0x0010).Number(0, 0, 1);
    // An embedded chart: MSODRAWING, OBJ, then a chart substream inside the sheet.
    b.Record(0x00EC, TBody().Zeros(8)).Record(0x005D, TBody().Zeros(26));
    // The chart substream nested after OBJ ends at its own EOF; its NUMBER at (5,5) must not land
    // in First, and First's records resume after it.
    b.Bof8(0x0020).Record(0x1009, TBody().Zeros(20)).Number(5, 5, 99).Eof();
    b.Number(1, 0, 2).Eof();
    b.Bof8(0x0020).Record(0x1009, TBody().Zeros(20)).Number(0, 0, 42).Eof();
    b.Bof8(0x0010).Number(0, 0, 3).Eof();
    // Past the EOF of the last entry's substream: never read.
    b.Bof8(0x0010).Number(0, 0, 4).Eof();
    auto wb = ReadStream(b.Bytes());
    ASSERT_EQ(wb->Sheets.size(), 2u);
    EXPECT_EQ(wb->Sheets[0]->Name, u"First");
    EXPECT_EQ(wb->Sheets[1]->Name, u"Third");
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1");
    EXPECT_EQ(Display(*wb, 0, 0, 1), "2");
    EXPECT_EQ(Display(*wb, 0, 5, 5), "");
    // LastUsedRow 1 shows that the nested chart's row 5 was not counted.
    EXPECT_EQ(wb->Sheets[0]->LastUsedRow, 1);
    EXPECT_EQ(Display(*wb, 1, 0, 0), "3");
}

TEST(XlsRecordLoop, RecordsInsideACustomViewHaveNoEffect) {
    TBiffBuilder b = Globals({{u"S", 0}});
    b.Bof8(0x0010).Number(0, 0, 1);
    // 01AAh opens a custom view, and everything up to 01ABh is skipped, including the NUMBERs and
    // the EOF/BOF pair, so (0,0) keeps 1 and (3,3) stays empty.
    b.Record(0x01AA, TBody().Zeros(40));
    b.Number(0, 0, 7).Number(3, 3, 8).Eof().Bof8(0x0010);
    b.Record(0x01AB, TBody().U16(0));
    b.Number(0, 1, 2).Eof();
    auto wb = ReadStream(b.Bytes());
    ASSERT_EQ(wb->Sheets.size(), 1u);
    EXPECT_EQ(Display(*wb, 0, 0, 0), "1");
    EXPECT_EQ(Display(*wb, 0, 1, 0), "2");
    EXPECT_EQ(wb->Sheets[0]->LastUsedRow, 0);
    EXPECT_EQ(wb->Sheets[0]->LastUsedColumn, 1);
}

TEST(XlsRecordLoop, ARecordLongerThanTheBiff8LimitIsReadWhole) {
    TBiffBuilder b = Globals({{u"S", 0}});
    b.Bof8(0x0010);
    // LABEL of 4600 16-bit characters: 9209 bytes. (A MULRK cannot be this long: a sheet has
    // 256 columns.)
    const std::u16string text(4600, u'\u00e9');
    TBody label;
    // Row 2, column 7, XF 15, 4600 characters, option 1, then 9200 bytes of text: 8 + 1 + 9200 =
    // 9209 bytes of body.
    label.U16(2).U16(7).U16(15).U16(4600).U8(1).Wide(text);
    ASSERT_GT(label.Size(), 8224u);
    // The NUMBER after the long record shows the loop resumes at the right offset.
    b.Record(0x0204, label).Number(3, 0, 0.5).Eof();
    auto wb = ReadStream(b.Bytes());
    EXPECT_EQ(wb->Sheets[0]->CellAsText(7, 2), text);
    EXPECT_EQ(Display(*wb, 0, 0, 3), "0.5");
}

TEST(XlsRecordLoop, ErrorsAreWrappedWithTheRecordNumberIdentifierAndOffset) {
    TBiffBuilder b = Globals({{u"S", 0}});
    // The size of the globals is the base of the offset the message must give.
    const std::size_t globals = b.Bytes().size();
    // 8203h is a record identifier the reader rejects as bad.
    b.Bof8(0x0010).Raw(0x8203, std::vector<std::uint8_t>(14, 0));
    const std::string message = ReadError(b.Bytes());
    // 5 fonts, 16 XFs, BOF, BOUNDSHEET, SST, EOF, then the sheet's BOF: the 27th record.
    EXPECT_EQ(message, Format("Error on reading record # 26, 8203 Offs: %.8zX: Bad record in file",
                              globals + 20 + 4));
}

TEST(XlsRecordLoop, FailuresOfTheLoopAndTheBof) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        TExcelVersion Version;
        const char* Message;
    };
    TBiffBuilder longBof;
    // A BOF whose body is 4 + 253 = 257 bytes, which the reader rejects as a globals BOF.
    longBof.Record(0x0809, TBody().U16(0x0600).U16(5).Zeros(253));
    TBiffBuilder workspace;
    // BOF identifier 0409h with type 0100h, a BIFF4 workspace, which the reader refuses.
    workspace.Record(0x0409, TBody().U16(0).U16(0x0100));
    TBiffBuilder zeroRecord = Globals({{u"S", 0}});
    // A record with identifier 0 and an empty body inside a BIFF8 sheet, where it is not ignored
    // as in a "Book" stream.
    zeroRecord.Bof8(0x0010).Raw(0x0000, {});
    const std::vector<Case> cases = {
        {"long globals BOF", longBof.Bytes(), xvExcel97, "Invalid BOF size"},
        {"workspace", workspace.Bytes(), xvExcel40, "BIFF4 Workbook unhandled"},
        {"record 0000 in BIFF8", zeroRecord.Bytes(), xvExcel97,
         "[int] Unknown default record 0000"},
    };
    for (const Case& c : cases) {
        // Each message must keep the record-number prefix and end with ": " and the case's text.
        const std::string message = ReadError(c.Bytes, c.Version);
        EXPECT_TRUE(StartsWith(message, "Error on reading record # ")) << c.Name << ": " << message;
        EXPECT_TRUE(EndsWith(message, std::string(": ") + c.Message)) << c.Name << ": " << message;
    }
}

TEST(XlsRecordLoop, EncryptedWorkbooksFailWithTheirFilePassMessage) {
    struct Case {
        TExcelVersion Version;
        std::vector<std::uint8_t> Body;
        const char* Message;
    };
    // In BIFF8 the first word of the body picks the scheme: 1 with a 48-byte header asks for a
    // password, 0 followed by two words gives the XOR message, 2 is unknown; the BIFF5 body has no
    // scheme word.
    const std::vector<Case> cases = {
        {xvExcel97, TBody().U16(1).U16(1).U16(1).Zeros(48).Data(),
         "File is encrypted. Password required."},
        {xvExcel97, TBody().U16(0).U16(0x1234).U16(0x5678).Data(),
         "File encrypted with non-standard key. French?"},
        {xvExcel97, TBody().U16(2).Data(), "Can not read file, unknown type of encryption."},
        {xvExcel50, TBody().U16(0x1234).U16(0x5678).Data(),
         "File encrypted with non-standard key. French?"},
    };
    for (const Case& c : cases) {
        TBiffBuilder b;
        if (c.Version == xvExcel97) {
            b.Bof8(5);
        } else {
            b.Bof5(5);
        }
        b.Raw(0x002F, c.Body).Eof();
        const std::string message = ReadError(b.Bytes(), c.Version);
        EXPECT_TRUE(StartsWith(message, "Error on reading record #")) << message;
        EXPECT_TRUE(EndsWith(message, c.Message)) << message;
    }
}

TEST(XlsRecordLoop, ProtectionRecordsDoNotStopReading) {
    TBiffBuilder b;
    b.Globals8Start();
    // Protection and password records in the globals, and one in the sheet, are read past without
    // stopping, so the cell still shows.
    b.Record(0x0012, TBody().U16(1)).Record(0x0013, TBody().U16(0xCE4B));
    b.Record(0x005B, TBody().U16(1).U16(0xCE4B).U16(0));
    b.BoundSheet8(u"S").Eof();
    b.Bof8(0x0010).Record(0x0012, TBody().U16(1)).Number(0, 0, 5).Eof();
    auto wb = ReadStream(b.Bytes());
    EXPECT_EQ(Display(*wb, 0, 0, 0), "5");
}

// Globals naming worksheets A and B with the BOF offsets given, then the substreams given.
std::vector<std::uint8_t> TwoSheets(std::uint32_t offsetA, std::uint32_t offsetB,
                                    const TBiffBuilder& substreams) {
    TBiffBuilder b;
    b.Globals8Start().BoundSheet8(u"A", 0, 0, offsetA).BoundSheet8(u"B", 0, 0, offsetB).Eof();
    b.Append(substreams.Bytes());
    return b.Bytes();
}

std::size_t GlobalsSize() {
    // The BOUNDSHEET offset fields have a fixed width, so globals built with zero offsets are as
    // long as with the real ones, and that length is where sheet A's BOF must sit.
    return TwoSheets(0, 0, TBiffBuilder()).size();
}

// Damage that would lose a sheet, cut one short or end the read early fails, naming the sheet
// and the offset, instead of reading on with part of the workbook.
TEST(XlsRecordLoop, DamageThatLosesPartOfTheWorkbookFails) {
    const std::size_t globals = GlobalsSize();
    TBiffBuilder sheetA;
    sheetA.Bof8(0x0010).Number(0, 0, 1).Eof();
    const auto offsetA = static_cast<std::uint32_t>(globals);
    // B starts after A's 20-byte BOF, its 18-byte NUMBER record (4-byte header, 14-byte body) and
    // its 4-byte EOF.
    const auto offsetB = static_cast<std::uint32_t>(globals + sheetA.Bytes().size());
    TBiffBuilder both = sheetA;
    both.Bof8(0x0010).Number(0, 0, 2).Eof();
    const std::vector<std::uint8_t> whole = TwoSheets(offsetA, offsetB, both);

    std::vector<std::uint8_t> cutRecord = whole;
    // Dropping the 4-byte EOF and 5 bytes of the NUMBER leaves 9 of its 14 body bytes, the "9
    // bytes remain" of the message, whose offset is the start of that body.
    cutRecord.resize(cutRecord.size() - 4 - 5);  // B's NUMBER loses 5 of its 14 bytes; no EOF
    std::vector<std::uint8_t> noEof = whole;
    noEof.resize(noEof.size() - 4);
    std::vector<std::uint8_t> noSheetB = whole;
    // The stream ends exactly where B's BOF should begin, so both offsets in the message are
    // offsetB.
    noSheetB.resize(offsetB);
    std::vector<std::uint8_t> longLength = whole;
    // offsetB + 20 is B's NUMBER header and + 2 its length field; after that header only the 14
    // body bytes and the 4-byte EOF remain, the 18 bytes in the message.
    longLength[offsetB + 20 + 2] = 0x60;  // B's NUMBER claims 96 bytes
    std::vector<std::uint8_t> globalsCut = TwoSheets(offsetA, offsetB, TBiffBuilder());
    // With no substreams the globals' EOF is last, so cutting 4 bytes leaves the globals unclosed.
    globalsCut.resize(globalsCut.size() - 4);
    // A's BOF swallowed by the record before it: the first BOF found is B's.
    std::vector<std::uint8_t> lostA = TwoSheets(offsetA, offsetB, both);
    // globals - 4 is the globals' EOF; a length of 20 makes A's 20-byte BOF its body, so the first
    // BOF the loop meets is B's at offsetB.
    lostA[globals - 4 + 2] = 20;  // the globals' EOF now takes A's BOF as its body
    TBiffBuilder unlisted;
    // Globals with no sheet entry, followed by a worksheet substream.
    unlisted.Globals8Start().Eof().Bof8(0x0010).Number(0, 0, 1).Eof();
    TBiffBuilder chart = Globals({{u"S", 0}});
    // A chart BOF inside the sheet, and neither the chart nor the sheet has an EOF.
    chart.Bof8(0x0010).Number(0, 0, 1).Bof8(0x0020).Record(0x1009, TBody().Zeros(20));

    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::string Message;
    } cases[] = {
        {"record cut short", cutRecord,
         Format("Offs: %.8zX: the record's length of 14 bytes runs past the end of the workbook "
                "stream (9 bytes remain) in sheet \"B\"",
                cutRecord.size() - 9)},
        {"length field damaged", longLength,
         "the record's length of 96 bytes runs past the end of the workbook stream (18 bytes "
         "remain) in sheet \"B\""},
        {"sheet without EOF", noEof,
         Format("The workbook stream ends at offset %.8zX inside sheet \"B\", before its EOF "
                "record: the file is damaged or cut short",
                noEof.size())},
        {"listed sheet missing", noSheetB,
         Format("The workbook stream ends at offset %.8X before sheet \"B\" begins (the sheet "
                "list puts its BOF record at offset %.8X): the file is damaged or cut short",
                offsetB, offsetB)},
        {"globals without EOF", globalsCut,
         Format("The workbook stream ends at offset %.8zX inside the workbook globals, before "
                "their EOF record: the file is damaged or cut short",
                globalsCut.size())},
        {"BOF lost", lostA,
         Format("sheet \"A\" has no BOF record where the sheet list puts it (offset %.8X): the "
                "next BOF record lies at offset %.8X, where sheet \"B\" begins",
                offsetA, offsetB)},
        {"sheets not listed", unlisted.Bytes(),
         "the workbook globals list no sheet, yet a substream begins after them at offset"},
        {"chart without EOF", chart.Bytes(),
         "the chart in sheet \"S\" that begins here runs past the end of the workbook stream"},
    };
    // The undamaged stream reads, so each failure below comes from its own damage.
    ASSERT_NO_THROW(ReadStream(whole));
    for (const auto& c : cases) {
        const std::string message = ReadError(c.Bytes);
        // Matching by substring lets the expected text skip the record prefix and any part it does
        // not fix.
        EXPECT_NE(message.find(c.Message), std::string::npos) << c.Name << ": " << message;
    }
}

// What the format lets writers leave out or get slightly wrong still reads: BOF offsets of 0
// or off by a few bytes, and a listed substream of a kind without cells.
TEST(XlsRecordLoop, SheetListOffsetsThatKeepTheOrderAreTolerated) {
    const std::size_t globals = GlobalsSize();
    TBiffBuilder sheets;
    sheets.Bof8(0x0010).Number(0, 0, 1).Eof();
    const std::size_t second = globals + sheets.Bytes().size();
    sheets.Bof8(0x0010).Number(0, 0, 2).Eof();
    // Both offsets 0, both exact, both 20 bytes late (pointing at each sheet's first NUMBER), and
    // 0 for A with B exact: each keeps A before B and must give two sheets.
    for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 0},
                               {globals, second},
                               {globals + 20, second + 20},
                               {0, second}}) {
        auto wb = ReadStream(
            TwoSheets(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), sheets));
        ASSERT_EQ(wb->Sheets.size(), 2u) << a << " " << b;
        EXPECT_EQ(Display(*wb, 1, 0, 0), "2");
    }
    // A chart sheet whose BOF carries a type word of its own (8000h) takes its entry.
    TBiffBuilder odd = Globals({{u"Chart", 2}, {u"Data", 0}});
    // A BOF of type 8000h rather than the chart type; the chart entry still takes this substream
    // and yields no sheet, so Data pairs with the next worksheet substream.
    odd.Record(0x0809, TBody().U16(0x0600).U16(0x8000).Zeros(12)).Record(0x1002, TBody().Zeros(16));
    odd.Eof().Bof8(0x0010).Number(0, 0, 7).Eof();
    auto wb = ReadStream(odd.Bytes());
    ASSERT_EQ(wb->Sheets.size(), 1u);
    EXPECT_EQ(wb->Sheets[0]->Name, u"Data");
    EXPECT_EQ(Display(*wb, 0, 0, 0), "7");
}

// --- Containers --------------------------------------------------------------------------------

std::vector<std::uint8_t> OneCellWorkbook(double value, bool biff8) {
    // BIFF8 gets its globals from Globals8Start; BIFF5 writes its 16 default XFs one by one.
    TBiffBuilder b;
    if (biff8) {
        b.Globals8Start().BoundSheet8(u"Data").Eof().Bof8(0x0010);
    } else {
        b.Bof5(5);
        for (int i = 0; i < 16; ++i) {
            b.Xf5(0);
        }
        b.BoundSheet5("Data").Eof().Bof5(0x0010);
    }
    return b.Number(0, 0, value).Eof().Bytes();
}

TEST(XlsContainer, WorkbookWinsOverBookAndNamesAreFoundInAnyCase) {
    const auto both = testing::TCompoundFileBuilder()
                          .Add("Book", OneCellWorkbook(5, false))
                          .Add("WORKBOOK", OneCellWorkbook(8, true))
                          .Build();
    // TXLSStream alone already picks the BIFF8 "WORKBOOK" stream over "Book", before any cell is
    // read.
    TXLSStream stream = TXLSStream::FromBytes(both.Bytes, "both.xls");
    EXPECT_EQ(stream.Version(), xvExcel97);
    TXlsWorkbook wb(TRegionalSettings::EnUS());
    wb.OpenWorkbookFromBytes(both.Bytes, "both.xls");
    EXPECT_EQ(wb.Version, xvExcel97);
    // The 8 comes from the BIFF8 stream; the BIFF5 one holds 5.
    EXPECT_EQ(Display(wb, 0, 0, 0), "8");

    const auto book =
        testing::TCompoundFileBuilder().Add("book", OneCellWorkbook(5, false)).Build();
    // The lower-case "book" is still found, and the same workbook object reopens with the new
    // file's version.
    wb.OpenWorkbookFromBytes(book.Bytes, "book.xls");
    EXPECT_EQ(wb.Version, xvExcel50);
    EXPECT_EQ(Display(wb, 0, 0, 0), "5");
}

TEST(XlsContainer, ContainerFailuresAreNotWrapped) {
    // A compound file holding only a stream named "Other", so no workbook stream exists; the
    // message has no record prefix.
    const auto none = testing::TCompoundFileBuilder().Add("Other", std::string_view("abc")).Build();
    TXlsWorkbook wb(TRegionalSettings::EnUS());
    try {
        wb.OpenWorkbookFromBytes(none.Bytes, "none.xls");
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "The file is not an Excel workbook");
    }
    wb.Filename = u"/nonexistent/missing.xls";
    try {
        wb.OpenWorkbook();
        FAIL();
    } catch (const TException& e) {
        // Only the start of the message is fixed; more text follows it.
        EXPECT_TRUE(StartsWith(e.what(), "Cannot open file \"/nonexistent/missing.xls\". "))
            << e.what();
    }
}

TEST(XlsContainer, BareFilesTakeTheirVersionFromTheFirstRecord) {
    struct Case {
        std::uint16_t Id;
        TExcelVersion Version;
    };
    for (const Case& c :
         {Case{0x0009, xvExcel21}, Case{0x0209, xvExcel30}, Case{0x0409, xvExcel40}}) {
        TBiffBuilder b;
        // A bare BOF with the given identifier and type 10h, then EOF; the identifier alone sets
        // the version.
        b.Record(c.Id, TBody().U16(0).U16(0x10)).Eof();
        EXPECT_EQ(TXLSStream::FromBytes(b.Bytes(), "bare.xls").Version(), c.Version) << c.Id;
    }
    // A BIFF5 or BIFF8 stream without its container takes the version its BOF gives.
    EXPECT_EQ(TXLSStream::FromBytes(OneCellWorkbook(1, true), "bare.xls").Version(), xvExcel97);
    EXPECT_EQ(TXLSStream::FromBytes(OneCellWorkbook(1, false), "bare.xls").Version(), xvExcel50);
    // Anything that does not begin with a BOF (here CSV text) is no workbook.
    const std::string csv = "a,b\n1,2\n";
    try {
        // The first record header read from the CSV bytes is no BOF, so the stream is refused.
        TXLSStream::FromBytes(std::vector<std::uint8_t>(csv.begin(), csv.end()), "data.xls");
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "The file \"data.xls\" is not an Excel workbook");
    }
}

}  // namespace
}  // namespace tavrio
