/*
 * Tests the parts under the package back ends. They cover cell references and part names, text
 * escapes, numbers and ISO dates, the TCellStore that holds a read sheet, the TPackageWorkbook
 * that opens a package and reads its sheets, and the messages raised for damaged or oversized
 * input. TOpened keeps built bytes alive beside an opened workbook, ReadError opens a package and
 * reads all its sheets to collect the message, and TextAt turns a stored cell back into text.
 * Errors are checked by searching for a fragment, so each message keeps its file, part, sheet and
 * cell prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/xlsx/CellStore.h"
#include "input/xlsx/PackageText.h"
#include "input/xlsx/PackageWorkbook.h"
#include "input/xlsx/Relationships.h"
#include "input/xlsx/SheetReader.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "support/PackageBuilder.h"

namespace tavrio {
namespace {

using testing::TPackageBuilder;

// Opens built bytes and reads sheet 0; the bytes live as long as the reader.
struct TOpened {
    // Members start in declaration order, so Bytes is filled before Workbook exists and is
    // destroyed after it; OpenMemory in the body reads these Bytes.
    explicit TOpened(const TPackageBuilder& builder, const TPackageLimits& limits = {})
        : Bytes(builder.Bytes()), Workbook(limits) {
        Workbook.OpenMemory(Bytes, "book.xlsx");
    }
    std::vector<std::uint8_t> Bytes;
    TPackageWorkbook Workbook;
};

// Only TException is caught; any other exception escapes and fails the test. "(no error)" is a
// marker no message equals.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TException& error) {
        return error.what();
    }
    return "(no error)";
}

// Every listed sheet is read as well, so failures inside worksheet parts surface and not only
// those met at open.
std::string ReadError(const TPackageBuilder& builder, const TPackageLimits& limits = {}) {
    const std::vector<std::uint8_t> bytes = builder.Bytes();
    return ErrorOf([&] {
        TPackageWorkbook workbook(limits);
        workbook.OpenMemory(bytes, "book.xlsx");
        for (std::size_t i = 0; i < workbook.Sheets().size(); ++i) {
            workbook.ReadSheet(i);
        }
    });
}

std::u16string TextAt(const TOpened& opened, const TCellStore& store, std::uint32_t row,
                      std::uint32_t column) {
    const TStoredCell* cell = store.Find(row, column);
    if (cell == nullptr) {
        return u"<none>";
    }
    if (cell->Kind == TCellKind::SharedString) {
        return std::u16string(opened.Workbook.SharedStrings().At(cell->Payload));
    }
    if (cell->Kind == TCellKind::Text || cell->Kind == TCellKind::Error) {
        return std::u16string(store.Texts().At(cell->Payload));
    }
    return Utf8ToUtf16(std::to_string(cell->Number()));
}

// Letters come before digits and any case is accepted. Columns go up to XFD (16384) and rows up to
// 1048576. Row 0, ranges, four letters and an overflowing row are refused. AA is 26 + 1 = 27.
TEST(PackageTextTest, CellReferences) {
    struct {
        const char* text;
        bool valid;
        std::uint32_t row, column;
    } cases[] = {
        {"A1", true, 1, 1},
        {"b7", true, 7, 2},
        {"XFD1048576", true, 1048576, 16384},
        {"AA10", true, 10, 27},
        {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"A0", false, 0, 0},
        {"1A", false, 0, 0},
        {"A", false, 0, 0},
        {"", false, 0, 0},
        {"A1:B2", false, 0, 0},
        {"AAAA1", false, 0, 0},
        {"A99999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        ASSERT_EQ(ParseCellReference(c.text, row, column), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
    EXPECT_EQ(ColumnLetters(1), "A");
    EXPECT_EQ(ColumnLetters(27), "AA");
    EXPECT_EQ(ColumnLetters(16384), "XFD");
}

// Targets resolve against the folder of the source part. A leading "/" starts from the root, "."
// and ".." are folded, and "%20" is decoded. An empty source is the root, and climbing above the
// root yields "".
TEST(PackageTextTest, PartNamesResolveAgainstTheSourceFolder) {
    struct {
        const char* source;
        const char* target;
        const char* part;
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "../xl/./styles.xml", "xl/styles.xml"},
        {"xl/workbook.xml", "worksheets/my%20sheet.xml", "xl/worksheets/my sheet.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "../../etc/passwd", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePartName(c.source, c.target), c.part) << c.target;
    }
    EXPECT_EQ(RelationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    // The empty source stands for the package itself, whose relationships live in "_rels/.rels".
    EXPECT_EQ(RelationshipsPartOf(""), "_rels/.rels");
}

TEST(PackageTextTest, EscapesNumbersAndIsoDates) {
    // "_x000D_" becomes a carriage return. "_x005F_" is an escaped underscore, so "_x005F_x0041_"
    // keeps the literal "_x0041_". Escapes with too few or non-hex digits stay as written, and raw
    // UTF-8 is decoded too.
    EXPECT_EQ(DecodePackageText("a_x000D_b_x005F_x0041_"), u"a\rb_x0041_");
    EXPECT_EQ(DecodePackageText("_x00e9_t\xC3\xA9"), u"\u00e9t\u00e9");
    EXPECT_EQ(DecodePackageText("_x12_ and _xZZZZ_"), u"_x12_ and _xZZZZ_");

    // Surrounding spaces are trimmed, while infinities, overflowing exponents, trailing letters
    // and empty text give no number.
    EXPECT_EQ(ParseCellNumber(" 1.5E+3 "), 1500.0);
    EXPECT_EQ(ParseCellNumber("-0.1"), -0.1);
    EXPECT_FALSE(ParseCellNumber("inf"));
    EXPECT_FALSE(ParseCellNumber("1e999"));
    EXPECT_FALSE(ParseCellNumber("12abc"));
    EXPECT_FALSE(ParseCellNumber(""));

    // In the 1900 system 1900-02-28 is 59 and 1900-03-01 is 61, leaving 60 for a day that never
    // existed. In the 1904 system 1904-01-01 is 0. A time alone is a fraction: 13:30 is 13.5 / 24
    // = 0.5625.
    struct {
        const char* text;
        bool date1904;
        double serial;  // < 0: not a date
    } dates[] = {
        {"1900-01-01", false, 1},
        {"1900-02-28", false, 59},
        {"1900-03-01", false, 61},
        {"2024-02-29T12:00:00", false, 45351.5},
        {"2024-02-29T12:00:00Z", false, 45351.5},
        {"1904-01-01", true, 0},
        {"1904-01-02T06:00", true, 1.25},
        {"13:30:00", false, 0.5625},
        {"2023-02-29", false, -1},
        {"1899-12-31", false, -1},
        {"2024-13-01", false, -1},
        {"yesterday", false, -1},
        {"2024-01-01T25:00:00", false, -1},
    };
    for (const auto& d : dates) {
        const auto serial = ParseIsoDateSerial(d.text, d.date1904);
        if (d.serial < 0) {
            EXPECT_FALSE(serial) << d.text;
        } else {
            ASSERT_TRUE(serial) << d.text;
            EXPECT_DOUBLE_EQ(*serial, d.serial) << d.text;
        }
    }
}

// Cells are added out of order and one position twice. The store keeps the later value, so it
// counts 4 distinct cells. LastRow and LastColumn are the largest seen, up to the grid corner.
TEST(CellStoreTest, CellsInAnyOrderAnswerByRowAndColumnAndTheLaterOneWins) {
    TCellStore store;
    auto add = [&](std::uint32_t row, std::uint16_t column, double value) {
        TStoredCell cell;
        cell.Row = row;
        cell.Column = column;
        cell.Payload = TStoredCell::NumberPayload(value);
        store.Add(cell);
    };
    add(5, 2, 1);
    add(1, 3, 2);
    add(5, 1, 3);
    add(1, 3, 4);  // replaces (1, 3)
    add(1048576, 16384, 5);
    // The test finishes the store before any query.
    store.Finish();
    EXPECT_EQ(store.CellCount(), 4u);
    EXPECT_EQ(store.LastRow(), 1048576u);
    EXPECT_EQ(store.LastColumn(), 16384u);
    EXPECT_EQ(store.Find(1, 3)->Number(), 4);
    EXPECT_EQ(store.Find(5, 1)->Number(), 3);
    EXPECT_EQ(store.Find(5, 2)->Number(), 1);
    EXPECT_EQ(store.Find(1048576, 16384)->Number(), 5);
    EXPECT_EQ(store.Find(5, 3), nullptr);
    EXPECT_EQ(store.Find(2, 1), nullptr);
    EXPECT_EQ(store.Find(0, 0), nullptr);
    EXPECT_EQ(store.Find(5, 1)->Number(), 3);  // back along a row
}

// Types under test: shared string index 1, a formula's cached text, inline runs joined with
// phonetic runs dropped, boolean, error and ISO date. A style-only cell and an empty value store
// nothing. A row without "r" follows the previous row, and cells without "r" follow A, B.
TEST(SheetReaderTest, CellTypesAndPositions) {
    const std::string rows =
        "<row r=\"2\">"
        "<c r=\"A2\" t=\"s\"><v>1</v></c>"
        "<c r=\"B2\" t=\"str\"><f>A1</f><v>formula text</v></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\">"
        " line</t></r><rPh><t>guide</t></rPh></is></c>"
        "<c r=\"D2\" t=\"b\"><v>1</v></c>"
        "<c r=\"E2\" t=\"e\"><v>#REF!</v></c>"
        "<c r=\"F2\" t=\"d\"><v>2024-01-02</v></c>"
        "<c r=\"G2\"><f>1+1</f><v>2</v></c>"
        "<c r=\"H2\" s=\"3\"/>"
        "<c r=\"I2\"><v></v></c>"
        "</row>"
        "<row><c><v>7</v></c><c t=\"n\"><v>8</v></c></row>"  // no references: row 3, A and B
        "<x:row r=\"9\" xmlns:x=\"urn:x\"><x:c r=\"B9\"><x:v>9</x:v></x:c></x:row>";
    const std::string strings = TPackageBuilder::SharedStrings(
        "<si><t>zero</t></si><si><r><t>rich</t></r><r><rPr/><t> text</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>");
    TOpened opened(TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows), strings));
    TSheetDimension dimension;
    // The sheet is built without a dimension element, so the dimension is reported absent.
    auto store = opened.Workbook.ReadSheet(0, &dimension);
    EXPECT_FALSE(dimension.Present);
    EXPECT_EQ(TextAt(opened, *store, 2, 1), u"rich text");
    EXPECT_EQ(TextAt(opened, *store, 2, 2), u"formula text");
    EXPECT_EQ(TextAt(opened, *store, 2, 3), u"in line");
    EXPECT_EQ(store->Find(2, 4)->Kind, TCellKind::Boolean);
    EXPECT_EQ(store->Find(2, 4)->Payload, 1u);
    EXPECT_EQ(store->Find(2, 5)->Kind, TCellKind::Error);
    EXPECT_EQ(TextAt(opened, *store, 2, 5), u"#REF!");
    EXPECT_EQ(store->Find(2, 6)->Kind, TCellKind::Date);
    // 2024-01-02 is serial 45293, one day after 45292 for 2024-01-01.
    EXPECT_EQ(store->Find(2, 6)->Number(), 45293);
    EXPECT_EQ(store->Find(2, 7)->Number(), 2);
    EXPECT_EQ(store->Find(2, 8), nullptr);  // formatted only
    EXPECT_EQ(store->Find(2, 9), nullptr);  // empty value
    EXPECT_EQ(store->Find(3, 1)->Number(), 7);
    EXPECT_EQ(store->Find(3, 2)->Number(), 8);
    EXPECT_EQ(store->Find(9, 2)->Number(), 9);  // prefixed names
    EXPECT_EQ(store->LastRow(), 9u);
    // LastColumn is 7 because H2 and I2 store nothing.
    EXPECT_EQ(store->LastColumn(), 7u);
}

// The main part is reached through the package relationships at an absolute target. A worksheet
// target climbs out of the main part's folder, and shared strings sit beside it. A prefixed
// namespace, date1904="true" and the veryHidden state must all be read.
TEST(SheetReaderTest, TheMainPartIsWhereThePackageRelationshipsSay) {
    // Found first by the fuzz target: the package's relationships must outlive the look-up of
    // the main part. Parts under other names than the usual ones, targets absolute and relative.
    TPackageBuilder b;
    b.Add("_rels/.rels", TPackageBuilder::Rels("<Relationship Id=\"r1\" Type=\"" +
                                               TPackageBuilder::RelType("officeDocument") +
                                               "\" Target=\"/book/main.xml\"/>"));
    b.Add("book/_rels/main.xml.rels",
          TPackageBuilder::Rels(
              "<Relationship Id=\"s1\" Type=\"" + TPackageBuilder::RelType("worksheet") +
              "\" Target=\"../cells/first.xml\"/><Relationship Id=\"t1\" "
              "Type=\"" +
              TPackageBuilder::RelType("sharedStrings") + "\" Target=\"texts.xml\"/>"));
    b.Add("book/main.xml",
          "<x:workbook xmlns:x=\"urn:x\" xmlns:r=\"urn:r\"><x:workbookPr date1904=\"true\"/>"
          "<x:sheets><x:sheet name=\"First\" state=\"veryHidden\" r:id=\"s1\"/></x:sheets>"
          "</x:workbook>");
    b.Add("book/texts.xml", TPackageBuilder::SharedStrings("<si><t>found</t></si>"));
    b.Add("cells/first.xml",
          TPackageBuilder::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    TOpened opened(b);
    ASSERT_EQ(opened.Workbook.Sheets().size(), 1u);
    EXPECT_EQ(opened.Workbook.Sheets()[0].Name, "First");
    EXPECT_EQ(opened.Workbook.Sheets()[0].State, TSheetState::VeryHidden);
    EXPECT_EQ(opened.Workbook.Sheets()[0].PartName, "cells/first.xml");
    EXPECT_TRUE(opened.Workbook.Date1904());
    auto store = opened.Workbook.ReadSheet(0);
    EXPECT_EQ(TextAt(opened, *store, 1, 1), u"found");
}

// A number that does not parse, a boolean other than 0 or 1, a date that is not ISO and an unknown
// type all keep their raw text.
TEST(SheetReaderTest, ValuesThatAreNotWhatTheirTypeSaysKeepTheirText) {
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\"><v>12abc</v></c><c r=\"B1\" t=\"b\"><v>yes</v></c>"
        "<c r=\"C1\" t=\"d\"><v>someday</v></c><c r=\"D1\" t=\"zz\"><v>odd</v></c></row>";
    TOpened opened(TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows)));
    auto store = opened.Workbook.ReadSheet(0);
    EXPECT_EQ(TextAt(opened, *store, 1, 1), u"12abc");
    EXPECT_EQ(TextAt(opened, *store, 1, 2), u"yes");
    EXPECT_EQ(TextAt(opened, *store, 1, 3), u"someday");
    EXPECT_EQ(TextAt(opened, *store, 1, 4), u"odd");
}

// The dimension is reported as claimed, but the store's size comes only from the cells actually
// present.
TEST(SheetReaderTest, ADimensionClaimingTheWholeGridChangesNothing) {
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>";
    TOpened opened(TPackageBuilder::Workbook(TPackageBuilder::Sheet(rows, "A1:XFD1048576")));
    TSheetDimension dimension;
    auto store = opened.Workbook.ReadSheet(0, &dimension);
    EXPECT_TRUE(dimension.Present);
    EXPECT_EQ(dimension.LastRow, 1048576u);
    EXPECT_EQ(dimension.LastColumn, 16384u);
    EXPECT_EQ(store->LastRow(), 1u);
    EXPECT_EQ(store->LastColumn(), 2u);
    EXPECT_EQ(store->CellCount(), 2u);
}

// Each case checks one fragment of the message. The first case shows the full prefix: file, part,
// sheet name, then the cell.
TEST(HostilePackageTest, DamagedSheetsFailNamingFileSheetAndCell) {
    struct {
        const char* name;
        std::string sheetXml;
        const char* message;
    } cases[] = {
        {"reference beyond the last column",
         TPackageBuilder::Sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
         "book.xlsx: xl/worksheets/sheet1.xml: sheet \"Sheet1\": cell reference \"XFE1\" is no "
         "cell of the grid"},
        {"row beyond the grid", TPackageBuilder::Sheet("<row r=\"1048577\"><c><v>1</v></c></row>"),
         "row number \"1048577\" lies outside rows 1 to 1048576"},
        {"row number no number", TPackageBuilder::Sheet("<row r=\"x\"/>"),
         "row number \"x\" lies outside"},
        {"shared string outside the table",
         TPackageBuilder::Sheet("<row r=\"3\"><c r=\"B3\" t=\"s\"><v>5</v></c></row>"),
         "cell B3 refers to shared string \"5\", but the workbook holds 0 shared strings"},
        {"malformed XML", TPackageBuilder::Sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"),
         "xl/worksheets/sheet1.xml: the XML is malformed at line 1"},
        {"document type",
         "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY lol \"lol\">]><worksheet/>",
         "declares a document type"},
        {"not XML at all", "\x01\x02PK garbage", "the XML is malformed"},
        {"columns past XFD without references",
         TPackageBuilder::Sheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"),
         "row 1 has more than 16384 columns"},
    };
    for (const auto& c : cases) {
        // The sheet XML is placed as sheet1 of an otherwise valid workbook, so only the sheet part
        // is damaged.
        const std::string error = ReadError(TPackageBuilder::Workbook(c.sheetXml));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// Structural failures: no workbook part, a sheet whose part is missing, a relationship id the
// workbook lacks, a main part of the wrong kind, and malformed shared strings. A part added again
// under another letter case counts as the same part.
TEST(HostilePackageTest, DamagedStructureFailsClearly) {
    const std::string sheet = TPackageBuilder::Sheet("");
    struct {
        const char* name;
        TPackageBuilder package;
        const char* message;
    } cases[] = {
        {"no workbook part", TPackageBuilder().Add("hello.txt", "hi"),
         "book.xlsx: the package holds no workbook part"},
        {"sheet part missing",
         [] {
             TPackageBuilder b;
             b.Add("xl/workbook.xml",
                   "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets>"
                   "</workbook>");
             b.Add("xl/_rels/workbook.xml.rels",
                   TPackageBuilder::Rels("<Relationship Id=\"rId1\" Type=\"" +
                                         TPackageBuilder::RelType("worksheet") +
                                         "\" Target=\"worksheets/gone.xml\"/>"));
             return b;
         }(),
         "xl/worksheets/gone.xml: the part of sheet \"S\" is missing from the package"},
        {"relationship missing",
         TPackageBuilder().Add("xl/workbook.xml",
                               "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId9\"/>"
                               "</sheets></workbook>"),
         "xl/workbook.xml: sheet \"S\" refers to relationship \"rId9\", which the workbook does "
         "not hold"},
        {"main part of another kind", TPackageBuilder().Add("xl/workbook.xml", "<document/>"),
         "xl/workbook.xml: the package's main part is no workbook"},
        {"a part twice", TPackageBuilder::Workbook(sheet).Add("XL/Worksheets/Sheet1.xml", sheet),
         "XL/Worksheets/Sheet1.xml: the package holds this part more than once"},
        {"malformed shared strings", TPackageBuilder::Workbook(sheet, "<sst><si><t>a</si></sst>"),
         "xl/sharedStrings.xml: the XML is malformed"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadError(c.package);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// Four mebibytes of blanks make a part small when compressed but large when decompressed.
TEST(HostilePackageTest, DecompressionIsBounded) {
    // 4 MiB of blanks inside the sheet compress to a few kilobytes.
    const std::string sheet = TPackageBuilder::Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                                                     std::string(4u << 20, ' '));
    TPackageLimits small;
    // A 1 MiB cap on decompressed size fails this part on size alone.
    small.MaxPartBytes = 1u << 20;
    std::string error = ReadError(TPackageBuilder::Workbook(sheet), small);
    EXPECT_NE(error.find("xl/worksheets/sheet1.xml: the part decompresses to more than 1048576 "
                         "bytes"),
              std::string::npos)
        << error;

    TPackageLimits ratio;
    // Here the failure comes from the size check with a 1 MiB floor, and is reported as a
    // decompression bomb.
    ratio.RatioFloorBytes = 1u << 20;
    error = ReadError(TPackageBuilder::Workbook(sheet), ratio);
    EXPECT_NE(error.find("looks like a decompression bomb"), std::string::npos) << error;

    // The same part stored without compression is no bomb.
    TPackageBuilder stored = TPackageBuilder::Workbook(TPackageBuilder::Sheet(""));
    stored.Add("xl/worksheets/sheet2.xml", sheet, false);
    EXPECT_EQ(ReadError(stored, ratio), "(no error)");

    // One value may not take memory out of proportion to the package.
    const std::string huge(kMaxCellTextBytes + 1, 'x');
    error = ReadError(TPackageBuilder::Workbook(TPackageBuilder::Sheet(
        "<row r=\"1\"><c r=\"C1\" t=\"str\"><v>" + huge + "</v></c></row>")));
    EXPECT_NE(error.find("sheet \"Sheet1\": cell C1 holds a value longer than 4194304 bytes"),
              std::string::npos)
        << error.substr(0, 200);
    error = ReadError(
        TPackageBuilder::Workbook(TPackageBuilder::Sheet(""),
                                  TPackageBuilder::SharedStrings("<si><t>" + huge + "</t></si>")));
    EXPECT_NE(error.find("xl/sharedStrings.xml: shared string 1 is longer than 4194304 bytes"),
              std::string::npos)
        << error.substr(0, 200);

    TPackageLimits cells;
    // Three cells in one row exceed a limit of two.
    cells.MaxCells = 2;
    error = ReadError(TPackageBuilder::Workbook(TPackageBuilder::Sheet(
                          "<row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>")),
                      cells);
    EXPECT_NE(error.find("the sheet holds more than 2 cells"), std::string::npos) << error;
}

// Large parts are decompressed ahead on a thread of their own: the cells are the same, and a
// failure anywhere in the part (damage, malformed XML early while the decompression runs ahead)
// ends the read with its message, without waiting or leaving anything behind.
TEST(HostilePackageTest, LargePartsReadWhileDecompressedAhead) {
    // 60000 rows each hold a number r × 7 and the inline text "row r", giving 120000 cells.
    std::string rows;
    constexpr int kRows = 60000;
    for (int r = 1; r <= kRows; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r * 7) + "</v></c><c r=\"B" + std::to_string(r) +
                "\" t=\"inlineStr\"><is><t>row " + std::to_string(r) + "</t></is></c></row>";
    }
    const std::string sheet = TPackageBuilder::Sheet(rows);
    // Guards that the generated part really is over 4 MiB, the size this test depends on.
    ASSERT_GT(sheet.size(), 4u << 20);
    {
        TOpened opened(TPackageBuilder::Workbook(sheet));
        const auto store = opened.Workbook.ReadSheet(0);
        EXPECT_EQ(store->CellCount(), 2u * kRows);
        EXPECT_EQ(store->Find(1, 1)->Number(), 7);
        EXPECT_EQ(store->Find(kRows, 1)->Number(), kRows * 7);
        EXPECT_EQ(TextAt(opened, *store, kRows, 2), u"row 60000");
    }
    // Malformed at the start, while the rest is decompressed ahead.
    std::string early = sheet;
    early.replace(early.find("<row r=\"2\">"), 4, "<row");
    early.replace(early.find("</c><c r=\"B2\""), 4, "</x>");
    std::string error = ReadError(TPackageBuilder::Workbook(early));
    EXPECT_NE(error.find("xl/worksheets/sheet1.xml: the XML is malformed at line 1"),
              std::string::npos)
        << error;
    // Damaged compressed bytes in the middle of the part.
    std::vector<std::uint8_t> bytes = TPackageBuilder::Workbook(sheet).Bytes();
    // Flipping 64 bytes in the middle damages the compressed data. Depending on what the damage
    // produces, the reader reports damage or malformed XML, so either word is accepted.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) {
        bytes[i] ^= 0x5A;
    }
    error = ErrorOf([&] {
        TPackageWorkbook workbook;
        workbook.OpenMemory(bytes, "book.xlsx");
        workbook.ReadSheet(0);
    });
    EXPECT_NE(error.find("book.xlsx: xl/worksheets/sheet1.xml: "), std::string::npos) << error;
    EXPECT_TRUE(error.find("damaged") != std::string::npos ||
                error.find("malformed") != std::string::npos)
        << error;
}

// Bytes that are no package must fail at open with a message naming the file.
TEST(HostilePackageTest, FilesThatAreNoPackage) {
    auto openError = [](std::vector<std::uint8_t> bytes) {
        return ErrorOf([&] {
            TPackageWorkbook workbook;
            workbook.OpenMemory(bytes, "book.xlsx");
        });
    };
    EXPECT_NE(openError({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0})
                  .find("book.xlsx: the file is a compound file, not a workbook package: a "
                        "password-protected (encrypted) workbook"),
              std::string::npos);
    EXPECT_NE(openError({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'})
                  .find("book.xlsx: the file is not a workbook package"),
              std::string::npos);
    // Opening nothing from memory reads no file of that name.
    EXPECT_NE(openError({}), "(no error)");
    // Every truncation of a valid package fails cleanly or reads.
    const std::vector<std::uint8_t> whole =
        TPackageBuilder::Workbook(
            TPackageBuilder::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
            TPackageBuilder::SharedStrings("<si><t>x</t></si>"))
            .Bytes();
    // Prefixes are cut in steps of 7 bytes, starting from the empty one. The test expects every
    // one of them to fail and only the whole package to open.
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
        EXPECT_NE(openError(cut), "(no error)") << size;
    }
    EXPECT_EQ(openError(whole), "(no error)");
}

}  // namespace
}  // namespace tavrio
