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
        if (count_ != 0 && (count_ & (kBlockSize - 1)) != 0 && row == rows_.back().Number &&
            cell.Column > At(count_ - 1).Column) {
            lastColumn_ = std::max(lastColumn_, cell.Column);
            At(count_) = cell;
            ++count_;
            return;
        }
        StoreSlow(row, cell);
    }
    // Puts the table in order after the last Store.
    void Finish();
    const TCell* Find(std::uint16_t column, std::uint32_t row) const {
        // Along a row: the remembered cell or the one after it.
        if (lastRowIndex_ < rows_.size() && rows_[lastRowIndex_].Number == row) {
            const std::size_t end = RowEnd(lastRowIndex_);
            std::size_t c = lastCellIndex_;
            if (c < end) {
                if (At(c).Column == column) {
                    return &At(c);
                }
                if (++c < end && At(c).Column == column) {
                    lastCellIndex_ = c;
                    return &At(c);
                }
            }
        }
        return FindSlow(column, row);
    }

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The extent of the stored cells; meaningful when not Empty.
    std::uint32_t FirstRow() const { return firstRow_; }
    std::uint32_t LastRow() const { return lastRow_; }
    std::uint16_t FirstColumn() const { return firstColumn_; }
    std::uint16_t LastColumn() const { return lastColumn_; }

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

    TCell& At(std::size_t index) { return blocks_[index >> kBlockBits][index & (kBlockSize - 1)]; }
    const TCell& At(std::size_t index) const {
        return blocks_[index >> kBlockBits][index & (kBlockSize - 1)];
    }
    void Append(const TCell& cell);
    void StoreSlow(std::uint32_t row, const TCell& cell);
    const TCell* FindSlow(std::uint16_t column, std::uint32_t row) const;
    std::size_t RowEnd(std::size_t rowIndex) const {
        return rowIndex + 1 < rows_.size() ? rows_[rowIndex + 1].First : count_;
    }
    std::size_t FindRow(std::uint32_t row) const;

    TCell* NewBlock();

    std::vector<TCell*> blocks_;
    std::vector<std::unique_ptr<TCell[]>> smallBlocks_;
    std::vector<std::unique_ptr<TCell, TUnmap>> chunks_;
    std::size_t chunkBlocksLeft_ = 0;
    std::vector<Row> rows_;
    std::size_t count_ = 0;
    bool ordered_ = true;
    std::uint32_t firstRow_ = 0;
    std::uint32_t lastRow_ = 0;
    std::uint16_t firstColumn_ = 0;
    std::uint16_t lastColumn_ = 0;
    mutable std::size_t lastRowIndex_ = 0;
    mutable std::size_t lastCellIndex_ = 0;
};

}  // namespace tavrio
