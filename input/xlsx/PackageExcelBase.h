#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/ExcelObject.h"
#include "input/xls/NumberFormatter.h"
#include "input/xlsx/PackageWorkbook.h"
#include "platform/RegionalSettings.h"

namespace tavrio {

// What the two back ends over spreadsheet packages share: the open package, the cells of the
// current sheet, and the map from entries of SheetNames to the package's worksheets. A sheet's
// extents are the last row and column that hold a value (dimension elements are not trusted).
class TPackageExcelBase : public TExcelObject {
public:
    ~TPackageExcelBase() override;

    const TPackageWorkbook& Workbook() const { return FWorkbook; }
    void SetLimits(const TPackageLimits& limits) { FWorkbook.SetLimits(limits); }

    // Opens a package held in memory as Open opens a file (tools and fuzzing); the bytes must
    // stay alive while the back end is open.
    void OpenMemory(std::span<const std::uint8_t> bytes, const std::string& displayName);
    const TRegionalSettings& Settings() const { return FSettings; }
    bool IsGlance() const override { return FGlance; }
    // A number cell under a date or time format, or a date cell (whatever its format), with a
    // serial of the calendar; never raises.
    bool GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) override;
    // A number cell whatever its style, or a date cell as the serial of the workbook's system;
    // never raises.
    bool GetCellNumber(std::int32_t row, std::int32_t column, double& value) override;
    // Never raise.
    TCellContent GetCellContent(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellFormatCode(std::int32_t row, std::int32_t column) override;

protected:
    explicit TPackageExcelBase(const TRegionalSettings& settings);

    // Clears the lists, remembers the name, reads the package and lists its worksheets (their
    // names as the package holds them; the map leads entry i to worksheet i).
    // From memory when `bytes` is given, `fileName` then naming the package in messages.
    void OpenPackage(const std::string& fileName,
                     const std::span<const std::uint8_t>* bytes = nullptr);
    // What Open does once the package is read: turns the worksheets into SheetNames.
    virtual void ListSheets() = 0;
    // Lists a sheet without cells (for a package without worksheets).
    void AddStandInSheet(const std::string& name);
    // Drops the entries of SheetNames (and of the map) at these indexes, in one pass.
    void EraseSheetNames(const std::vector<std::size_t>& indexes);
    // Sets SheetIndex and SheetName and reads the cells of that entry. Raises the list index
    // error for an index outside SheetNames.
    void LoadSheet(std::int32_t index);
    // The last row and column holding a value of an entry of SheetNames (the current sheet from
    // its cells, the others by a reading pass that keeps no cells, remembered).
    void Extents(std::size_t index, std::uint32_t& lastRow, std::uint32_t& lastColumn);

    // The cell of the current sheet, or nullptr (also outside the grid and with no sheet).
    const TStoredCell* Cell(std::int32_t row, std::int32_t column) const;
    // The text of a SharedString, Text or Error cell.
    std::u16string_view CellString(const TStoredCell& cell) const;
    // The format id and string of a cell's style (the string empty for General).
    std::uint32_t CellFormat(const TStoredCell& cell, std::u16string_view& formatString) const;
    // Whether a number cell shows a date or time (a date cell always does).
    bool IsDateCell(const TStoredCell& cell);

    TNumberFormatter& Formatter() { return FFormatter; }
    // A format id as the formatter takes it (ids past the range of workbooks are clamped).
    static int FormatIndex(std::uint32_t formatId);

private:
    struct TExtent {
        bool Known = false;
        std::uint32_t LastRow = 0;
        std::uint32_t LastColumn = 0;
    };

    TRegionalSettings FSettings;
    TNumberFormatter FFormatter;
    TPackageWorkbook FWorkbook;
    // Worksheet of each entry of SheetNames; npos for a stand-in sheet without cells.
    std::vector<std::size_t> FSheetOf;
    std::vector<TExtent> FExtents;
    std::unique_ptr<TCellStore> FCells;
    // Whether each cell format shows dates: -1 not known yet, 0 no, 1 yes.
    std::vector<std::int8_t> FStyleIsDate;
    std::int32_t FLoaded = -1;
    bool FGlance = false;
};

}  // namespace tavrio
