/*
 * Holds the sheets, shared strings and formats of an XLS workbook and answers per-cell questions
 * about them. OpenWorkbook and OpenWorkbookFromBytes clear the workbook, build a stream and pass
 * it to ReadStream, where TXlsRecordReader fills Sheets, SharedStrings, NumberFormats and
 * CellFormats. Finish then fixes each sheet's used range and builds FXfFormats, a per-XF cache
 * that RenderNumberInto, IsDateTimeXf and IsCalendarDayXf fill lazily on first use. The TSheet
 * accessors look a cell up with Find and switch on its kind: text comes from the shared string
 * table, and numbers go through the workbook's formatter by the cell's XF. Until Finish has run,
 * FXfFormats is empty, so every XF renders in the general form.
 */
#include "input/xls/XlsWorkbook.h"

#include <algorithm>
#include <cmath>

#include "input/xls/ExcelDateTime.h"
#include "input/xls/XLSStream.h"
#include "input/xls/XlsRecordReader.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

constexpr std::u16string_view kTrue = u"TRUE";
constexpr std::u16string_view kFalse = u"FALSE";

// The most rows and columns a sheet of these formats can hold; a declared extent beyond them
// is damage and is cut there, so a damaged DIMENSIONS record cannot make a sheet of billions
// of empty rows.
constexpr std::uint32_t kMaxDeclaredRows = 65536;
constexpr std::uint32_t kMaxDeclaredColumns = 256;

// A format index that no built-in rule applies to: numbers render by the format string alone.
constexpr int kNoFormatIndex = -1;

}  // namespace

// Turns an index from ErrorIndex into display text; any index of 8 or more falls back to entry 0,
// so 9 gives the same text as 0.
std::u16string_view ErrorText(std::uint8_t errorIndex) {
    static constexpr std::u16string_view kTexts[] = {u"[int] No error value",
                                                     u"#NULL!",
                                                     u"#DIV/0!",
                                                     u"#VALUE!",
                                                     u"#REF!",
                                                     u"#NAME?",
                                                     u"#NUM!",
                                                     u"#N/A"};
    return errorIndex < 8 ? kTexts[errorIndex] : kTexts[0];
}

// Maps a BIFF error code byte to an ErrorText index, with 0 for any code not listed; for example
// 0x07 gives 2, which is "#DIV/0!".
std::uint8_t ErrorIndex(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return 1;
        case 0x07:
            return 2;
        case 0x0F:
            return 3;
        case 0x17:
            return 4;
        case 0x1D:
            return 5;
        case 0x24:
            return 6;
        case 0x2A:
            return 7;
        default:
            return 0;
    }
}

TSheet::TSheet(const TXlsWorkbook& workbook, std::u16string name, int hidden)
    : Name(std::move(name)), Hidden(hidden), FWorkbook(&workbook) {}

// The used range merges the extent declared by DIMENSIONS, cut to the format's limits, with the
// extent of the stored cells; a sheet that has neither ends up as 0..0.
void TSheet::Finish() {
    Cells.Finish();
    std::int64_t firstRow = 0;
    std::int64_t lastRow = 0;
    std::int64_t firstColumn = 0;
    std::int64_t lastColumn = 0;
    if (HasDimensions) {
        firstRow = std::min<std::uint32_t>(Dimensions.FirstRow, kMaxDeclaredRows - 1);
        firstColumn = std::min<std::uint32_t>(Dimensions.FirstColumn, kMaxDeclaredColumns - 1);
        // Read as a signed number: a last row + 1 of 0 or "negative" declares no rows.
        const std::int64_t rowsPlus1 = static_cast<std::int32_t>(Dimensions.LastRowPlus1);
        lastRow =
            rowsPlus1 - 1 > 0 ? std::min<std::int64_t>(rowsPlus1 - 1, kMaxDeclaredRows - 1) : 0;
        const std::int64_t columnsPlus1 = Dimensions.LastColumnPlus1;
        lastColumn = columnsPlus1 - 1 > 0
                         ? std::min<std::int64_t>(columnsPlus1 - 1, kMaxDeclaredColumns - 1)
                         : 0;
    }
    if (!Cells.Empty()) {
        // Without a declared extent, the start comes from the cells, so the initial 0 does not
        // pull the first row or column down to 0.
        if (!HasDimensions) {
            firstRow = Cells.FirstRow();
            firstColumn = Cells.FirstColumn();
        }
        firstRow = std::min<std::int64_t>(firstRow, Cells.FirstRow());
        firstColumn = std::min<std::int64_t>(firstColumn, Cells.FirstColumn());
        lastRow = std::max<std::int64_t>(lastRow, Cells.LastRow());
        lastColumn = std::max<std::int64_t>(lastColumn, Cells.LastColumn());
    }
    // Taking the min keeps First at or below Last: a declared first row of 5 with no rows and no
    // cells gives 0..0 rather than 5..0.
    FirstUsedRow = static_cast<std::int32_t>(std::min(firstRow, lastRow));
    LastUsedRow = static_cast<std::int32_t>(lastRow);
    FirstUsedColumn = static_cast<std::int32_t>(std::min(firstColumn, lastColumn));
    LastUsedColumn = static_cast<std::int32_t>(lastColumn);
}

std::u16string TSheet::CellAsText(std::int32_t column, std::int32_t row) const {
    const TCell* cell = Find(column, row);
    return cell != nullptr ? TextOf(*cell) : std::u16string();
}

// Plain text without number formats: numbers use the general form, and booleans and errors use
// fixed words.
std::u16string TSheet::TextOf(const TCell& cellRef) const {
    const TCell* cell = &cellRef;
    switch (cell->Kind) {
        case TCellKind::Blank:
            return {};
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            return FWorkbook->GeneralNumber(cell->Number);
        case TCellKind::String:
        case TCellKind::StringFormula:
        case TCellKind::StringArrayFormula:
            return FWorkbook->SharedStrings.Text(cell->StringIndex);
        case TCellKind::Boolean:
        case TCellKind::BooleanFormula:
            return std::u16string(cell->Byte != 0 ? kTrue : kFalse);
        case TCellKind::Error:
        case TCellKind::ErrorFormula:
            return std::u16string(ErrorText(cell->Byte));
    }
    return {};
}

// A missing cell gives null but a blank cell gives integer 0; booleans become the integers 0 and
// 1, and errors become their text.
TVariant TSheet::CellAsVariant(std::int32_t column, std::int32_t row) const {
    const TCell* cell = Find(column, row);
    if (cell == nullptr) {
        return TNull{};
    }
    switch (cell->Kind) {
        case TCellKind::Blank:
            return std::int64_t{0};
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            return cell->Number;
        case TCellKind::String:
        case TCellKind::StringFormula:
        case TCellKind::StringArrayFormula:
            return FWorkbook->SharedStrings.Text(cell->StringIndex);
        case TCellKind::Boolean:
        case TCellKind::BooleanFormula:
            return std::int64_t{cell->Byte != 0 ? 1 : 0};
        case TCellKind::Error:
        case TCellKind::ErrorFormula:
            return std::u16string(ErrorText(cell->Byte));
    }
    return TNull{};
}

std::u16string TSheet::CellAsDisplayText(std::int32_t column, std::int32_t row) const {
    std::u16string out;
    CellAsDisplayTextInto(column, row, out);
    return out;
}

void TSheet::CellAsDisplayTextInto(std::int32_t column, std::int32_t row,
                                   std::u16string& out) const {
    // Cleared first, so a missing or blank cell leaves out empty and strings are appended to an
    // empty buffer.
    out.clear();
    const TCell* cell = Find(column, row);
    if (cell == nullptr) {
        return;
    }
    switch (cell->Kind) {
        case TCellKind::Blank:
            return;
        case TCellKind::String:
        case TCellKind::StringFormula:
        case TCellKind::StringArrayFormula:
            FWorkbook->SharedStrings.AppendText(cell->StringIndex, out);
            return;
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            FWorkbook->RenderNumberInto(cell->XF, cell->Number, out);
            return;
        default:
            out = TextOf(*cell);
            return;
    }
}

// Unlike CellAsDisplayTextInto, this appends to out without clearing it, so callers can build a
// row. Numbers are rendered into the FRendered member, which is reused by each call, and then
// converted to UTF-8.
void TSheet::AppendDisplayUtf8(std::int32_t column, std::int32_t row, std::string& out) const {
    const TCell* cell = Find(column, row);
    if (cell == nullptr) {
        return;
    }
    switch (cell->Kind) {
        case TCellKind::Blank:
            return;
        case TCellKind::String:
        case TCellKind::StringFormula:
        case TCellKind::StringArrayFormula:
            FWorkbook->SharedStrings.AppendUtf8(cell->StringIndex, out);
            return;
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            FWorkbook->RenderNumberInto(cell->XF, cell->Number, FRendered);
            AppendUtf16AsUtf8(out, FRendered);
            return;
        default:
            AppendUtf16AsUtf8(out, TextOf(*cell));
            return;
    }
}

// Returns only numeric kinds holding a finite value; strings, booleans, errors and blanks give
// nullptr.
const TCell* TSheet::NumberCell(std::int32_t column, std::int32_t row) const {
    const TCell* cell = Find(column, row);
    if (cell == nullptr) {
        return nullptr;
    }
    switch (cell->Kind) {
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            // A NaN or infinity in a damaged record displays as #NUM!, an error value.
            return std::isfinite(cell->Number) ? cell : nullptr;
        default:
            return nullptr;
    }
}

// True only for a finite number whose XF is a date or time format and which SerialIn1900System
// accepts. The 1904 flag is passed only when the format also shows a calendar day, so time-only
// formats are not shifted by the 1904 offset.
bool TSheet::CellAsDateSerial(std::int32_t column, std::int32_t row, double& serial) const {
    const TCell* cell = NumberCell(column, row);
    return cell != nullptr && FWorkbook->IsDateTimeXf(cell->XF) &&
           SerialIn1900System(cell->Number,
                              FWorkbook->Date1904 && FWorkbook->IsCalendarDayXf(cell->XF), serial);
}

bool TSheet::CellAsNumber(std::int32_t column, std::int32_t row, double& value) const {
    const TCell* cell = NumberCell(column, row);
    if (cell == nullptr) {
        return false;
    }
    value = cell->Number;
    return true;
}

TCellContent TSheet::CellContent(std::int32_t column, std::int32_t row) const {
    const TCell* cell = Find(column, row);
    if (cell == nullptr) {
        return TCellContent::Empty;
    }
    switch (cell->Kind) {
        case TCellKind::Blank:
            return TCellContent::Empty;
        case TCellKind::Float:
        case TCellKind::NumberFormula:
        case TCellKind::NumberArrayFormula:
            return TCellContent::Number;
        case TCellKind::String:
        case TCellKind::StringFormula:
        case TCellKind::StringArrayFormula:
            return TCellContent::Text;
        case TCellKind::Boolean:
        case TCellKind::BooleanFormula:
            return TCellContent::Logical;
        case TCellKind::Error:
        case TCellKind::ErrorFormula:
            return TCellContent::Error;
    }
    return TCellContent::Empty;
}

// Empty for a missing cell and for any XF that FormatCodeOfXf treats as general.
std::u16string TSheet::CellFormatCode(std::int32_t column, std::int32_t row) const {
    const TCell* cell = Find(column, row);
    return cell != nullptr ? std::u16string(FWorkbook->FormatCodeOfXf(cell->XF))
                           : std::u16string();
}

TXlsWorkbook::TXlsWorkbook(const TRegionalSettings& settings)
    : FFormatter(std::make_unique<TNumberFormatter>(settings)) {}

TXlsWorkbook::~TXlsWorkbook() = default;

// Resets everything a read fills in, so opening again on the same object does not mix two files.
void TXlsWorkbook::Clear() {
    Version = xvNone;
    Date1904 = false;
    CodePage = LegacyCodePage();
    Sheets.clear();
    SharedStrings.Clear();
    NumberFormats.Reset();
    CellFormats.clear();
    FontCount = 0;
    FXfFormats.clear();
    FFormatter->SetDate1904(false);
}

void TXlsWorkbook::OpenWorkbook() {
    Clear();
    TXLSStream stream = TXLSStream::FromFile(Utf16ToUtf8(Filename));
    ReadStream(stream);
}

void TXlsWorkbook::OpenWorkbookFromBytes(std::vector<std::uint8_t> bytes,
                                         const std::string& fileName) {
    Clear();
    Filename = Utf8ToUtf16(fileName);
    TXLSStream stream = TXLSStream::FromBytes(std::move(bytes), fileName);
    ReadStream(stream);
}

// Finish runs on both the error path and the success path, so a partly read workbook still gets
// used ranges and the XF cache. A source that changed during the read replaces the reader's own
// error.
void TXlsWorkbook::ReadStream(TXLSStream& stream) {
    Sheets.clear();
    Version = stream.Version();
    const auto changed = [this] {
        return TException(Format("The file \"%s\" changed while it was being read",
                                 Utf16ToUtf8(Filename).c_str()));
    };
    try {
        TXlsRecordReader reader(*this, stream);
        reader.Read();
    } catch (...) {
        Finish();
        if (!stream.SourceIntact()) {
            throw changed();
        }
        throw;
    }
    Finish();
    if (!stream.SourceIntact()) {
        throw changed();
    }
}

void TXlsWorkbook::Finish() {
    for (auto& sheet : Sheets) {
        sheet->Finish();
    }
    // A workbook with no sheets gets an empty "Sheet1", so callers always find at least one sheet.
    if (Sheets.empty()) {
        auto sheet = std::make_unique<TSheet>(*this, u"Sheet1", 0);
        sheet->Finish();
        Sheets.push_back(std::move(sheet));
    }
    FFormatter->SetDate1904(Date1904);
    FXfFormats.clear();
    FXfFormats.reserve(CellFormats.size());
    // BIFF2 to BIFF4 number their formats by the order of the FORMAT records, not by the
    // built-in table of later versions: the rules that table ties to some indexes (the user's
    // short date for 14, for one) do not hold for their own formats, whose strings alone say
    // how numbers show.
    const bool ownNumbering = Version >= xvExcel21 && Version <= xvExcel40;
    // For example, an Excel 4.0 file whose own FORMAT record is number 14 gets kNoFormatIndex, so
    // the formatter follows the string and not the built-in short-date rule for 14. Indexes that
    // no FORMAT record defined keep their number.
    for (const TCellFormat& xf : CellFormats) {
        const bool stringOnly = ownNumbering && NumberFormats.Defined(xf.FormatIndex);
        // Ready starts false so the format is prepared on its first render, and the -1 marks the
        // cached answer as not computed yet; the format string pointer from Find may be null.
        FXfFormats.push_back(TXfFormat{stringOnly ? kNoFormatIndex : xf.FormatIndex,
                                       NumberFormats.Find(xf.FormatIndex),
                                       false,
                                       {},
                                       -1});
    }
}

std::u16string TXlsWorkbook::RenderNumber(std::uint16_t xf, double value) const {
    std::u16string out;
    RenderNumberInto(xf, value, out);
    return out;
}

// XF 0, XFs outside the cache and XFs without a format string render in the general form. Any
// other XF is prepared once and kept in FXfFormats, which this const method fills as a cache.
void TXlsWorkbook::RenderNumberInto(std::uint16_t xf, double value, std::u16string& out) const {
    if (xf == 0 || xf >= FXfFormats.size() || FXfFormats[xf].FormatString == nullptr) {
        out = FFormatter->General(value);
        return;
    }
    TXfFormat& format = FXfFormats[xf];
    if (!format.Ready) {
        // Preparing depends on the index and the string, which stay fixed after Finish, so the
        // result stays valid until the next Finish rebuilds the cache.
        format.Prepared = FFormatter->Prepare(format.FormatIndex, *format.FormatString);
        format.Ready = true;
    }
    FFormatter->RenderInto(format.Prepared, *format.FormatString, value, out);
}

std::u16string_view TXlsWorkbook::FormatCodeOfXf(std::uint16_t xf) const {
    // The XFs that RenderNumberInto shows in the general form, and the general format named.
    if (xf == 0 || xf >= FXfFormats.size() || FXfFormats[xf].FormatString == nullptr ||
        IsGeneralWord(*FXfFormats[xf].FormatString)) {
        return {};
    }
    return *FXfFormats[xf].FormatString;
}

bool TXlsWorkbook::IsDateTimeXf(std::uint16_t xf) const {
    // The XFs that RenderNumberInto shows in the general form.
    if (xf == 0 || xf >= FXfFormats.size() || FXfFormats[xf].FormatString == nullptr) {
        return false;
    }
    TXfFormat& format = FXfFormats[xf];
    // A negative value means not yet asked; the formatter's answer is stored as 0 or 1, so each XF
    // is checked at most once.
    if (format.DateTime < 0) {
        format.DateTime =
            FFormatter->IsDateTimeFormat(format.FormatIndex, *format.FormatString) ? 1 : 0;
    }
    return format.DateTime != 0;
}

bool TXlsWorkbook::IsCalendarDayXf(std::uint16_t xf) const {
    if (!IsDateTimeXf(xf)) {
        return false;
    }
    // Reached only after IsDateTimeXf is true, which has already ensured that xf is inside the
    // cache and has a format string.
    TXfFormat& format = FXfFormats[xf];
    if (format.CalendarDay < 0) {
        format.CalendarDay =
            FFormatter->ShowsCalendarDay(format.FormatIndex, *format.FormatString) ? 1 : 0;
    }
    return format.CalendarDay != 0;
}

}  // namespace tavrio
