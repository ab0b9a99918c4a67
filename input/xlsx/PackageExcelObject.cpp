/*
 * Answers cell and sheet queries for a spreadsheet package on top of TPackageExcelBase, which
 * holds the package, the current sheet's cells and the sheet map. Open must succeed and
 * SelectSheet must pick a sheet before the getters run. The getters all look cells up through
 * Cell: an absent cell gives an empty result, numbers and dates come from the stored serial, and
 * text-like kinds come from CellString.
 */
#include "input/xlsx/PackageExcelObject.h"

#include <algorithm>

#include "platform/TextConvert.h"

namespace tavrio {

TPackageExcelObject::TPackageExcelObject() : TPackageExcelObject(TRegionalSettings::User()) {}

TPackageExcelObject::TPackageExcelObject(const TRegionalSettings& settings)
    : TPackageExcelBase(settings) {}

TPackageExcelObject::~TPackageExcelObject() = default;

void TPackageExcelObject::Open(const std::string& fileName) {
    try {
        // A failed read leaves no sheet names behind, so callers never see part of a list for a
        // package that did not open.
        OpenPackage(fileName);
    } catch (...) {
        SheetNames.clear();
        throw;
    }
    ListSheets();
}

void TPackageExcelObject::ListSheets() {
    if (SheetNames.empty()) {
        AddStandInSheet("Sheet1");
    }
}

void TPackageExcelObject::SelectSheet(std::int32_t index) {
    SheetIndex = index;
    // Cleared before loading, so a raising LoadSheet leaves no column names from the previous
    // sheet.
    ColumnNames.clear();
    LoadSheet(index);
    std::uint32_t lastRow = 0;
    std::uint32_t lastColumn = 0;
    Extents(static_cast<std::size_t>(index), lastRow, lastColumn);
    // Both counts are at least 1. A sheet with no values still reports one row and one column, and
    // that column's name is the empty text of the absent cell A1.
    RowCount = static_cast<std::int32_t>(std::max<std::uint32_t>(lastRow, 1));
    const auto columns = static_cast<std::int32_t>(std::max<std::uint32_t>(lastColumn, 1));
    for (std::int32_t c = 1; c <= columns; ++c) {
        ColumnNames.push_back(Utf16ToUtf8(GetCellText(1, c)));
    }
}

void TPackageExcelObject::CountAllRows() {
    TotalRowCount = 0;
    for (std::size_t i = 0; i < SheetNames.size(); ++i) {
        std::uint32_t lastRow = 0;
        std::uint32_t lastColumn = 0;
        Extents(i, lastRow, lastColumn);
        // Each sheet adds at least one row, as RowCount does in SelectSheet; sheets other than the
        // current one are measured by a separate pass.
        TotalRowCount += static_cast<std::int32_t>(std::max<std::uint32_t>(lastRow, 1));
    }
}

TVariant TPackageExcelObject::GetCellValue(std::int32_t row, std::int32_t column) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return TNull{};
    }
    switch (cell->Kind) {
        case TCellKind::Number:
        case TCellKind::Date:
            return cell->Number();
        case TCellKind::Boolean:
            // Payload 0 is FALSE and any other value is TRUE.
            return static_cast<std::int64_t>(cell->Payload != 0 ? 1 : 0);
        case TCellKind::SharedString:
        case TCellKind::Text:
        case TCellKind::Error:
            return std::u16string(CellString(*cell));
    }
    return TNull{};
}

std::u16string TPackageExcelObject::GetCellText(std::int32_t row, std::int32_t column) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return {};
    }
    switch (cell->Kind) {
        case TCellKind::Number:
        case TCellKind::Date:
            // A date cell shows its plain serial here, not a date.
            return Formatter().General(cell->Number());
        case TCellKind::Boolean:
            return cell->Payload != 0 ? u"TRUE" : u"FALSE";
        case TCellKind::SharedString:
        case TCellKind::Text:
        case TCellKind::Error:
            return std::u16string(CellString(*cell));
    }
    return {};
}

std::u16string TPackageExcelObject::GetCellDisplayText(std::int32_t row, std::int32_t column) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return {};
    }
    if (cell->Kind == TCellKind::Number || cell->Kind == TCellKind::Date) {
        std::u16string_view formatString;
        // Numbers and dates take their style's format, so a date cell reads as a date here, unlike
        // in GetCellText.
        const std::uint32_t id = CellFormat(*cell, formatString);
        return Formatter().Render(FormatIndex(id), formatString, cell->Number());
    }
    return GetCellText(row, column);
}

}  // namespace tavrio
