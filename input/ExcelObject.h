#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/TextConvert.h"
#include "platform/Variant.h"

namespace tavrio {

// What a cell holds, as a copy of the cell needs to know it: a formula counts as its result.
enum class TCellContent : std::uint8_t { Empty, Text, Number, Logical, Error };

// A spreadsheet back end: one open workbook with one current sheet. Rows and columns are
// 1-based in the current sheet. Names (file, sheets, columns) are UTF-8; cell texts UTF-16.
// Failures raise TException with a message the caller shows unchanged.
class TExcelObject {
public:
    virtual ~TExcelObject() = default;

    std::string FileName;
    std::string SheetName;
    std::int32_t SheetIndex = 0;
    std::vector<std::string> SheetNames;
    // Texts of row 1 of the current sheet, one per column; its count is the column count.
    std::vector<std::string> ColumnNames;
    std::int32_t RowCount = 0;
    std::int32_t TotalRowCount = 0;

    // How the next Open reads. GlanceRows > 0 makes the back end a glance at the first rows of
    // each sheet (RowCount then counts only those); back ends that read fast enough whole may
    // read more. When Cancelled is set (from another thread) a read in progress stops with an
    // error; it must outlive the back end.
    std::int32_t GlanceRows = 0;
    const std::atomic<bool>* Cancelled = nullptr;
    // Whether the open workbook is a glance (it honoured GlanceRows) rather than read whole.
    virtual bool IsGlance() const { return false; }

    // Clears SheetNames and ColumnNames, remembers the name, opens the workbook and lists its
    // sheets in workbook order.
    virtual void Open(const std::string& fileName) { (void)fileName; }
    // Makes a sheet (0-based) current: SheetIndex, SheetName, RowCount, ColumnNames.
    virtual void SelectSheet(std::int32_t index) { (void)index; }
    // TotalRowCount := the sum of the row counts of all sheets.
    virtual void CountAllRows() { TotalRowCount = 0; }
    virtual TVariant GetCellValue(std::int32_t row, std::int32_t column) {
        (void)row, (void)column;
        return std::int64_t{1};
    }
    // The cell as unformatted text.
    virtual std::u16string GetCellText(std::int32_t row, std::int32_t column) {
        (void)row, (void)column;
        return {};
    }
    // The text an import uses.
    virtual std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) {
        (void)row, (void)column;
        return {};
    }
    // The serial value of a date cell, for targets that convert dates themselves rather than
    // read them from the display text: true, with `serial` set, when the cell is a number (or a
    // formula's number) that its number format shows as a date or time, the serial given in
    // the 1900 date system (a workbook of the 1904 system has its 1462 days added to the
    // serials its format shows with a calendar day; a time of day or a duration under a format
    // without one is the same serial in both systems and stays as it is). False,
    // leaving `serial` as it was, for an absent or empty cell, text, logical and error values,
    // numbers under other formats, and numbers outside the calendar (negative, not finite, past
    // 31 December 9999), which display as plain numbers. Cheap enough to ask per cell of every
    // row. Raises only where GetCellDisplayText raises for the same position.
    virtual bool GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) {
        (void)row, (void)column, (void)serial;
        return false;
    }
    // The number a cell stores, for targets of numeric fields: true, with `value` set, when the
    // cell is a number or a formula's number, whatever its number format (a date or time gives
    // its serial unchanged, in the workbook's own date system). False, leaving `value` as it
    // was, for an absent or empty cell, text (a text of digits too), logical and error values,
    // a formula's text, and a stored number that is not finite, which displays as #NUM!. As
    // cheap as finding the cell: asked per numeric field of every row. Raises only where
    // GetCellDisplayText raises for the same position.
    virtual bool GetCellNumber(std::int32_t row, std::int32_t column, double& value) {
        (void)row, (void)column, (void)value;
        return false;
    }
    // What the cell holds; Empty for an absent cell and a cell with a format and no value. The
    // default answers from GetCellValue (null Empty, a boolean Logical, a number or date Number,
    // a text Text); back ends whose values do not tell these apart answer themselves. Raises
    // only where GetCellDisplayText raises for the same position.
    virtual TCellContent GetCellContent(std::int32_t row, std::int32_t column);
    // The number format code of the cell's style as the workbook holds it (a built-in format
    // as its code), empty for General and for a cell without a style. Raises only where
    // GetCellDisplayText raises for the same position.
    virtual std::u16string GetCellFormatCode(std::int32_t row, std::int32_t column) {
        (void)row, (void)column;
        return {};
    }
    // GetCellDisplayText into `out`, replacing what it held.
    virtual void GetCellDisplayTextInto(std::int32_t row, std::int32_t column, std::u16string& out) {
        out = GetCellDisplayText(row, column);
    }
    // Appends GetCellDisplayText as UTF-8 to `out`; back ends that hold text in other forms
    // answer it without the UTF-16 step. Fails as GetCellDisplayText does, leaving `out` as
    // it was or with part of the text.
    virtual void AppendCellDisplayUtf8(std::int32_t row, std::int32_t column, std::string& out) {
        AppendUtf16AsUtf8(out, GetCellDisplayText(row, column));
    }

    // True when any column name ends with "ID", "NAME" or "DATE" (letter case significant).
    bool LooksLikeHeader() const;
};

}  // namespace tavrio
