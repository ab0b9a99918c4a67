// The cell records of a sheet substream: blanks, numbers, texts, booleans and errors, formulas
// with their SHRFMLA, ARRAY and STRING records, and DIMENSIONS.
#include <cstring>

#include "input/xls/ByteReader.h"
#include "input/xls/ContinuedRecord.h"
#include "input/xls/XlsRecordReader.h"
#include "input/xls/XlsWorkbook.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// "A1" style name of a 0-based column and row.
std::string CellName(std::uint32_t column, std::uint32_t row) {
    std::string letters;
    // Builds the column letters in bijective base 26, last letter first: column 27 gives c = 28,
    // so 'B' with c = 1, then 'A' with c = 0, and CellName(27, 0) is "AB1".
    std::uint32_t c = column + 1;
    while (c > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    // The row is widened before adding 1, so row 0xFFFFFFFF prints as 4294967296 and not as 0.
    return letters + std::to_string(static_cast<std::uint64_t>(row) + 1);
}

// The most rows and columns a sheet of a version holds.
constexpr std::uint32_t kBiff8Rows = 65536;
constexpr std::uint32_t kEarlierBiffRows = 16384;
constexpr std::uint32_t kBiffColumns = 256;

// The XF that cells of BIFF2 records use.
constexpr std::uint16_t kBiff2Xf = 15;

// Both identifiers count as a SHRFMLA record, so either one ends a shared-formula lookahead.
bool IsShrFmla(std::uint16_t id) {
    return id == rec::kShrFmla || id == rec::kShrFmla4;
}

}  // namespace

// Bit 1 set means the upper 30 bits hold a signed integer, and the arithmetic shift keeps its
// sign. Otherwise they are the high 32 bits of a double whose low 32 bits are zero. Bit 0 then
// divides by 100: rk 0x0F gives 3, then 0.03.
double DecodeRk(std::uint32_t rk) {
    double value;
    if ((rk & 0x02) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if ((rk & 0x01) != 0) {
        value /= 100;
    }
    return value;
}

// Cell texts join the workbook's shared-string table, and the cell keeps the index it answers, as
// a LABELSST cell does.
std::uint32_t TXlsRecordReader::StoreText(const std::u16string& text) {
    return FWorkbook.SharedStrings.AddText(text);
}

void TXlsRecordReader::PlaceCell(std::uint32_t row, std::uint32_t column, std::uint16_t xf,
                                 TCell& cell) {
    // CurrentSheet may create the one sheet of a bare BIFF2 to BIFF4 file whose cells come before
    // any BOF.
    TSheet* sheet = FSheet != nullptr ? FSheet : CurrentSheet();
    if (sheet == nullptr) {
        return;  // a cell record outside any worksheet substream
    }
    // BIFF8 sheets hold 65,536 rows, those of BIFF2 to BIFF5 16,384; all of them 256 columns.
    const bool biff8 = FWorkbook.Version >= xvExcel97;
    const std::uint32_t rows = biff8 ? kBiff8Rows : kEarlierBiffRows;
    if (row >= rows || column >= kBiffColumns) {
        throw TException(Format("the cell %s (row %u, column %u) of sheet \"%s\" lies beyond the "
                                "%u rows and %u columns of a %s sheet: the record is damaged",
                                CellName(column, row).c_str(), row + 1, column + 1,
                                Utf16ToUtf8(sheet->Name).c_str(), rows, kBiffColumns,
                                biff8 ? "BIFF8" : "BIFF2 to BIFF5"));
    }
    // XF 15 only ever passes here after this resize, because the table then holds at least 16
    // entries.
    if (xf == kBiff2Xf && FWorkbook.Version <= xvExcel40 && FWorkbook.CellFormats.size() <= xf) {
        // BIFF2 cell records carry their formats themselves; BIFF3 and BIFF4 files that hold
        // them may have no XF records at all. Default XFs stand in, as for BIFF2 files.
        FWorkbook.CellFormats.resize(kBiff2Xf + 1);
    }
    const std::size_t formats = FWorkbook.CellFormats.size();
    // An XF past the table falls back to 15; with fewer than 16 formats, XF 20 against 10 formats
    // throws "List index out of bounds (15)".
    if (xf >= formats) {
        xf = 15;
        if (xf >= formats) {
            throw TException(Format("List index out of bounds (%d)", xf));
        }
    }
    // Narrowing is exact: the check above keeps the column below 256.
    cell.Column = static_cast<std::uint16_t>(column);
    cell.XF = xf;
    sheet->Cells.Store(row, cell);
}

void TXlsRecordReader::HandleDimensions() {
    TSheet* sheet = CurrentSheet();
    if (sheet == nullptr) {
        return;
    }
    TDimensions dimensions;
    // The layout is chosen by length, not version: a 14-byte body takes 32-bit rows, while a
    // 10-byte BIFF5 body or an 8-byte BIFF2 one takes the 16-bit words.
    if (FBody.size() >= 14) {
        // BIFF8: 32-bit rows.
        dimensions.FirstRow = LoadU32(&FBody[0]);
        dimensions.LastRowPlus1 = LoadU32(&FBody[4]);
        dimensions.FirstColumn = LoadU16(&FBody[8]);
        dimensions.LastColumnPlus1 = LoadU16(&FBody[10]);
    } else {
        // BIFF2 to BIFF5: five 16-bit words, the last reserved (absent in BIFF2).
        Need(8);
        dimensions.FirstRow = LoadU16(&FBody[0]);
        dimensions.LastRowPlus1 = LoadU16(&FBody[2]);
        dimensions.FirstColumn = LoadU16(&FBody[4]);
        dimensions.LastColumnPlus1 = LoadU16(&FBody[6]);
    }
    sheet->Dimensions = dimensions;
    sheet->HasDimensions = true;
}

void TXlsRecordReader::HandleMulBlank() {
    Need(6);
    const std::uint16_t row = LoadU16(&FBody[0]);
    const std::uint16_t first = LoadU16(&FBody[2]);
    // The body is row, first column, one XF word per cell and a closing last-column word, so a
    // 12-byte body gives 6 - 3 = 3 blanks. The closing word is not read; columns count from
    // `first`.
    const std::size_t count = FBody.size() / 2 - 3;
    for (std::size_t i = 0; i < count; ++i) {
        TCell cell;
        cell.Kind = TCellKind::Blank;
        PlaceCell(row, first + static_cast<std::uint32_t>(i), LoadU16(&FBody[4 + 2 * i]), cell);
    }
}

void TXlsRecordReader::HandleMulRk() {
    Need(6);
    const std::uint16_t row = LoadU16(&FBody[0]);
    const std::uint16_t first = LoadU16(&FBody[2]);
    // Each entry is an XF word and a 4-byte RK from offset 4, and 6 bytes go to the row, first and
    // last columns. An 18-byte body gives (18 - 6) / 6 = 2 entries, at offsets 4 and 10.
    const std::size_t count = (FBody.size() - 6) / 6;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &FBody[4 + 6 * i];
        TCell cell;
        cell.Kind = TCellKind::Float;
        cell.Number = DecodeRk(LoadU32(entry + 2));
        PlaceCell(row, first + static_cast<std::uint32_t>(i), LoadU16(entry), cell);
    }
}

std::uint16_t TXlsRecordReader::Biff2CellXf() {
    const TExcelVersion version = FWorkbook.Version;
    // Byte 1 of the attributes (offset 5): bits 0 to 5 the format index, 6 and 7 the font.
    const std::uint8_t format = FBody.size() > 5 ? (FBody[5] & 0x3F) : 0;
    // Format 0, or a version outside BIFF2.1 to BIFF4, keeps the default XF 15.
    if (format == 0 || version < xvExcel21 || version > xvExcel40) {
        return kBiff2Xf;
    }
    // One XF is made per format index and cached, so all cells of that format share it. A cached 0
    // means none yet, since made XFs are numbered from 16 upward. With 16 XFs, the first cell of
    // format 3 gets XF 16, and later ones reuse it.
    std::uint16_t& xf = FBiff2Xfs[format];
    if (xf == 0) {
        TCellFormats& formats = FWorkbook.CellFormats;
        if (formats.size() <= kBiff2Xf) {
            formats.resize(kBiff2Xf + 1);
        }
        // The new index must fit the 16-bit XF field of a cell.
        if (formats.size() >= 0xFFFF) {
            return kBiff2Xf;  // no XF index left for it
        }
        xf = static_cast<std::uint16_t>(formats.size());
        formats.push_back(TCellFormat{0, format});
    }
    return xf;
}

void TXlsRecordReader::HandleLabel(bool biff2) {
    TByteReader reader(FBody);
    const std::uint16_t row = reader.U16();
    const std::uint16_t column = reader.U16();
    std::u16string text;
    std::uint16_t xf;
    if (biff2) {
        // Skips the three attribute bytes; Biff2CellXf reads its byte at offset 5 straight from
        // the body, not through the reader.
        reader.Skip(3);
        xf = Biff2CellXf();
        const std::size_t count = reader.U8();
        text = Decode8(reader.Bytes(count));
    } else {
        xf = reader.U16();
        const std::size_t count = reader.U16();
        // In BIFF8 the option byte sits at offset 8, after row, column, XF and count. With nothing
        // left, 0xFF sends the read down the 8-bit path.
        const std::uint8_t options = reader.Remaining() > 0 ? FBody[8] : 0xFF;
        // A text longer than its record goes on in CONTINUE records: in BIFF8 each one begins
        // with its own option byte, before BIFF8 the bytes simply go on.
        TContinuedRecord rest(FBody.subspan(reader.Position()), FStream,
                              "The text of the cell runs past its record and no CONTINUE "
                              "record follows");
        // Only option 0 or 1 reads as an XLUnicodeString, and 1 means two-byte characters. Any
        // other value, and every record before BIFF8, reads `count` single bytes decoded through
        // the code page.
        if (FWorkbook.Version >= xvExcel97 && (options == 0 || options == 1)) {
            rest.U8();
            // A throwaway one-entry table collects the characters, which may span CONTINUE
            // records; entry 0 is the text.
            TSST2 scratch;
            rest.ReadChars(count, options == 1, scratch);
            text = scratch.Text(0);
        } else {
            text = Decode8(rest.Bytes(count));
        }
    }
    TCell cell;
    cell.Kind = TCellKind::String;
    cell.StringIndex = StoreText(text);
    PlaceCell(row, column, xf, cell);
}

void TXlsRecordReader::HandleBoolErr(std::size_t valueOffset, bool biff2) {
    // The value and its error flag come right after the XF: offset 6 from BIFF5 on, offset 7 in
    // BIFF2, where three attribute bytes stand in place of the XF word.
    Need(valueOffset + 2);
    const std::uint8_t value = FBody[valueOffset];
    const std::uint8_t isError = FBody[valueOffset + 1];
    TCell cell;
    if (isError == 0) {
        cell.Kind = TCellKind::Boolean;
        cell.Byte = value != 0 ? 1 : 0;
    } else {
        cell.Kind = TCellKind::Error;
        cell.Byte = ErrorIndex(value);
        // ErrorIndex answers 0 for an error code it does not know, and such a cell is refused.
        if (cell.Byte == 0) {
            throw TException("Invalid cell error value");
        }
    }
    PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), biff2 ? Biff2CellXf() : LoadU16(&FBody[4]),
              cell);
}

bool TXlsRecordReader::ReadFollowingString(std::u16string& text) {
    // The STRING record is consumed only when it is next and whole. Otherwise nothing is read, and
    // the caller places no cell.
    const std::uint16_t next = FStream.PeekId();
    if (next != rec::kString && next != rec::kString2) {
        return false;
    }
    TRecordHeader header;
    std::span<const std::uint8_t> body;
    if (!FStream.ReadRecord(header, body)) {
        return false;
    }
    if (header.Id == rec::kString2) {
        // BIFF2: a one-byte count.
        TByteReader reader(body);
        const std::size_t count = reader.U8();
        // A count larger than the BIFF2 record is clamped, so a short record yields shorter text
        // rather than an error.
        text = Decode8(reader.Bytes(std::min(count, reader.Remaining())));
        return true;
    }
    if (FWorkbook.Version >= xvExcel97) {
        // [MS-XLS] 2.4.268: an XLUnicodeString that may continue in CONTINUE records.
        TContinuedRecord reader(body, FStream, "CONTINUE record is missing in STRING");
        const std::uint16_t count = reader.U16();
        const bool wide = (reader.U8() & 0x01) != 0;
        TSST2 scratch;
        reader.ReadChars(count, wide, scratch);
        text = scratch.Text(0);
        return true;
    }
    // Before BIFF8 the characters of a long text go on in CONTINUE records without an option
    // byte; a text cut short where the records end keeps what they hold.
    TContinuedRecord reader(body, FStream, "CONTINUE record is missing in STRING");
    const std::size_t count = reader.U16();
    text = Decode8(reader.Bytes(count, true));
    return true;
}

void TXlsRecordReader::PlaceFormulaResult(std::uint32_t row, std::uint16_t column, std::uint16_t xf,
                                          const std::uint8_t* result, bool numberNeedsTokens,
                                          std::size_t tokenLength, bool isArray) {
    TCell cell;
    // Bytes 6 and 7 both 0xFF, with a type byte below 4, mark a non-number: 0 is text in a
    // following STRING record, 1 a boolean and 2 an error (each at byte 2), and 3 an empty text.
    // Any other 8 bytes are a double.
    if (result[0] < 4 && result[6] == 0xFF && result[7] == 0xFF) {
        switch (result[0]) {
            case 0: {
                // The STRING record must come before any SHRFMLA record.
                if (IsShrFmla(FStream.PeekId())) {
                    throw TException("Unxepected SHRFMLA");
                }
                std::u16string text;
                if (!ReadFollowingString(text)) {
                    return;  // no STRING record: no cell
                }
                cell.Kind = isArray ? TCellKind::StringArrayFormula : TCellKind::StringFormula;
                cell.StringIndex = StoreText(text);
                break;
            }
            case 1:
                cell.Kind = TCellKind::BooleanFormula;
                cell.Byte = result[2] != 0 ? 1 : 0;
                break;
            case 2:
                cell.Kind = TCellKind::ErrorFormula;
                cell.Byte = ErrorIndex(result[2]);
                break;
            default:
                cell.Kind = isArray ? TCellKind::StringArrayFormula : TCellKind::StringFormula;
                cell.StringIndex = StoreText(std::u16string());
                break;
        }
    } else {
        // Only BIFF5 to BIFF8 formulas pass true; there, a number with no tokens outside an array
        // places no cell.
        if (numberNeedsTokens && tokenLength == 0 && !isArray) {
            return;
        }
        cell.Kind = isArray ? TCellKind::NumberArrayFormula : TCellKind::NumberFormula;
        cell.Number = LoadF64(result);
    }
    PlaceCell(row, column, xf, cell);
}

void TXlsRecordReader::HandleFormula() {
    // The BIFF5 to BIFF8 layout is taken for identifier 0006h, or when the sheet's BOF gave lowest
    // version 6. BIFF3 and BIFF4 bodies put the token length at 16 and have no token bytes here.
    const bool biff8Layout = FHeader.Id == rec::kFormula || FLowestVersion == 6;
    Need(biff8Layout ? 22 : 18);
    const std::uint16_t row = LoadU16(&FBody[0]);
    const std::uint16_t column = LoadU16(&FBody[2]);
    const std::uint16_t xf = LoadU16(&FBody[4]);
    const std::uint8_t* result = &FBody[6];
    const std::uint16_t options = LoadU16(&FBody[14]);
    if (!biff8Layout) {
        // BIFF3 and BIFF4: no shared formulas; the result decides the kind.
        PlaceFormulaResult(row, column, xf, result, false, LoadU16(&FBody[16]), false);
        return;
    }
    const std::size_t tokenLength = LoadU16(&FBody[20]);
    std::span<const std::uint8_t> tokens = FBody.subspan(22);
    // Tokens are clipped to the declared length, so expToken never looks past them.
    if (tokens.size() > tokenLength) {
        tokens = tokens.first(tokenLength);
    }
    const bool expToken = !tokens.empty() && tokens[0] == 0x01;
    // Option bit 3 with a leading 01h token marks a shared-formula member. Ranges gather in
    // FSharedFormulas until EOF clears them, so later members find the range the first member's
    // SHRFMLA gave.
    if ((options & 0x0008) != 0 && expToken) {
        // A member of a shared formula: its SHRFMLA may follow right here.
        TRecordHeader header;
        std::span<const std::uint8_t> body;
        if (IsShrFmla(FStream.PeekId()) && FStream.ReadRecord(header, body)) {
            TByteReader reader(body);
            TRange range;
            range.FirstRow = reader.U16();
            range.LastRow = reader.U16();
            range.FirstColumn = reader.U8();
            range.LastColumn = reader.U8();
            FSharedFormulas.push_back(range);
        }
        // The leading token names the base cell by a 16-bit row and an 8-bit column. Some gathered
        // range must hold it, or the read fails.
        TByteReader ptg(tokens);
        ptg.Skip(1);
        const std::uint16_t baseRow = ptg.U16();
        const std::uint16_t baseColumn = ptg.U8();
        bool found = false;
        for (const TRange& range : FSharedFormulas) {
            if (range.Holds(baseRow, baseColumn)) {
                found = true;
                break;
            }
        }
        if (!found) {
            throw TException(Format("Fixup error in shared formula at C=%d,R=%d (%s)", column, row,
                                    CellName(column, row).c_str()));
        }
        PlaceFormulaResult(row, column, xf, result, true, tokenLength, false);
        return;
    }
    if (expToken) {
        // A member of an array formula: the ARRAY record follows its first cell.
        TRecordHeader header;
        std::span<const std::uint8_t> body;
        const std::uint16_t next = FStream.PeekId();
        // The first cell of an array is followed by its ARRAY record, which sets FArray. Later
        // cells are array members only while they lie in that range.
        if ((next == rec::kArray || next == rec::kArray2) && FStream.ReadRecord(header, body)) {
            TByteReader reader(body);
            FArray.FirstRow = reader.U16();
            FArray.LastRow = reader.U16();
            FArray.FirstColumn = reader.U8();
            FArray.LastColumn = reader.U8();
            FHasArray = true;
            PlaceFormulaResult(row, column, xf, result, true, tokenLength, true);
            return;
        }
        if (FHasArray && FArray.Holds(row, column)) {
            PlaceFormulaResult(row, column, xf, result, true, tokenLength, true);
            return;
        }
        // A tExp cell outside the current array ends it, so later cells are no longer matched
        // against it.
        FHasArray = false;
    }
    PlaceFormulaResult(row, column, xf, result, true, tokenLength, false);
}

void TXlsRecordReader::HandleBiff2Formula() {
    Need(17);
    const std::uint16_t row = LoadU16(&FBody[0]);
    const std::uint16_t column = LoadU16(&FBody[2]);
    // BIFF2 puts the result at offset 7, after three attribute bytes, and a one-byte token length
    // at 16. Passing false places numeric results whatever their length.
    PlaceFormulaResult(row, column, Biff2CellXf(), &FBody[7], false, FBody[16], false);
}

}  // namespace tavrio
