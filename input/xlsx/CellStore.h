#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "input/xlsx/SharedStrings.h"
#include "platform/HugePages.h"

namespace tavrio {

// What a stored cell holds. Cells without a value (empty or formatted only) are not stored.
enum class TCellKind : std::uint8_t {
    Number,        // a double
    Date,          // a date cell (ISO text in the package) as a serial of the workbook's system
    SharedString,  // an index into the workbook's shared strings
    Text,          // an index into the sheet's own texts (inline strings, formula strings)
    Boolean,       // 0 or 1
    Error,         // an index into the sheet's own texts ("#DIV/0!")
};

// One cell: 24 bytes, row and column 1-based.
struct TStoredCell {
    std::uint32_t Row = 0;
    std::uint16_t Column = 0;
    TCellKind Kind = TCellKind::Number;
    std::uint32_t Style = 0;
    std::uint64_t Payload = 0;

    double Number() const {
        double value;
        std::memcpy(&value, &Payload, sizeof value);
        return value;
    }
    static std::uint64_t NumberPayload(double value) {
        std::uint64_t payload;
        std::memcpy(&payload, &value, sizeof payload);
        return payload;
    }
};

// The cells of one sheet, sorted by row and column, with random access by both. Cells may
// arrive in any order; a later cell at the same place replaces an earlier one. A reading
// position is remembered, so walking a row left to right costs a comparison per cell.
class TCellStore {
public:
    // With countOnly set the store keeps only the extents, not the cells.
    explicit TCellStore(bool countOnly = false) : FCountOnly(countOnly) {}

    void Add(const TStoredCell& cell) {
        if (cell.Row > FLastRow) {
            FLastRow = cell.Row;
        }
        if (cell.Column > FLastColumn) {
            FLastColumn = cell.Column;
        }
        if (FCountOnly) {
            ++FCountedCells;
            return;
        }
        if (!FCells.empty() && !Before(FCells.back(), cell)) {
            FSorted = false;
        }
        FCells.push_back(cell);
    }
    bool CountOnly() const { return FCountOnly; }
    // Makes room for about this many cells (a hint; Add grows the store past it).
    void Reserve(std::size_t cells) {
        if (!FCountOnly) {
            FCells.reserve(cells);
            AdviseHugePages(FCells.data(), FCells.capacity() * sizeof(TStoredCell));
        }
    }
    // Texts of Text and Error cells.
    TSharedStrings& Texts() { return FTexts; }
    const TSharedStrings& Texts() const { return FTexts; }

    // Sorts and indexes what was added; call once after the last Add.
    void Finish();

    // The cell at a 1-based row and column, or nullptr.
    const TStoredCell* Find(std::uint32_t row, std::uint32_t column) const;

    std::size_t CellCount() const { return FCountOnly ? FCountedCells : FCells.size(); }
    // The last row and column that hold a cell, 0 when there is none.
    std::uint32_t LastRow() const { return FLastRow; }
    std::uint32_t LastColumn() const { return FLastColumn; }
    // The cells in order (for tools and tests).
    const std::vector<TStoredCell>& Cells() const { return FCells; }

private:
    struct TRowStart {
        std::uint32_t Row;
        std::uint32_t First;
    };
    static bool Before(const TStoredCell& a, const TStoredCell& b) {
        return a.Row < b.Row || (a.Row == b.Row && a.Column < b.Column);
    }

    bool FCountOnly;
    bool FSorted = true;
    std::size_t FCountedCells = 0;
    std::uint32_t FLastRow = 0;
    std::uint32_t FLastColumn = 0;
    std::vector<TStoredCell> FCells;
    std::vector<TRowStart> FRows;
    TSharedStrings FTexts;
    // The reading position: the row looked up last and the cell found last.
    mutable std::size_t FRowAt = 0;
    mutable std::size_t FCellAt = 0;
};

}  // namespace tavrio
