#include "input/xlsx/CellStore.h"

#include <algorithm>

namespace tavrio {

void TCellStore::Finish() {
    if (!FSorted) {
        // Stable, so of two cells at one place the later stays last; then keep only that one.
        std::stable_sort(FCells.begin(), FCells.end(), Before);
        std::size_t write = 0;
        for (std::size_t read = 0; read < FCells.size(); ++read) {
            if (read + 1 < FCells.size() && !Before(FCells[read], FCells[read + 1])) {
                continue;
            }
            FCells[write++] = FCells[read];
        }
        FCells.resize(write);
        FSorted = true;
    }
    // Give back a large unused tail only: a copy of every cell costs more than a quarter spare.
    if (FCells.capacity() - FCells.size() > FCells.size() / 4) {
        FCells.shrink_to_fit();
    }
    FRows.clear();
    for (std::size_t i = 0; i < FCells.size(); ++i) {
        if (i == 0 || FCells[i].Row != FCells[i - 1].Row) {
            FRows.push_back({FCells[i].Row, static_cast<std::uint32_t>(i)});
        }
    }
    FRows.shrink_to_fit();
    FRowAt = 0;
    FCellAt = 0;
}

const TStoredCell* TCellStore::Find(std::uint32_t row, std::uint32_t column) const {
    if (FRows.empty()) {
        return nullptr;
    }
    if (FRows[FRowAt].Row != row) {
        if (FRowAt + 1 < FRows.size() && FRows[FRowAt + 1].Row == row) {
            ++FRowAt;
        } else {
            auto it = std::lower_bound(
                FRows.begin(), FRows.end(), row,
                [](const TRowStart& start, std::uint32_t r) { return start.Row < r; });
            if (it == FRows.end() || it->Row != row) {
                return nullptr;
            }
            FRowAt = static_cast<std::size_t>(it - FRows.begin());
        }
        FCellAt = FRows[FRowAt].First;
    }
    const std::size_t first = FRows[FRowAt].First;
    const std::size_t end = FRowAt + 1 < FRows.size() ? FRows[FRowAt + 1].First : FCells.size();
    // Reading along a row: the cell found last or the one after it.
    if (FCellAt >= first && FCellAt < end) {
        if (FCells[FCellAt].Column == column) {
            return &FCells[FCellAt];
        }
        if (FCellAt + 1 < end && FCells[FCellAt + 1].Column == column) {
            return &FCells[++FCellAt];
        }
    }
    auto begin = FCells.begin() + static_cast<std::ptrdiff_t>(first);
    auto stop = FCells.begin() + static_cast<std::ptrdiff_t>(end);
    auto it = std::lower_bound(begin, stop, column, [](const TStoredCell& cell, std::uint32_t c) {
        return cell.Column < c;
    });
    if (it == stop || it->Column != column) {
        return nullptr;
    }
    FCellAt = static_cast<std::size_t>(it - FCells.begin());
    return &*it;
}

}  // namespace tavrio
