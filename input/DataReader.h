#pragma once

#include <cstdint>
#include <string>

namespace tavrio {

// A row source: an absolute, 1-based row cursor over one sheet or all sheets one after the
// other, with numbered columns (1-based). When Header is set, row 1 of each sheet holds field
// names and the cursor passes over it. The base class does nothing and answers empty or 0.
class TDataReader {
public:
    virtual ~TDataReader() = default;

    virtual void Open() {}
    virtual void Close() {}
    // Puts the cursor on an absolute row (passing over a header row there); raises TException
    // "Index out range." beyond GetRowCount().
    virtual void MoveTo(std::int32_t row) { (void)row; }
    virtual bool HasRow() { return false; }
    // Advances the cursor, passing over header rows.
    virtual void Next() {}
    // The display text of a column in the current row.
    virtual std::u16string GetValue(std::int32_t column) {
        (void)column;
        return {};
    }
    // The same text into `out`, replacing what it held; row sources that can keep its room do,
    // so a run reads its cells without making a new text for each.
    virtual void GetValueInto(std::int32_t column, std::u16string& out) { out = GetValue(column); }
    // The serial value (1900 date system) of the column's cell in the current row when it is a
    // date cell, that is a number shown as a date or time; false, leaving `serial` as it was,
    // for every other cell and for row sources without cell types. Targets that convert dates
    // themselves ask this before taking the display text.
    virtual bool GetDateSerial(std::int32_t column, double& serial) {
        (void)column;
        (void)serial;
        return false;
    }
    // The number stored in the column's cell in the current row (a date cell's serial as the
    // workbook holds it), for targets of numeric fields; false, leaving `value` as it was, for
    // cells that hold no number (see TExcelObject's GetCellNumber) and for row sources without
    // cell types. Targets then take the display text.
    virtual bool GetNumber(std::int32_t column, double& value) {
        (void)column;
        (void)value;
        return false;
    }
    // The text of row 1 of the current sheet in that column; raises TException outside
    // 1 to GetColumnCount().
    virtual std::u16string GetColumnName(std::int32_t column) {
        (void)column;
        return {};
    }
    // The rows covered, header rows included.
    virtual std::int32_t GetRowCount() { return 0; }
    virtual std::int32_t GetColumnCount() { return 0; }
    // Header rows among the rows covered.
    virtual std::int32_t GetHeaderRowCount() { return 0; }
    // Header rows at or before the cursor.
    virtual std::int32_t GetHeaderRowsPassed() { return 0; }
    virtual bool LooksLikeHeader() { return false; }
    // The sheet the cursor is in and the cursor's row within it (1-based), for messages; the
    // base class has no sheets: an empty name and the absolute row.
    virtual std::string CurrentSheetName() { return {}; }
    virtual std::int32_t CurrentSheetRow() { return FCurrentRow; }

    void SetHeader(bool header) { FHeader = header; }
    bool GetHeader() const { return FHeader; }
    std::int32_t CurrentRow() const { return FCurrentRow; }

protected:
    bool FHeader = false;
    std::int32_t FCurrentRow = 0;
};

}  // namespace tavrio
