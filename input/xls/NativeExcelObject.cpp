/*
 * Wraps an owned TXlsWorkbook behind a sheet-and-cell interface. Open or OpenBytes loads a
 * workbook and lists its sheet names. SelectSheet then picks the current sheet, which all cell
 * getters read. The getters take 1-based row and column numbers and pass them to TSheet as 0-based
 * column and row, in that order. Row 1 holds what SelectSheet reads as column names.
 */
#include "input/xls/NativeExcelObject.h"

#include <algorithm>
#include <limits>

#include "input/xls/XlsWorkbook.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

// Without settings, the user's regional settings are used.
TNativeExcelObject::TNativeExcelObject() : TNativeExcelObject(TRegionalSettings::User()) {}

TNativeExcelObject::TNativeExcelObject(const TRegionalSettings& settings)
    : FWorkbook(std::make_unique<TXlsWorkbook>(settings)) {}

TNativeExcelObject::~TNativeExcelObject() = default;

// The name lists are cleared first, so a failed open leaves them empty rather than stale.
void TNativeExcelObject::Open(const std::string& fileName) {
    SheetNames.clear();
    ColumnNames.clear();
    FileName = fileName;
    FWorkbook->Filename = Utf8ToUtf16(fileName);
    FWorkbook->OpenWorkbook();
    ListSheets();
}

void TNativeExcelObject::OpenBytes(std::vector<std::uint8_t> bytes, const std::string& fileName) {
    SheetNames.clear();
    ColumnNames.clear();
    FileName = fileName;
    FWorkbook->OpenWorkbookFromBytes(std::move(bytes), fileName);
    ListSheets();
}

// Appends to SheetNames, relying on the caller having cleared it.
void TNativeExcelObject::ListSheets() {
    for (const auto& sheet : FWorkbook->Sheets) {
        SheetNames.push_back(Utf16ToUtf8(sheet->Name));
    }
}

const TSheet& TNativeExcelObject::CurrentSheet() const {
    // Throws for any index outside the loaded sheets, which covers the state before any
    // SelectSheet.
    if (SheetIndex < 0 || static_cast<std::size_t>(SheetIndex) >= FWorkbook->Sheets.size()) {
        throw TException(Format("List index out of bounds (%d)", SheetIndex));
    }
    return *FWorkbook->Sheets[static_cast<std::size_t>(SheetIndex)];
}

void TNativeExcelObject::SelectSheet(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= FWorkbook->Sheets.size()) {
        throw TException(Format("List index out of bounds (%d)", index));
    }
    SheetIndex = index;
    ColumnNames.clear();
    const TSheet& sheet = CurrentSheet();
    SheetName = Utf16ToUtf8(sheet.Name);
    // LastUsedRow is 0-based, so the count is one more.
    RowCount = sheet.LastUsedRow + 1;
    // Column names are the display texts of every cell in the sheet's first row, up to the last
    // used column.
    for (std::int32_t c = 0; c <= sheet.LastUsedColumn; ++c) {
        ColumnNames.push_back(Utf16ToUtf8(sheet.CellAsText(c, 0)));
    }
}

void TNativeExcelObject::CountAllRows() {
    std::int64_t total = 0;
    // Only sheets that are both listed and loaded are counted; the 64-bit sum is capped at the
    // int32 maximum.
    const std::size_t count = std::min(SheetNames.size(), FWorkbook->Sheets.size());
    for (std::size_t i = 0; i < count; ++i) {
        total += FWorkbook->Sheets[i]->LastUsedRow + 1;
    }
    TotalRowCount = static_cast<std::int32_t>(
        std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

TVariant TNativeExcelObject::GetCellValue(std::int32_t row, std::int32_t column) {
    // Row 1, column 1 maps to TSheet cell (0, 0); note the swapped argument order.
    return CurrentSheet().CellAsVariant(column - 1, row - 1);
}

std::u16string TNativeExcelObject::GetCellText(std::int32_t row, std::int32_t column) {
    return CurrentSheet().CellAsText(column - 1, row - 1);
}

std::u16string TNativeExcelObject::GetCellDisplayText(std::int32_t row, std::int32_t column) {
    return CurrentSheet().CellAsDisplayText(column - 1, row - 1);
}

void TNativeExcelObject::GetCellDisplayTextInto(std::int32_t row, std::int32_t column,
                                                std::u16string& out) {
    CurrentSheet().CellAsDisplayTextInto(column - 1, row - 1, out);
}

void TNativeExcelObject::AppendCellDisplayUtf8(std::int32_t row, std::int32_t column,
                                               std::string& out) {
    CurrentSheet().AppendDisplayUtf8(column - 1, row - 1, out);
}

// The success flag comes from TSheet; `serial` and `value` are filled by it as its code decides.
bool TNativeExcelObject::GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) {
    return CurrentSheet().CellAsDateSerial(column - 1, row - 1, serial);
}

bool TNativeExcelObject::GetCellNumber(std::int32_t row, std::int32_t column, double& value) {
    return CurrentSheet().CellAsNumber(column - 1, row - 1, value);
}

TCellContent TNativeExcelObject::GetCellContent(std::int32_t row, std::int32_t column) {
    return CurrentSheet().CellContent(column - 1, row - 1);
}

// Like the other getters, it throws when no valid sheet is selected.
std::u16string TNativeExcelObject::GetCellFormatCode(std::int32_t row, std::int32_t column) {
    return CurrentSheet().CellFormatCode(column - 1, row - 1);
}

}  // namespace tavrio
