/*
 * Presents a package workbook the way the spreadsheet provider does, on top of TPackageExcelBase.
 * Open opens the package and, only when that succeeds, ListSheets appends "$" to every sheet name
 * and erases the doubles DoublesOf finds. SelectSheet must come before the cell reads, since it
 * sets RowCount, FColumnCount and ColumnNames from the sheet's extents and row 1. Every cell read
 * first passes CheckCell against those counts. It then either converts the stored cell itself,
 * with FText giving the regional forms, or defers to the base class.
 */
#include "input/xlsx/ProviderExcelObject.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "input/xls/ExcelDateTime.h"
#include "input/xlsx/PackageArchive.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"

namespace tavrio {

namespace {

// The name with A to Z as a to z, for comparisons that ignore letter case.
std::string FoldCase(std::string_view name) {
    // Only ASCII letters are folded; bytes of multi-byte UTF-8 characters stay as they are, so
    // non-ASCII names compare by exact bytes.
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

}  // namespace

TProviderExcelObject::TProviderExcelObject() : TProviderExcelObject(TRegionalSettings::User()) {}

TProviderExcelObject::TProviderExcelObject(const TRegionalSettings& settings)
    : TPackageExcelBase(settings), FText(settings) {}

TProviderExcelObject::~TProviderExcelObject() = default;

std::vector<std::size_t> TProviderExcelObject::DoublesOf(const std::vector<std::string>& names) {
    // How often each name (letter case folded) is still listed, so a workbook of many sheets
    // costs no more than one pass.
    std::unordered_map<std::string, std::size_t> listed;
    for (const std::string& name : names) {
        ++listed[FoldCase(name)];
    }
    std::vector<std::size_t> dropped;
    // A dropped entry has its own count lowered, so it no longer counts as a twin for entries
    // earlier in the list. For "x$$", "x$", "x", the entry "x$" is dropped (twin "x"), then "x$$"
    // is kept because "x$" is no longer listed. Two entries "x$" beside one "x" are both dropped,
    // since the bare name's count is never lowered.
    for (std::size_t i = names.size(); i-- > 0;) {
        const std::string& name = names[i];
        if (name.empty() || name.back() != '$') {
            continue;
        }
        const std::string bare = FoldCase(std::string_view(name).substr(0, name.size() - 1));
        auto twin = listed.find(bare);
        if (twin != listed.end() && twin->second > 0) {
            --listed[FoldCase(name)];
            dropped.push_back(i);
        }
    }
    return dropped;
}

void TProviderExcelObject::Open(const std::string& fileName) {
    try {
        OpenPackage(fileName);
    } catch (const TPackageOpenError& error) {
        // The package did not open: shown in the provider notice as well, then raised.
        SheetNames.clear();
        ProviderNoticeService().ShowNotice(error.what());
        throw;
    } catch (...) {
        // Damage or a limit met while its parts were read (a decompression bomb, an oversized
        // string): raised once, like the same failure met later while a sheet is read.
        SheetNames.clear();
        throw;
    }
    ListSheets();
}

void TProviderExcelObject::ListSheets() {
    // Every name gains a "$", so sheets named "Data" and "Data$" list as "Data$" and "Data$$".
    // DoublesOf then returns the index of "Data$$" among the indexes to erase, in descending
    // order.
    for (std::string& name : SheetNames) {
        name += '$';
    }
    EraseSheetNames(DoublesOf(SheetNames));
}

void TProviderExcelObject::SelectSheet(std::int32_t index) {
    SheetIndex = index;
    // Cleared before the load, so a load that raises leaves no names of the previously selected
    // sheet.
    ColumnNames.clear();
    LoadSheet(index);
    std::uint32_t lastRow = 0;
    std::uint32_t lastColumn = 0;
    Extents(static_cast<std::size_t>(index), lastRow, lastColumn);
    RowCount = static_cast<std::int32_t>(lastRow);
    // At least one column, so an empty sheet still shows a single column with an empty name.
    FColumnCount = static_cast<std::int32_t>(std::max<std::uint32_t>(lastColumn, 1));
    // With no rows the name is empty, because GetCellText would raise through CheckCell for row 1.
    for (std::int32_t c = 1; c <= FColumnCount; ++c) {
        ColumnNames.push_back(RowCount > 0 ? Utf16ToUtf8(GetCellText(1, c)) : std::string());
    }
}

void TProviderExcelObject::CountAllRows() {
    TotalRowCount = 0;
    for (std::size_t i = 0; i < SheetNames.size(); ++i) {
        std::uint32_t lastRow = 0;
        std::uint32_t lastColumn = 0;
        Extents(i, lastRow, lastColumn);
        // Each sheet's last row holding a value is added, so row 1 of every sheet counts as data
        // here too.
        TotalRowCount += static_cast<std::int32_t>(lastRow);
    }
}

void TProviderExcelObject::CheckCell(std::int32_t row, std::int32_t column) const {
    if (row < 1 || row > RowCount) {
        throw TException(Format("Sheet %s of %s has no row %d (it has %d rows)", SheetName.c_str(),
                                FileName.c_str(), row, RowCount));
    }
    if (column < 1 || column > FColumnCount) {
        throw TException(Format("Sheet %s of %s has no column %d (it has %d columns)",
                                SheetName.c_str(), FileName.c_str(), column, FColumnCount));
    }
}

TVariant TProviderExcelObject::GetCellValue(std::int32_t row, std::int32_t column) {
    CheckCell(row, column);
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return TNull{};
    }
    switch (cell->Kind) {
        case TCellKind::Number:
        case TCellKind::Date: {
            const double serial = cell->Number();
            // Serials below 0, or at kExcelSerialLimit and above, have no calendar date. They come
            // back as plain doubles, like numbers without a date format.
            if (!IsDateCell(*cell) || serial < 0 || serial >= kExcelSerialLimit) {
                return serial;
            }
            // Days since 30 December 1899; the 1900 system counts a 29 February 1900.
            double days = serial;
            if (Workbook().Date1904()) {
                days += kDate1904Offset;
            } else if (serial >= 1 && serial < 61) {
                days += 1;
            }
            return TDateTime{days};
        }
        case TCellKind::Boolean:
            return cell->Payload != 0;
        case TCellKind::SharedString:
        case TCellKind::Text:
        case TCellKind::Error:
            return std::u16string(CellString(*cell));
    }
    // Reached only for a kind the cases above do not name.
    return TNull{};
}

std::u16string TProviderExcelObject::GetCellText(std::int32_t row, std::int32_t column) {
    CheckCell(row, column);
    std::u16string text;
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return text;
    }
    switch (cell->Kind) {
        case TCellKind::Number:
        case TCellKind::Date:
            // Date-formatted numbers use the regional short formats; other numbers use the general
            // form.
            if (IsDateCell(*cell)) {
                FText.AppendDateTime(text, cell->Number(), Workbook().Date1904());
            } else {
                FText.AppendNumber(text, cell->Number());
            }
            break;
        case TCellKind::Boolean:
            text = TProviderText::Boolean(cell->Payload != 0);
            break;
        case TCellKind::SharedString:
        case TCellKind::Text:
        case TCellKind::Error:
            text = CellString(*cell);
            break;
    }
    return text;
}

std::u16string TProviderExcelObject::GetCellDisplayText(std::int32_t row, std::int32_t column) {
    return GetCellText(row, column);
}

bool TProviderExcelObject::GetCellDateSerial(std::int32_t row, std::int32_t column,
                                             double& serial) {
    // The bounds check comes first, so a position outside the sheet raises here with the same
    // message as the other cell reads, before the base class looks at the cell.
    CheckCell(row, column);
    return TPackageExcelBase::GetCellDateSerial(row, column, serial);
}

bool TProviderExcelObject::GetCellNumber(std::int32_t row, std::int32_t column, double& value) {
    CheckCell(row, column);
    return TPackageExcelBase::GetCellNumber(row, column, value);
}

TCellContent TProviderExcelObject::GetCellContent(std::int32_t row, std::int32_t column) {
    CheckCell(row, column);
    return TPackageExcelBase::GetCellContent(row, column);
}

std::u16string TProviderExcelObject::GetCellFormatCode(std::int32_t row, std::int32_t column) {
    CheckCell(row, column);
    return TPackageExcelBase::GetCellFormatCode(row, column);
}

}  // namespace tavrio
