#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "input/xlsx/CellStore.h"
#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/PackageStyles.h"
#include "input/xlsx/SharedStrings.h"
#include "input/xlsx/SheetReader.h"

namespace tavrio {

enum class TSheetState : std::uint8_t { Visible, Hidden, VeryHidden };

// A worksheet as the workbook part lists it.
struct TPackageSheet {
    std::string Name;  // UTF-8
    TSheetState State = TSheetState::Visible;
    std::string PartName;
};

// A spreadsheet package (.xlsx, .xlsm): its worksheets in workbook order, the 1904 date flag,
// shared strings and number formats are read at Open; a sheet's cells are read when asked for,
// streamed into a cell store. Chart, dialog and macro sheets are not worksheets and are left
// out. Every failure raises TException naming the file and the part.
class TPackageWorkbook {
public:
    explicit TPackageWorkbook(const TPackageLimits& limits = {}) : FLimits(limits) {}

    void Open(const std::string& fileName);
    // The bytes must stay alive while the workbook is open.
    void OpenMemory(std::span<const std::uint8_t> bytes, const std::string& displayName);
    void Close();
    // Bounds for the next Open.
    void SetLimits(const TPackageLimits& limits) { FLimits = limits; }
    const TPackageLimits& Limits() const { return FLimits; }
    // For the next Open: 0 reads whole sheets; N > 0 makes the workbook a glance, which reads
    // only the first N rows of a sheet and of the shared strings only the entries those rows
    // use (a window's first look at a big workbook while it is read whole elsewhere).
    void SetGlanceRows(std::uint32_t rows) { FGlanceRows = rows; }

    const std::string& FileName() const { return FFileName; }
    const std::vector<TPackageSheet>& Sheets() const { return FSheets; }
    bool Date1904() const { return FDate1904; }
    const TSharedStrings& SharedStrings() const { return FSharedStrings; }
    const TPackageStyles& Styles() const { return FStyles; }

    // Reads the cells of a sheet (0-based index below Sheets().size()).
    std::unique_ptr<TCellStore> ReadSheet(std::size_t index,
                                          TSheetDimension* dimension = nullptr) const;
    // The last row and column holding a value, without keeping the cells; remembered per part,
    // so sheets that share a part are read once.
    void MeasureSheet(std::size_t index, std::uint32_t& lastRow, std::uint32_t& lastColumn) const;

private:
    void ReadStructure();
    // The reading options of a sheet; raises when the index names no sheet.
    TSheetReadOptions SheetOptions(std::size_t index) const;

    // A glance's shared strings: the entries its rows use, read after them.
    void ReadGlanceStrings(std::string_view sheetPart, const TSheetReadOptions& options,
                           const TCellStore& store) const;

    TPackageLimits FLimits;
    std::uint32_t FGlanceRows = 0;
    std::string FSharedStringsPart;
    std::unique_ptr<TPackageArchive> FArchive;
    std::string FFileName;
    std::vector<TPackageSheet> FSheets;
    bool FDate1904 = false;
    mutable TSharedStrings FSharedStrings;  // a glance reads them with its sheet
    TPackageStyles FStyles;
    mutable std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> FMeasured;
};

}  // namespace tavrio
