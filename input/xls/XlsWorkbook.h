#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/ExcelObject.h"
#include "input/xls/CellValues.h"
#include "input/xls/ExcelVersion.h"
#include "input/xls/NumberFormats.h"
#include "input/xls/NumberFormatter.h"
#include "input/xls/SharedStrings.h"
#include "platform/RegionalSettings.h"
#include "platform/TextConvert.h"
#include "platform/Variant.h"

namespace tavrio {

class TXlsWorkbook;
class TXLSStream;

// A sheet's DIMENSIONS record in the BIFF8 layout: first row, last row + 1, first column, last
// column + 1 (all zero until a DIMENSIONS record is read).
struct TDimensions {
    std::uint32_t FirstRow = 0;
    std::uint32_t LastRowPlus1 = 0;
    std::uint16_t FirstColumn = 0;
    std::uint16_t LastColumnPlus1 = 0;
};

// One worksheet: its name, its cells and its used range. The cell operations take a 0-based
// column and row, in that order, and never raise for an absent cell.
class TSheet {
public:
    TSheet(const TXlsWorkbook& workbook, std::u16string name, int hidden);

    std::u16string Name;
    int Hidden = 0;  // 0 visible, 1 hidden, 2 very hidden; read like visible ones
    TCellValues Cells;
    TDimensions Dimensions;
    bool HasDimensions = false;
    // The used range, 0-based: the union of the declared DIMENSIONS and the stored cells, so no
    // stored value is out of reach.
    std::int32_t FirstUsedRow = 0;
    std::int32_t LastUsedRow = 0;
    std::int32_t FirstUsedColumn = 0;
    std::int32_t LastUsedColumn = 0;

    const TCell* Find(std::int32_t column, std::int32_t row) const {
        if (column < 0 || column > 0xFFFF || row < 0) {
            return nullptr;
        }
        return Cells.Find(static_cast<std::uint16_t>(column), static_cast<std::uint32_t>(row));
    }
    // Unformatted text: numbers in the general form.
    std::u16string CellAsText(std::int32_t column, std::int32_t row) const;
    TVariant CellAsVariant(std::int32_t column, std::int32_t row) const;
    // The text as displayed: numbers rendered with the cell's number format.
    std::u16string CellAsDisplayText(std::int32_t column, std::int32_t row) const;
    // CellAsDisplayText into `out`, replacing what it held and keeping its room.
    void CellAsDisplayTextInto(std::int32_t column, std::int32_t row, std::u16string& out) const;
    // Appends CellAsDisplayText as UTF-8; shared strings are converted once per workbook.
    void AppendDisplayUtf8(std::int32_t column, std::int32_t row, std::string& out) const;
    // The serial (1900 date system) of a number or number formula shown as a date or time;
    // false, leaving `serial` as it was, for every other cell (see TExcelObject's
    // GetCellDateSerial).
    bool CellAsDateSerial(std::int32_t column, std::int32_t row, double& serial) const;
    // The finite number of a number or number formula, whatever its XF; false, leaving `value`
    // as it was, for every other cell (see TExcelObject's GetCellNumber).
    bool CellAsNumber(std::int32_t column, std::int32_t row, double& value) const;
    // What the cell holds (see TExcelObject's GetCellContent).
    TCellContent CellContent(std::int32_t column, std::int32_t row) const;
    // The number format code of the cell's XF, empty for General (see TExcelObject's
    // GetCellFormatCode).
    std::u16string CellFormatCode(std::int32_t column, std::int32_t row) const;

    // Called once the sheet's records are read: orders the cells and sets the used range.
    void Finish();

private:
    std::u16string TextOf(const TCell& cell) const;
    // The cell when it holds a finite number (a number, or a formula's number result).
    const TCell* NumberCell(std::int32_t column, std::int32_t row) const;

    const TXlsWorkbook* FWorkbook;
    // Where AppendDisplayUtf8 renders numbers before they become UTF-8.
    mutable std::u16string FRendered;
};

// The error texts of cells by error index 0 to 7.
std::u16string_view ErrorText(std::uint8_t errorIndex);
// The error index of a BOOLERR or formula error code: 00h 1, 07h 2, 0Fh 3, 17h 4, 1Dh 5, 24h 6,
// 2Ah 7, other codes 0.
std::uint8_t ErrorIndex(std::uint8_t code);

// A whole .xls workbook read into memory: its sheets, shared strings, number formats and XFs.
// OpenWorkbook reads it at once and discards whatever the object held; afterwards every
// question is answered from memory. Text of cells is UTF-16; the number-format rendering uses
// the regional settings given at construction and the workbook's date system.
class TXlsWorkbook {
public:
    explicit TXlsWorkbook(const TRegionalSettings& settings);
    ~TXlsWorkbook();
    TXlsWorkbook(const TXlsWorkbook&) = delete;
    TXlsWorkbook& operator=(const TXlsWorkbook&) = delete;

    std::u16string Filename;
    TExcelVersion Version = xvNone;
    bool Date1904 = false;
    // The code page of 8-bit text in BIFF2 to BIFF5 streams: the CODEPAGE record's, else the
    // user's legacy code page.
    TCodePage CodePage = 1252;
    std::vector<std::unique_ptr<TSheet>> Sheets;
    TSST2 SharedStrings;
    TNumberFormats NumberFormats;
    TCellFormats CellFormats;
    std::size_t FontCount = 0;

    // Reads the file named by Filename. Errors of the container are raised as they are; errors
    // while reading records are wrapped with the record number, identifier and offset.
    void OpenWorkbook();
    // The same over the bytes of a file in memory.
    void OpenWorkbookFromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName);
    // Reads a workbook stream (bare record stream; tests).
    void ReadStream(TXLSStream& stream);

    void Clear();

    // Rendering of numbers for CellAsDisplayText and CellAsText.
    std::u16string RenderNumber(std::uint16_t xf, double value) const;
    // The same text into `out`, which is emptied first.
    void RenderNumberInto(std::uint16_t xf, double value, std::u16string& out) const;
    std::u16string GeneralNumber(double value) const { return FFormatter->General(value); }
    // Whether RenderNumber shows numbers of this XF as a date or time; decided once per XF.
    bool IsDateTimeXf(std::uint16_t xf) const;
    // Whether the date or time format of the XF shows a day of the calendar (not only a time of
    // day or a duration): only such serials move between the date systems.
    bool IsCalendarDayXf(std::uint16_t xf) const;
    // The format string RenderNumber uses for an XF: empty for General, XF 0 and an XF or
    // format index the workbook does not hold.
    std::u16string_view FormatCodeOfXf(std::uint16_t xf) const;
    TNumberFormatter& Formatter() const { return *FFormatter; }

private:
    void Finish();
    struct TXfFormat {
        int FormatIndex;
        const std::u16string* FormatString;
        // Resolved on first use.
        bool Ready = false;
        TNumberFormatter::TPrepared Prepared;
        // Whether the format shows a date or time: -1 not known yet, 0 no, 1 yes.
        std::int8_t DateTime = -1;
        // Whether that date or time shows a calendar day, the same way.
        std::int8_t CalendarDay = -1;
    };

    std::unique_ptr<TNumberFormatter> FFormatter;
    mutable std::vector<TXfFormat> FXfFormats;
};

}  // namespace tavrio
