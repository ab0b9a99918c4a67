#include "input/xls/XlsRecordReader.h"

#include <algorithm>

#include "input/xls/ByteReader.h"
#include "input/xls/ContinuedRecord.h"
#include "input/xls/XlsWorkbook.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// BOF substream types ([MS-XLS] 2.4.21).
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kVisualBasic = 0x0006;
constexpr std::uint16_t kWorksheet = 0x0010;
constexpr std::uint16_t kChart = 0x0020;
constexpr std::uint16_t kMacroSheet = 0x0040;
constexpr std::uint16_t kWorkspace = 0x0100;

// BOF of BIFF2 (0009h), BIFF3 (0209h), BIFF4 (0409h) and BIFF5 to BIFF8 (0809h). Other
// identifiers whose low byte is 09h are chart records (1009h), not substream starts.
bool IsBof(std::uint16_t id) {
    return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
}

}  // namespace

TXlsRecordReader::TXlsRecordReader(TXlsWorkbook& workbook, TXLSStream& stream)
    : FWorkbook(workbook), FStream(stream) {}

void TXlsRecordReader::Read() {
    if (FWorkbook.Version <= xvExcel21) {
        // BIFF2 cells carry their formats themselves; these stand for them (cells use XF 15).
        FWorkbook.CellFormats.assign(16, TCellFormat{});
    }
    while (!FDone) {
        FRecordStart = FStream.Position();
        if (FStream.ReadHeader(FHeader) < 4) {
            CheckEnded();
            break;
        }
        try {
            if ((FHeader.Id & 0x8000) != 0) {
                throw TException("Bad record in file");
            }
            if (!FStream.HasBytes(FHeader.Length)) {
                // A length that runs past the stream is damage (a record cut short, or a
                // length field that no longer matches its record): what follows it cannot be
                // trusted.
                throw TException(Format(
                    "the record's length of %u bytes runs past the end of the workbook stream "
                    "(%zu bytes remain)%s",
                    static_cast<unsigned>(FHeader.Length), FStream.Remaining(),
                    FSheet != nullptr ? (" in sheet \"" + Utf16ToUtf8(FSheet->Name) + "\"").c_str()
                                      : ""));
            }
            FBody = FStream.ReadBody(FHeader.Length);
            if (FInCustomView) {
                if (FHeader.Id == rec::kUserSViewEnd) {
                    FInCustomView = false;
                }
                continue;
            }
            Dispatch();
        } catch (const std::exception& error) {
            // ": " joins the two halves, so the message stays one readable line on a terminal,
            // in a log file and in a message box alike.
            throw TException(Format("Error on reading record # %d, %.4X Offs: %.8X: ", FRecordCount,
                                    FHeader.Id, static_cast<unsigned>(FStream.Position())) +
                             error.what());
        }
        ++FRecordCount;
    }
}

std::string TXlsRecordReader::EntryName(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FNames.size()) {
        return {};
    }
    return Utf16ToUtf8(FNames[static_cast<std::size_t>(index)].Name);
}

void TXlsRecordReader::CheckEnded() const {
    const auto end = static_cast<unsigned>(FStream.Size());
    if (FInSubstream && FSheet != nullptr) {
        throw TException(
            Format("The workbook stream ends at offset %.8X inside sheet \"%s\", "
                   "before its EOF record: the file is damaged or cut short",
                   end, Utf16ToUtf8(FSheet->Name).c_str()));
    }
    if (FInGlobals) {
        throw TException(
            Format("The workbook stream ends at offset %.8X inside the workbook "
                   "globals, before their EOF record: the file is damaged or cut "
                   "short",
                   end));
    }
    if (!FNames.empty() && FSubstream + 1 < static_cast<std::int32_t>(FNames.size())) {
        const TBoundSheet& next = FNames[static_cast<std::size_t>(FSubstream + 1)];
        throw TException(
            Format("The workbook stream ends at offset %.8X before sheet \"%s\" "
                   "begins (the sheet list puts its BOF record at offset %.8X): the "
                   "file is damaged or cut short",
                   end, Utf16ToUtf8(next.Name).c_str(), static_cast<unsigned>(next.Offset)));
    }
    if (FInSubstream) {
        throw TException(
            Format("The workbook stream ends at offset %.8X before the EOF record "
                   "of its substream: the file is damaged or cut short",
                   end));
    }
}

void TXlsRecordReader::CheckBofOffset() const {
    const std::int32_t next = FSubstream + 1;
    if (next < 0 || next >= static_cast<std::int32_t>(FNames.size())) {
        return;
    }
    // Substreams are matched to the sheet list by their order. A BOF that lies where a later
    // entry's substream begins means that this entry's substream was lost: damage swallowed
    // its BOF. Offsets that are merely off (some writers count them from elsewhere, some
    // leave them 0) do not change the order and are let pass.
    for (std::size_t later = static_cast<std::size_t>(next) + 1; later < FNames.size(); ++later) {
        const std::uint32_t offset = FNames[later].Offset;
        if (offset != 0 && offset <= FRecordStart) {
            throw TException(Format(
                "sheet \"%s\" has no BOF record where the sheet list puts it (offset %.8X): the "
                "next BOF record lies at offset %.8X, where sheet \"%s\" begins",
                EntryName(next).c_str(),
                static_cast<unsigned>(FNames[static_cast<std::size_t>(next)].Offset),
                static_cast<unsigned>(FRecordStart),
                EntryName(static_cast<std::int32_t>(later)).c_str()));
        }
    }
}

void TXlsRecordReader::Need(std::size_t length) const {
    if (FBody.size() < length) {
        throw TException(Format("The record is too short: %zu bytes where %zu are needed",
                                FBody.size(), length));
    }
}

void TXlsRecordReader::Dispatch() {
    const std::uint16_t id = FHeader.Id;
    if (IsBof(id)) {
        HandleBof();
        return;
    }
    const TExcelVersion version = FWorkbook.Version;
    switch (id) {
        case rec::kEof:
            HandleEof();
            break;
        case rec::kDimensions2:
            // Judged by the container's version: a "Book" stream ignores it even when its
            // records are BIFF8 ones.
            if (FStream.Version() == xvExcel50 || version == xvExcel50 || FGlobalsSignature) {
                break;
            }
            if (version >= xvExcel97) {
                throw TException(Format("[int] Unknown default record %.4X", id));
            }
            HandleDimensions();
            break;
        case rec::kDimensions:
            HandleDimensions();
            break;
        case rec::kBlank: {
            Need(6);
            TCell cell;
            cell.Kind = TCellKind::Blank;
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), LoadU16(&FBody[4]), cell);
            break;
        }
        case rec::kMulBlank:
            HandleMulBlank();
            break;
        case rec::kNumber: {
            Need(14);
            TCell cell;
            cell.Kind = TCellKind::Float;
            cell.Number = LoadF64(&FBody[6]);
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), LoadU16(&FBody[4]), cell);
            break;
        }
        case rec::kRk:
        case rec::kRk2: {
            Need(10);
            TCell cell;
            cell.Kind = TCellKind::Float;
            cell.Number = DecodeRk(LoadU32(&FBody[6]));
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), LoadU16(&FBody[4]), cell);
            break;
        }
        case rec::kMulRk:
            HandleMulRk();
            break;
        case rec::kLabelSst: {
            Need(10);
            const std::uint32_t index = LoadU32(&FBody[6]);
            if (!FWorkbook.SharedStrings.Contains(index)) {
                throw TException(
                    Format("Read error at %.8u", static_cast<unsigned>(FStream.Position())));
            }
            TCell cell;
            cell.Kind = TCellKind::String;
            cell.StringIndex = index;
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), LoadU16(&FBody[4]), cell);
            break;
        }
        case rec::kLabel:
        case rec::kRString:
            HandleLabel(false);
            break;
        case rec::kBoolErr:
            HandleBoolErr(6, false);
            break;
        case rec::kFormula:
            // 0006h is BIFF2's FORMULA; BIFF3 and BIFF4 files may still carry it.
            if (version <= xvExcel40) {
                HandleBiff2Formula();
            } else {
                HandleFormula();
            }
            break;
        case rec::kFormula3:
        case rec::kFormula4:
            HandleFormula();
            break;
        case rec::kInteger2: {
            Need(9);
            TCell cell;
            cell.Kind = TCellKind::Float;
            cell.Number = LoadU16(&FBody[7]);
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), Biff2CellXf(), cell);
            break;
        }
        case rec::kNumber2: {
            Need(15);
            TCell cell;
            cell.Kind = TCellKind::Float;
            cell.Number = LoadF64(&FBody[7]);
            PlaceCell(LoadU16(&FBody[0]), LoadU16(&FBody[2]), Biff2CellXf(), cell);
            break;
        }
        case rec::kLabel2:
            HandleLabel(true);
            break;
        case rec::kBoolErr2:
            if (version <= xvExcel40) {
                HandleBoolErr(7, true);
            }
            break;
        case rec::kIndex:
        case rec::kExtSst:
        case rec::kDbCell:
        case rec::kMergedCells:
        case rec::kUserBView:
        case rec::kUserSViewEnd:
            break;
        case rec::kUserSViewBegin:
            FInCustomView = true;
            break;
        case rec::kBoundSheet:
            HandleBoundSheet();
            break;
        case rec::kSst:
            HandleSst();
            break;
        case rec::kFormat:
            HandleFormat();
            break;
        case rec::kFormat2:
            // The FORMAT record of BIFF2 and BIFF3.
            if (version >= xvExcel21 && version <= xvExcel40) {
                HandleOldFormat();
            }
            break;
        case rec::kXf:
        case rec::kXf3:
        case rec::kXf4:
            HandleXf();
            break;
        case rec::kFont:
        case rec::kFont3:
            HandleFont();
            break;
        case rec::kDateMode:
            Need(2);
            FWorkbook.Date1904 = LoadU16(&FBody[0]) != 0;
            break;
        case rec::kCodePage:
            Need(2);
            FWorkbook.CodePage = LoadU16(&FBody[0]);
            break;
        case rec::kFilePass:
            HandleFilePass();
            break;
        default:
            // Records that do not bear on sheet names, extents or cell values.
            break;
    }
}

// --- Substreams -------------------------------------------------------------------------------

void TXlsRecordReader::HandleBof() {
    const std::uint16_t type = FBody.size() >= 4 ? LoadU16(&FBody[2]) : 0;
    if (FInSubstream && type == kChart) {
        // An embedded chart inside a sheet: its records, BOF to EOF, are no sheet.
        SkipSubstream();
        return;
    }
    const bool wasInSubstream = FInSubstream;
    if (!wasInSubstream && type != kGlobals) {
        CheckBofOffset();
    }
    FInSubstream = true;
    if (!wasInSubstream || type == kGlobals) {
        FInGlobals = type == kGlobals;
    }
    const std::uint32_t lowestVersion = FBody.size() >= 16 ? LoadU32(&FBody[12]) : 0;
    switch (type) {
        case kGlobals:
            if (FBody.size() > 256) {
                throw TException("Invalid BOF size");
            }
            if (FWorkbook.Version >= xvExcel50 && FBody.size() >= 2) {
                // The stream's name gives the version, but writers put BIFF8 records in a
                // "Book" stream and BIFF5 records in a "Workbook" one: the globals BOF says
                // which layout the records have.
                const std::uint16_t biff = LoadU16(&FBody[0]);
                if (biff == 0x0600) {
                    FWorkbook.Version = xvExcel97;
                } else if (biff == 0x0500) {
                    FWorkbook.Version = xvExcel50;
                }
            }
            FGlobalsSignature = FBody.size() >= 16 && LoadU16(&FBody[6]) == 1998 &&
                                LoadU32(&FBody[8]) == 0 && LoadU32(&FBody[12]) == 6;
            break;
        case kWorksheet:
        case kVisualBasic:
        case kMacroSheet:
            StartSheet(lowestVersion);
            break;
        case kChart:
            ++FSubstream;
            SkipSubstream();
            FInSubstream = false;
            if (FNames.empty() || FSubstream >= static_cast<std::int32_t>(FNames.size()) - 1) {
                FDone = true;
            }
            break;
        case kWorkspace:
            throw TException("BIFF4 Workbook unhandled");
        default:
            if (!wasInSubstream && FSubstream + 1 < static_cast<std::int32_t>(FNames.size()) &&
                FNames[static_cast<std::size_t>(FSubstream + 1)].Type == 0 &&
                FWorkbook.Version >= xvExcel50) {
                // The sheet list says a worksheet begins here: a BOF of another kind is damage,
                // and passing over it would lose the sheet's rows without a word.
                throw TException(Format(
                    "sheet \"%s\" is a worksheet, yet its BOF record at offset %.8X gives the "
                    "substream type %.4X",
                    EntryName(FSubstream + 1).c_str(), static_cast<unsigned>(FRecordStart),
                    static_cast<unsigned>(type)));
            }
            if (!wasInSubstream && !FNames.empty() && FWorkbook.Version >= xvExcel50) {
                // A substream of a kind without cells (some writers' chart sheets carry other
                // type words) still takes its entry of the sheet list.
                ++FSubstream;
                SkipSubstream();
                FInSubstream = false;
                if (FSubstream >= static_cast<std::int32_t>(FNames.size()) - 1) {
                    FDone = true;
                }
            }
            break;
    }
}

void TXlsRecordReader::StartSheet(std::uint32_t lowestVersion) {
    ++FSubstream;
    ++FSheetIndex;
    std::u16string name;
    int state = 0;
    if (FWorkbook.Version >= xvExcel50 && FSubstream < static_cast<std::int32_t>(FNames.size())) {
        name = FNames[static_cast<std::size_t>(FSubstream)].Name;
        state = FNames[static_cast<std::size_t>(FSubstream)].State;
    } else if (FWorkbook.Version >= xvExcel50) {
        name = Utf8ToUtf16(Format("Sheet%d", FSubstream + 1));
    } else {
        name = u"Sheet1";
    }
    // Names compare after upper-casing a to z; a set keeps a workbook of many sheets linear.
    std::u16string upper = name;
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 0x20);
        }
    }
    if (!FSheetNames.insert(std::move(upper)).second) {
        throw TException("Sheet name \"" + Utf16ToUtf8(name) + "\" allready exists");
    }
    FWorkbook.Sheets.push_back(std::make_unique<TSheet>(FWorkbook, std::move(name), state));
    FSheet = FWorkbook.Sheets.back().get();
    FLowestVersion = lowestVersion;
}

TSheet* TXlsRecordReader::CurrentSheet() {
    if (FSheet == nullptr && FWorkbook.Version < xvExcel50 && FWorkbook.Sheets.empty()) {
        // A bare file whose cells come without a BOF: they still belong to its one sheet.
        FWorkbook.Sheets.push_back(std::make_unique<TSheet>(FWorkbook, u"Sheet1", 0));
        FSheetNames.insert(u"SHEET1");
        FSheet = FWorkbook.Sheets.back().get();
    }
    return FSheet;
}

void TXlsRecordReader::SkipSubstream() {
    int depth = 1;
    TRecordHeader header;
    std::span<const std::uint8_t> body;
    while (depth > 0 && FStream.ReadRecord(header, body)) {
        ++FRecordCount;
        if (IsBof(header.Id)) {
            ++depth;
        } else if (header.Id == rec::kEof) {
            --depth;
        }
    }
    if (depth > 0) {
        const std::string where = FSheet != nullptr
                                      ? " in sheet \"" + Utf16ToUtf8(FSheet->Name) + "\""
                                      : " of sheet \"" + EntryName(FSubstream) + "\"";
        throw TException(
            Format("the chart%s that begins here runs past the end of the workbook "
                   "stream (%zu bytes) without its EOF record",
                   where.c_str(), FStream.Size()));
    }
}

void TXlsRecordReader::ReleaseFormulaState() {
    FSharedFormulas.clear();
    FHasArray = false;
}

void TXlsRecordReader::HandleEof() {
    ReleaseFormulaState();
    if (FInGlobals && FNames.empty() && FWorkbook.Version >= xvExcel50 && IsBof(FStream.PeekId())) {
        // Without a sheet list the read would end here and drop the sheets that follow.
        throw TException(
            Format("the workbook globals list no sheet, yet a substream begins "
                   "after them at offset %.8X",
                   static_cast<unsigned>(FStream.Position())));
    }
    FInGlobals = false;
    FInSubstream = false;
    FSheet = nullptr;
    if (FNames.empty() || FSubstream >= static_cast<std::int32_t>(FNames.size()) - 1) {
        FDone = true;
    }
}

// --- Globals ----------------------------------------------------------------------------------

std::u16string TXlsRecordReader::Decode8(std::span<const std::uint8_t> bytes) const {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] >= 0x80) {
            return DecodeCodePage(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                FWorkbook.CodePage);
        }
        text[i] = bytes[i];
    }
    return text;
}

void TXlsRecordReader::HandleBoundSheet() {
    TByteReader reader(FBody);
    TBoundSheet entry{};
    entry.Offset = reader.U32();
    if (FBody.size() >= 6) {
        entry.Type = FBody[5];
    }
    if (FWorkbook.Version >= xvExcel97) {
        reader.Seek(4);
        entry.State = reader.U8() & 0x03;
        reader.Skip(1);
        const std::size_t count = reader.U8();
        const std::uint8_t options = reader.U8();
        if ((options & 0x01) != 0) {
            std::span<const std::uint8_t> chars = reader.Bytes(2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                entry.Name.push_back(static_cast<char16_t>(LoadU16(&chars[2 * i])));
            }
        } else {
            entry.Name = WidenBytes(
                std::string_view(reinterpret_cast<const char*>(reader.Bytes(count).data()), count));
        }
    } else {
        reader.Seek(4);
        entry.State = (reader.U16() >> 8) & 0x03;
        const std::size_t count = reader.U8();
        entry.Name = Decode8(reader.Bytes(count));
    }
    FNames.push_back(std::move(entry));
}

void TXlsRecordReader::HandleSst() {
    static constexpr const char* kMissing = "CONTINUE record is missing in SST";
    TContinuedRecord sst(FBody, FStream, kMissing);
    TSST2& strings = FWorkbook.SharedStrings;
    sst.U32();  // total count of references
    const std::uint32_t unique = sst.U32();
    // Every string takes at least 3 bytes: no more can follow than the stream can hold.
    strings.Reserve(std::min<std::size_t>(unique, FStream.Remaining() / 3 + FBody.size() / 3), 0);
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (sst.Left() == 0 && !sst.TryNext()) {
            // The count promised more strings than the records hold; the table ends here.
            break;
        }
        const std::uint16_t count = sst.U16();
        const std::uint8_t options = sst.U8();
        switch (options) {
            case 0:
            case 1:
            case 4:
            case 5:
            case 8:
            case 9:
            case 12:
            case 13:
                break;
            default:
                throw TException(Format("STT: Unhandled string type in Read (%.2X)", options));
        }
        const std::uint16_t runs = (options & 0x08) != 0 ? sst.U16() : 0;
        const std::uint32_t phonetic = (options & 0x04) != 0 ? sst.U32() : 0;
        sst.ReadChars(count, (options & 0x01) != 0, strings);
        // Rich-text runs (character position, font) and phonetic data do not change the
        // text; a run naming a font the workbook lacks only loses its formatting.
        sst.Skip(4 * static_cast<std::uint64_t>(runs) + phonetic);
    }
}

void TXlsRecordReader::HandleFormat() {
    if (FWorkbook.Version >= xvExcel21 && FWorkbook.Version <= xvExcel40) {
        HandleOldFormat();
        return;
    }
    TByteReader reader(FBody);
    const std::uint16_t index = reader.U16();
    std::u16string text;
    if (FWorkbook.Version >= xvExcel97) {
        const std::size_t count = reader.U16();
        const std::uint8_t options = reader.U8();
        if ((options & 0x01) != 0) {
            std::span<const std::uint8_t> chars = reader.Bytes(2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                text.push_back(static_cast<char16_t>(LoadU16(&chars[2 * i])));
            }
        } else {
            text = WidenBytes(
                std::string_view(reinterpret_cast<const char*>(reader.Bytes(count).data()), count));
        }
    } else {
        const std::size_t count = reader.U8();
        text = Decode8(reader.Bytes(count));
    }
    FWorkbook.NumberFormats.Define(index, std::move(text));
}

void TXlsRecordReader::HandleOldFormat() {
    // Before BIFF5 a FORMAT record carries no index: the records are numbered 0, 1, 2, ... in
    // the order they appear, and XFs and BIFF2 cells name formats by that number. BIFF4's
    // record (041Eh) has two unused bytes before the string, BIFF2's and BIFF3's (001Eh) none.
    TByteReader reader(FBody);
    if (FHeader.Id == rec::kFormat) {
        reader.Skip(2);
    }
    const std::size_t count = reader.U8();
    std::u16string text = Decode8(reader.Bytes(count));
    if (FOldFormatCount <= 0xFFFF) {
        FWorkbook.NumberFormats.Define(static_cast<std::uint16_t>(FOldFormatCount),
                                       std::move(text));
        ++FOldFormatCount;
    }
}

void TXlsRecordReader::HandleXf() {
    const TExcelVersion version = FWorkbook.Version;
    TCellFormat xf;
    if (version >= xvExcel50) {
        Need(4);
        xf.Font = LoadU16(&FBody[0]);
        xf.FormatIndex = LoadU16(&FBody[2]);
    } else if (version >= xvExcel30) {
        // BIFF3 (0243h) and BIFF4 (0443h): the font index is byte 0, the format index byte 1.
        // A record too short to hold them stands for the default XF, as such records always
        // did.
        if (FBody.size() >= 2) {
            xf.Font = FBody[0];
            xf.FormatIndex = FBody[1];
        }
    } else {
        return;
    }
    // An XF may name a format that neither a FORMAT record nor the built-in table has (some
    // writers leave the record out): only the look of its numbers is at stake, so its cells
    // show in the general form and the workbook still reads.
    FWorkbook.NumberFormats.Use(xf.FormatIndex);
    FWorkbook.CellFormats.push_back(xf);
}

void TXlsRecordReader::HandleFont() {
    ++FWorkbook.FontCount;
    if (FWorkbook.FontCount == 4) {
        // There is no font index 4: the fifth FONT record is font 5.
        ++FWorkbook.FontCount;
    }
}

void TXlsRecordReader::HandleFilePass() {
    if (FWorkbook.Version < xvExcel97) {
        // BIFF2 to BIFF5 know only the XOR obfuscation.
        throw TException("File encrypted with non-standard key. French?");
    }
    const std::uint16_t type = FBody.size() >= 2 ? LoadU16(&FBody[0]) : 0xFFFF;
    if (type == 0) {
        throw TException("File encrypted with non-standard key. French?");
    }
    if (type != 1) {
        throw TException("Can not read file, unknown type of encryption.");
    }
    throw TException("File is encrypted. Password required.");
}

}  // namespace tavrio
