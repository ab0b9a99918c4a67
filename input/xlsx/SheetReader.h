#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrio {

class TCellStore;
class TPackageArchive;
class TSharedStrings;

// The largest grid a package sheet may use.
inline constexpr std::uint32_t kMaxPackageRows = 1048576;
inline constexpr std::uint32_t kMaxPackageColumns = 16384;

// What a sheet's dimension element declares (informative: the extents that the back ends use
// are the cells found, so a dimension that claims too much or too little changes nothing).
struct TSheetDimension {
    bool Present = false;
    std::string Ref;
    std::uint32_t LastRow = 0;
    std::uint32_t LastColumn = 0;
};

struct TSheetReadOptions {
    // The sheet's name, for messages.
    std::string SheetName;
    bool Date1904 = false;
    const TSharedStrings* SharedStrings = nullptr;
    std::uint64_t MaxCells = 50'000'000;
    // A glance at the sheet's first rows: the read ends at the first row past LastRow (0: the
    // whole sheet), and shared string indexes are not checked against SharedStrings (the caller
    // reads the table's entries the cells use afterwards).
    std::uint32_t LastRow = 0;
};

// Streams a worksheet part into `store` (then finished) and reports its dimension element.
// Cell references outside the grid, shared string indexes outside the table and sheets past
// MaxCells fail with a message that names the file, the part, the sheet and the cell.
void ReadSheetPart(const TPackageArchive& archive, std::string_view partName,
                   const TSheetReadOptions& options, TCellStore& store,
                   TSheetDimension* dimension = nullptr);

// "B7" as column 2, row 7; false when the text is no cell of the grid.
bool ParseCellReference(std::string_view text, std::uint32_t& row, std::uint32_t& column);

// The column letters of a 1-based column ("A", "XFD").
std::string ColumnLetters(std::uint32_t column);

}  // namespace tavrio
