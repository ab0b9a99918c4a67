#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrio {

// The kinds of stored cells. The formula kinds keep only their cached result: formula text is
// never shown, so the tokens are not kept.
enum class TCellKind : std::uint8_t {
    Blank,
    Float,
    String,
    Boolean,
    Error,
    NumberFormula,
    StringFormula,
    BooleanFormula,
    ErrorFormula,
    NumberArrayFormula,
    StringArrayFormula,
};

// One stored cell: 16 bytes. The row is held by the table, not by the cell.
struct TCell {
    union {
        double Number;              // Float, NumberFormula, NumberArrayFormula
        std::uint32_t StringIndex;  // String, StringFormula, StringArrayFormula: shared string
        std::uint8_t Byte;          // Boolean(Formula): 0 or 1; Error(Formula): error index
    };
    std::uint16_t Column = 0;
    std::uint16_t XF = 0;
    TCellKind Kind = TCellKind::Blank;

    TCell() : Number(0) {}
};

// The cells of one sheet, addressed by (column, row), both 0-based. Cells are kept row by row,
// each row's cells sorted by column, in fixed-size blocks (so growing never copies), with one
// small entry per row that holds cells. The last cell found is remembered, so reading a row
// left to right, or the same cell again, costs no search.
//
// Storing is fastest in row order, as workbooks write their cells; cells stored out of order
// are sorted once by Finish. Find is valid after Finish.
class TCellValues {
public:
    TCellValues() = default;
    TCellValues(TCellValues&&) = default;
    TCellValues& operator=(TCellValues&&) = default;

    void Clear();
    // Stores a cell at `row`; a cell already stored at that place is replaced, XF included:
    // writers that store a BLANK and later the value of the same cell give the value its own
    // format.
    void Store(std::uint32_t row, const TCell& cell) {
        // Row order with room in the last block: the common case, kept inline.
        if (FCount != 0 && (FCount & (kBlockSize - 1)) != 0 && row == FRows.back().Number &&
            cell.Column > At(FCount - 1).Column) {
            FLastColumn = std::max(FLastColumn, cell.Column);
            At(FCount) = cell;
            ++FCount;
            return;
        }
        StoreSlow(row, cell);
    }
    // Puts the table in order after the last Store.
    void Finish();
    const TCell* Find(std::uint16_t column, std::uint32_t row) const {
        // Along a row: the remembered cell or the one after it.
        if (FLastRowIndex < FRows.size() && FRows[FLastRowIndex].Number == row) {
            const std::size_t end = RowEnd(FLastRowIndex);
            std::size_t c = FLastCellIndex;
            if (c < end) {
                if (At(c).Column == column) {
                    return &At(c);
                }
                if (++c < end && At(c).Column == column) {
                    FLastCellIndex = c;
                    return &At(c);
                }
            }
        }
        return FindSlow(column, row);
    }

    std::size_t Count() const { return FCount; }
    bool Empty() const { return FCount == 0; }
    // The extent of the stored cells; meaningful when not Empty.
    std::uint32_t FirstRow() const { return FFirstRow; }
    std::uint32_t LastRow() const { return FLastRow; }
    std::uint16_t FirstColumn() const { return FFirstColumn; }
    std::uint16_t LastColumn() const { return FLastColumn; }

private:
    static constexpr std::size_t kBlockBits = 12;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    struct Row {
        std::uint32_t Number;
        std::uint32_t First;  // index of its first cell; the row runs to the next row's First
    };

    // Tables of more than this many blocks take further blocks from large chunks that the
    // system may back with huge pages: a large sheet costs a few page faults, not thousands.
    static constexpr std::size_t kSmallBlocks = 32;
    static constexpr std::size_t kChunkBlocks = 32;  // 2 MB of cells
    struct TUnmap {
        std::size_t Size = 0;
        void operator()(TCell* chunk) const;
    };

    TCell& At(std::size_t index) { return FBlocks[index >> kBlockBits][index & (kBlockSize - 1)]; }
    const TCell& At(std::size_t index) const {
        return FBlocks[index >> kBlockBits][index & (kBlockSize - 1)];
    }
    void Append(const TCell& cell);
    void StoreSlow(std::uint32_t row, const TCell& cell);
    const TCell* FindSlow(std::uint16_t column, std::uint32_t row) const;
    std::size_t RowEnd(std::size_t rowIndex) const {
        return rowIndex + 1 < FRows.size() ? FRows[rowIndex + 1].First : FCount;
    }
    std::size_t FindRow(std::uint32_t row) const;

    TCell* NewBlock();

    std::vector<TCell*> FBlocks;
    std::vector<std::unique_ptr<TCell[]>> FSmallBlocks;
    std::vector<std::unique_ptr<TCell, TUnmap>> FChunks;
    std::size_t FChunkBlocksLeft = 0;
    std::vector<Row> FRows;
    std::size_t FCount = 0;
    bool FOrdered = true;
    std::uint32_t FFirstRow = 0;
    std::uint32_t FLastRow = 0;
    std::uint16_t FFirstColumn = 0;
    std::uint16_t FLastColumn = 0;
    mutable std::size_t FLastRowIndex = 0;
    mutable std::size_t FLastCellIndex = 0;
};

}  // namespace tavrio
