/*
 * Keeps two table widgets in step over the same preview rows. Fill gives both the same size and
 * cell texts, the sheet grid the preview's own headings or blanks, and the preview grid the field
 * headings, then sizes the columns. Column widths come from FittedWidth, which depends on the
 * point size SetFont stores, so SetFont refits both grids at once. FitColumns resets every column
 * to the default width and lets the sheet grid's headings set their columns. It then feeds every
 * cell through FitColumn, whose 200-pixel cap holds except for the width the last cell leaves.
 */
#include "ui/import/PreviewGrids.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "engine/SheetPreview.h"
#include "ui/common/QtText.h"

namespace tavrio {

namespace {

// Column widths fitted to the text stop growing here, unless the last text written widens them.
constexpr int kMaxFittedWidth = 200;

// A cell never written has no item; it counts as empty text, which widens nothing.
QString CellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace

TPreviewGrids::TPreviewGrids(QTableWidget& sheetGrid, QTableWidget& previewGrid)
    : FSheetGrid(sheetGrid), FPreviewGrid(previewGrid) {}

void TPreviewGrids::Fill(const TSheetPreview& preview, bool header,
                         const QStringList& fieldHeadings) {
    const int count = static_cast<int>(preview.Headings.size());
    const int rows = static_cast<int>(preview.Rows.size());
    for (QTableWidget* grid : {&FSheetGrid, &FPreviewGrid}) {
        grid->clear();
        grid->setColumnCount(count);
        grid->setRowCount(rows);
    }
    QStringList headings;
    for (int i = 0; i < count; ++i) {
        headings.append(header ? ToQString(preview.Headings[static_cast<std::size_t>(i)])
                               : QString());
    }
    FSheetGrid.setHorizontalHeaderLabels(headings);
    FPreviewGrid.setHorizontalHeaderLabels(fieldHeadings);
    for (int row = 0; row < rows; ++row) {
        const auto& cells = preview.Rows[static_cast<std::size_t>(row)];
        for (int i = 0; i < count; ++i) {
            // Each row is read for as many cells as there are headings.
            const QString text = ToQString(cells[static_cast<std::size_t>(i)]);
            FSheetGrid.setItem(row, i, new QTableWidgetItem(text));
            FPreviewGrid.setItem(row, i, new QTableWidgetItem(text));
        }
    }
    FitColumns();
}

void TPreviewGrids::SetFieldHeading(int column, const QString& text) {
    // A column past the preview grid's count is ignored.
    if (column < FPreviewGrid.columnCount()) {
        FPreviewGrid.setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    }
}

void TPreviewGrids::SetFont(const QFont& font) {
    // A font set in pixels reports a point size of -1, so 8 points are used for the per-character
    // width instead.
    FFontPoints = font.pointSize() > 0 ? font.pointSize() : 8;
    for (QTableWidget* grid : {&FSheetGrid, &FPreviewGrid}) {
        grid->setFont(font);
        grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    }
    FitColumns();
}

int TPreviewGrids::FittedWidth(const QTableWidget& grid, const QString& text) const {
    // The grid font's size in points per character, or what the text needs on screen with the
    // cell's margins when that is more (a screen font wider than the points suggest).
    const int byPoints = FFontPoints * static_cast<int>(text.size());
    // With 8 points, "Amount" needs 6 × 8 = 48 by points; if it draws 40 pixels wide it needs 40 +
    // 12 = 52 on screen, so 52 is returned.
    const int onScreen = text.isEmpty() ? 0 : grid.fontMetrics().horizontalAdvance(text) + 12;
    return std::max(byPoints, onScreen);
}

void TPreviewGrids::FitColumn(QTableWidget& grid, int column, const QString& text) {
    const int width = grid.columnWidth(column);
    const int needed = FittedWidth(grid, text);
    // A column at or under 200 only grows, even past 200; one already over 200 goes back to 200.
    // Width 180 and a text needing 260 give 260, then a later cell needing 50 brings it to 200.
    if (width <= kMaxFittedWidth && needed > width) {
        grid.setColumnWidth(column, needed);
    } else if (width > kMaxFittedWidth) {
        grid.setColumnWidth(column, kMaxFittedWidth);
    }
}

void TPreviewGrids::FitColumns() {
    // Widths from an earlier fill or font would otherwise only be able to grow.
    for (QTableWidget* grid : {&FSheetGrid, &FPreviewGrid}) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setColumnWidth(column, grid->horizontalHeader()->defaultSectionSize());
        }
    }
    // The sheet grid's headings are the sheet's first row: a heading sets its column's width.
    for (int column = 0; column < FSheetGrid.columnCount(); ++column) {
        const QTableWidgetItem* heading = FSheetGrid.horizontalHeaderItem(column);
        if (heading != nullptr && !heading->text().isEmpty()) {
            FSheetGrid.setColumnWidth(column, FittedWidth(FSheetGrid, heading->text()));
        }
    }
    for (QTableWidget* grid : {&FSheetGrid, &FPreviewGrid}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                FitColumn(*grid, column, CellText(*grid, row, column));
            }
        }
    }
}

}  // namespace tavrio
