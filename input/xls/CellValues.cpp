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
    if (blocks_.size() < kSmallBlocks) {
        smallBlocks_.push_back(std::make_unique_for_overwrite<TCell[]>(kBlockSize));
        return smallBlocks_.back().get();
    }
    if (chunkBlocksLeft_ == 0) {
        // A chunk aligned to its own size, so that the system can back it with huge pages.
        constexpr std::size_t kChunkBytes = kChunkBlocks * kBlockSize * sizeof(TCell);
        void* room = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (room == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto at = reinterpret_cast<std::uintptr_t>(room);
        const std::uintptr_t aligned = (at + kChunkBytes - 1) & ~(kChunkBytes - 1);
        if (aligned > at) {
            ::munmap(room, aligned - at);
        }
        if (aligned + kChunkBytes < at + 2 * kChunkBytes) {
            ::munmap(reinterpret_cast<void*>(aligned + kChunkBytes),
                     at + 2 * kChunkBytes - aligned - kChunkBytes);
        }
        ::madvise(reinterpret_cast<void*>(aligned), kChunkBytes, MADV_HUGEPAGE);
        chunks_.emplace_back(reinterpret_cast<TCell*>(aligned), TUnmap{kChunkBytes});
        chunkBlocksLeft_ = kChunkBlocks;
    }
    TCell* block = chunks_.back().get() + (kChunkBlocks - chunkBlocksLeft_) * kBlockSize;
    --chunkBlocksLeft_;
    return block;
}

void TCellValues::Clear() {
    blocks_.clear();
    smallBlocks_.clear();
    chunks_.clear();
    chunkBlocksLeft_ = 0;
    rows_.clear();
    count_ = 0;
    ordered_ = true;
    lastRowIndex_ = lastCellIndex_ = 0;
}

void TCellValues::Append(const TCell& cell) {
    if ((count_ & (kBlockSize - 1)) == 0) {
        if (count_ >= std::numeric_limits<std::uint32_t>::max() - kBlockSize) {
            throw TException("The sheet holds more cells than can be read");
        }
        blocks_.push_back(NewBlock());
    }
    At(count_) = cell;
    ++count_;
}

void TCellValues::StoreSlow(std::uint32_t row, const TCell& cell) {
    if (count_ == 0) {
        firstRow_ = lastRow_ = row;
        firstColumn_ = lastColumn_ = cell.Column;
    } else {
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
        firstColumn_ = std::min(firstColumn_, cell.Column);
        lastColumn_ = std::max(lastColumn_, cell.Column);
    }
    if (rows_.empty() || row > rows_.back().Number) {
        rows_.push_back(Row{row, static_cast<std::uint32_t>(count_)});
        Append(cell);
        return;
    }
    if (row == rows_.back().Number) {
        if (cell.Column > At(count_ - 1).Column) {
            Append(cell);
            return;
        }
        if (ordered_) {
            // A cell of the current row again, or to its left: replace in place when present.
            const std::size_t first = rows_.back().First;
            std::size_t lo = first;
            std::size_t hi = count_;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (At(mid).Column < cell.Column) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo < count_ && At(lo).Column == cell.Column) {
                At(lo) = cell;
                return;
            }
        }
        ordered_ = false;
        Append(cell);
        return;
    }
    ordered_ = false;
    rows_.push_back(Row{row, static_cast<std::uint32_t>(count_)});
    Append(cell);
}

void TCellValues::Finish() {
    lastRowIndex_ = lastCellIndex_ = 0;
    if (ordered_) {
        return;
    }
    // Sort (row, column, order of storing); of equal places the last stored wins.
    struct Key {
        std::uint64_t Place;
        std::uint32_t Index;
    };
    std::vector<Key> keys;
    keys.reserve(count_);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::uint64_t rowPart = static_cast<std::uint64_t>(rows_[r].Number) << 16;
        for (std::size_t i = rows_[r].First; i < RowEnd(r); ++i) {
            keys.push_back(Key{rowPart | At(i).Column, static_cast<std::uint32_t>(i)});
        }
    }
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
        sorted.Store(static_cast<std::uint32_t>(keys[i].Place >> 16), At(keys[j].Index));
        i = j + 1;
    }
    keys.clear();
    keys.shrink_to_fit();
    *this = std::move(sorted);
}

std::size_t TCellValues::FindRow(std::uint32_t row) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                               [](const Row& r, std::uint32_t n) { return r.Number < n; });
    if (it == rows_.end() || it->Number != row) {
        return rows_.size();
    }
    return static_cast<std::size_t>(it - rows_.begin());
}

const TCell* TCellValues::FindSlow(std::uint16_t column, std::uint32_t row) const {
    if (rows_.empty()) {
        return nullptr;
    }
    std::size_t r = lastRowIndex_;
    if (r >= rows_.size() || rows_[r].Number != row) {
        if (r + 1 < rows_.size() && rows_[r + 1].Number == row) {
            ++r;
        } else {
            r = FindRow(row);
            if (r == rows_.size()) {
                return nullptr;
            }
        }
        lastRowIndex_ = r;
        lastCellIndex_ = rows_[r].First;
    }
    const std::size_t begin = rows_[r].First;
    const std::size_t end = RowEnd(r);
    std::size_t c = lastCellIndex_;
    if (c >= begin && c < end && At(c).Column == column) {
        return &At(c);
    }
    if (c + 1 >= begin && c + 1 < end && At(c + 1).Column == column) {
        lastCellIndex_ = c + 1;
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
        lastCellIndex_ = lo;
        return &At(lo);
    }
    return nullptr;
}

}  // namespace tavrio
