/*
 * Stores one sheet's cells in blocks of 4096 cells each: the first 32 blocks come from the heap,
 * and later ones are cut from 2 MiB chunks aligned to their size. Store (in its header) handles
 * the in-order case; StoreSlow updates the extent, starts row entries, replaces repeated cells,
 * and marks the table unordered when cells arrive out of order. Finish sorts an unordered table
 * into a fresh one. Find and FindSlow read it back, keeping a remembered row and cell between
 * calls.
 */
#include "input/xls/CellValues.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <limits>

#include "platform/Exception.h"

namespace tavrio {

void TCellValues::TUnmap::operator()(TCell* chunk) const {
    ::munmap(chunk, Size);
}

TCell* TCellValues::NewBlock() {
    // NewBlock is called before the new block is listed, so blocks 0 to 31 come from the heap.
    if (FBlocks.size() < kSmallBlocks) {
        FSmallBlocks.push_back(std::make_unique_for_overwrite<TCell[]>(kBlockSize));
        return FSmallBlocks.back().get();
    }
    if (FChunkBlocksLeft == 0) {
        // A chunk aligned to its own size, so that the system can back it with huge pages.
        constexpr std::size_t kChunkBytes = kChunkBlocks * kBlockSize * sizeof(TCell);
        // Maps twice the chunk size so that one whole 2 MiB piece aligned to its size always lies
        // inside the mapping.
        void* room = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (room == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto at = reinterpret_cast<std::uintptr_t>(room);
        // Rounds up to the next multiple of the chunk size. Example: a mapping that starts 1 MiB
        // past a boundary is aligned to the next boundary; its first and last MiB are unmapped.
        const std::uintptr_t aligned = (at + kChunkBytes - 1) & ~(kChunkBytes - 1);
        if (aligned > at) {
            ::munmap(room, aligned - at);
        }
        if (aligned + kChunkBytes < at + 2 * kChunkBytes) {
            ::munmap(reinterpret_cast<void*>(aligned + kChunkBytes),
                     at + 2 * kChunkBytes - aligned - kChunkBytes);
        }
        ::madvise(reinterpret_cast<void*>(aligned), kChunkBytes, MADV_HUGEPAGE);
        FChunks.emplace_back(reinterpret_cast<TCell*>(aligned), TUnmap{kChunkBytes});
        FChunkBlocksLeft = kChunkBlocks;
    }
    // Blocks are handed out from the front of the newest chunk: the first one at offset 0, the
    // last one at 31 blocks in.
    TCell* block = FChunks.back().get() + (kChunkBlocks - FChunkBlocksLeft) * kBlockSize;
    --FChunkBlocksLeft;
    return block;
}

void TCellValues::Clear() {
    FBlocks.clear();
    FSmallBlocks.clear();
    FChunks.clear();
    FChunkBlocksLeft = 0;
    FRows.clear();
    FCount = 0;
    FOrdered = true;
    FLastRowIndex = FLastCellIndex = 0;
}

void TCellValues::Append(const TCell& cell) {
    // A new block is started whenever the count reaches a multiple of 4096, the first cell
    // included.
    if ((FCount & (kBlockSize - 1)) == 0) {
        // Keeps every cell index within 32 bits, which row entries and Finish's keys hold.
        if (FCount >= std::numeric_limits<std::uint32_t>::max() - kBlockSize) {
            throw TException("The sheet holds more cells than can be read");
        }
        FBlocks.push_back(NewBlock());
    }
    At(FCount) = cell;
    ++FCount;
}

void TCellValues::StoreSlow(std::uint32_t row, const TCell& cell) {
    if (FCount == 0) {
        FFirstRow = FLastRow = row;
        FFirstColumn = FLastColumn = cell.Column;
    } else {
        FFirstRow = std::min(FFirstRow, row);
        FLastRow = std::max(FLastRow, row);
        FFirstColumn = std::min(FFirstColumn, cell.Column);
        FLastColumn = std::max(FLastColumn, cell.Column);
    }
    // A row below every stored row opens a new row entry.
    if (FRows.empty() || row > FRows.back().Number) {
        FRows.push_back(Row{row, static_cast<std::uint32_t>(FCount)});
        Append(cell);
        return;
    }
    // A cell further right on the current row simply follows the others.
    if (row == FRows.back().Number) {
        if (cell.Column > At(FCount - 1).Column) {
            Append(cell);
            return;
        }
        if (FOrdered) {
            // A cell of the current row again, or to its left: replace in place when present.
            const std::size_t first = FRows.back().First;
            std::size_t lo = first;
            std::size_t hi = FCount;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                // Lower-bound search over the current row's cells, which are still sorted by
                // column while the table is ordered.
                if (At(mid).Column < cell.Column) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo < FCount && At(lo).Column == cell.Column) {
                At(lo) = cell;
                return;
            }
        }
        // A cell to the left that is not yet stored cannot go in its place without moving others,
        // so it is appended and the table marked for sorting.
        FOrdered = false;
        Append(cell);
        return;
    }
    // A row above the current one gets a new entry at the end even if that row was seen before;
    // Finish merges the entries.
    FOrdered = false;
    FRows.push_back(Row{row, static_cast<std::uint32_t>(FCount)});
    Append(cell);
}

void TCellValues::Finish() {
    FLastRowIndex = FLastCellIndex = 0;
    if (FOrdered) {
        return;
    }
    // Sort (row, column, order of storing); of equal places the last stored wins.
    struct Key {
        std::uint64_t Place;
        std::uint32_t Index;
    };
    std::vector<Key> keys;
    keys.reserve(FCount);
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        // The column fills the low 16 bits, so sorting by place orders by row, then by column.
        const std::uint64_t rowPart = static_cast<std::uint64_t>(FRows[r].Number) << 16;
        for (std::size_t i = FRows[r].First; i < RowEnd(r); ++i) {
            keys.push_back(Key{rowPart | At(i).Column, static_cast<std::uint32_t>(i)});
        }
    }
    // Ties are ordered by store index, so within each run of equal places the last index is the
    // cell stored last. Example: (row 5, column 2) as A, then (3, 1) as B, then (5, 2) as C keeps
    // B and C.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.Place != b.Place ? a.Place < b.Place : a.Index < b.Index;
    });
    TCellValues sorted;
    std::size_t i = 0;
    while (i < keys.size()) {
        std::size_t j = i;
        while (j + 1 < keys.size() && keys[j + 1].Place == keys[i].Place) {
            ++j;
        }
        // Storing in sorted order always follows the in-order path, so the new table is ordered.
        sorted.Store(static_cast<std::uint32_t>(keys[i].Place >> 16), At(keys[j].Index));
        i = j + 1;
    }
    // Frees the keys before the old blocks are released by the move below.
    keys.clear();
    keys.shrink_to_fit();
    *this = std::move(sorted);
}

std::size_t TCellValues::FindRow(std::uint32_t row) const {
    // Needs FRows sorted by row number, which holds once Finish has run; the list's size means "no
    // such row".
    auto it = std::lower_bound(FRows.begin(), FRows.end(), row,
                               [](const Row& r, std::uint32_t n) { return r.Number < n; });
    if (it == FRows.end() || it->Number != row) {
        return FRows.size();
    }
    return static_cast<std::size_t>(it - FRows.begin());
}

const TCell* TCellValues::FindSlow(std::uint16_t column, std::uint32_t row) const {
    if (FRows.empty()) {
        return nullptr;
    }
    std::size_t r = FLastRowIndex;
    if (r >= FRows.size() || FRows[r].Number != row) {
        // The next row entry is tried before searching, so reading down the rows costs no search.
        if (r + 1 < FRows.size() && FRows[r + 1].Number == row) {
            ++r;
        } else {
            r = FindRow(row);
            if (r == FRows.size()) {
                return nullptr;
            }
        }
        FLastRowIndex = r;
        // A newly found row moves the remembered cell to that row's first cell.
        FLastCellIndex = FRows[r].First;
    }
    const std::size_t begin = FRows[r].First;
    const std::size_t end = RowEnd(r);
    std::size_t c = FLastCellIndex;
    if (c >= begin && c < end && At(c).Column == column) {
        return &At(c);
    }
    // The next cell is tried before searching, so reading a row left to right costs no search.
    if (c + 1 >= begin && c + 1 < end && At(c + 1).Column == column) {
        FLastCellIndex = c + 1;
        return &At(c + 1);
    }
    std::size_t lo = begin;
    std::size_t hi = end;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (At(mid).Column < column) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < end && At(lo).Column == column) {
        FLastCellIndex = lo;
        return &At(lo);
    }
    return nullptr;
}

}  // namespace tavrio
