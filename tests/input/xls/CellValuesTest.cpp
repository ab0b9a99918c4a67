/*
 * Tests TCellValues, which stores TCell values by row and answers Find(column, row) once Finish
 * has run. Rows may be stored in any order, and storing one place twice keeps the later value and
 * XF.
 */
#include <gtest/gtest.h>

#include <random>

#include "input/xls/CellValues.h"

namespace tavrio {
namespace {

// Tests use row * 1000 + column as Number, so each answer shows its place; the row itself goes to
// Store.
TCell NumberCell(std::uint16_t column, double value, std::uint16_t xf = 0) {
    TCell cell;
    cell.Kind = TCellKind::Float;
    cell.Column = column;
    cell.Number = value;
    cell.XF = xf;
    return cell;
}

// Any order of storing gives the same table as row order, and every look-up order the same
// answers.
TEST(CellValues, StoringInAnyOrderAnswersLikeRowOrder) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> places;
    for (std::uint32_t r = 0; r < 300; r += 3) {
        // The column step is row % 7 + 1: row 0 holds columns 0 to 39, row 6 only 0, 7, ..., 35.
        for (std::uint16_t c = 0; c < 40; c += (r % 7) + 1) {
            places.emplace_back(r, c);
        }
    }
    // A fixed seed keeps both shuffles the same on every run.
    std::mt19937 random(7);
    std::shuffle(places.begin(), places.end(), random);
    TCellValues table;
    for (const auto& [r, c] : places) {
        table.Store(r, NumberCell(c, r * 1000.0 + c));
    }
    table.Finish();
    EXPECT_EQ(table.Count(), places.size());
    EXPECT_EQ(table.LastRow(), 297u);
    std::shuffle(places.begin(), places.end(), random);
    for (const auto& [r, c] : places) {
        const TCell* cell = table.Find(c, r);
        ASSERT_NE(cell, nullptr) << r << "," << c;
        EXPECT_EQ(cell->Number, r * 1000.0 + c);
    }
    // Row 1 was never stored, and row 300 lies past LastRow 297.
    EXPECT_EQ(table.Find(1, 1), nullptr);
    EXPECT_EQ(table.Find(39, 297 + 3), nullptr);
    // Row by row, left to right, absent cells included.
    for (std::uint32_t r = 0; r < 300; ++r) {
        for (std::uint16_t c = 0; c < 45; ++c) {
            const TCell* cell = table.Find(c, r);
            if (cell != nullptr) {
                EXPECT_EQ(cell->Number, r * 1000.0 + c);
            }
        }
    }
}

TEST(CellValues, AReplacedCellTakesTheLaterXfInOrderAndOutOfOrder) {
    TCellValues inOrder;
    inOrder.Store(0, NumberCell(1, 1, 20));
    inOrder.Store(0, NumberCell(2, 2, 21));
    // Column 1 is stored again after column 2 and keeps value 3 and XF 22.
    inOrder.Store(0, NumberCell(1, 3, 22));
    inOrder.Finish();
    EXPECT_EQ(inOrder.Find(1, 0)->Number, 3);
    EXPECT_EQ(inOrder.Find(1, 0)->XF, 22);

    TCellValues outOfOrder;
    // Row 2 arrives between the two stores of row 5; two cells remain.
    outOfOrder.Store(5, NumberCell(0, 1, 30));
    outOfOrder.Store(2, NumberCell(0, 2, 31));
    outOfOrder.Store(5, NumberCell(0, 3, 32));
    outOfOrder.Finish();
    EXPECT_EQ(outOfOrder.Count(), 2u);
    EXPECT_EQ(outOfOrder.Find(0, 5)->Number, 3);
    EXPECT_EQ(outOfOrder.Find(0, 5)->XF, 32);
    EXPECT_EQ(outOfOrder.Find(0, 2)->Number, 2);
}

}  // namespace
}  // namespace tavrio
