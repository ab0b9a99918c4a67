/*
 * Sizes each visible column from the larger of its header hint and its cells' hint. A column with
 * drop-down choices is widened to its widest choice plus room for the arrow. Each width is then
 * padded, clamped, applied and summed into the width the whole grid needs.
 */
#include "ui/common/GridColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace tavrio {

int FitColumnsToContents(QTableView& grid, const std::function<QStringList(int column)>& choices) {
    const QAbstractItemModel* model = grid.model();
    QHeaderView* header = grid.horizontalHeader();
    if (model == nullptr) {
        return 0;
    }
    const QFontMetrics metrics = grid.fontMetrics();
    // The floor and ceiling scale with the grid's font: six and twenty-four widths of "M".
    const int floor = metrics.horizontalAdvance(QStringLiteral("MMMMMM"));
    const int ceiling = metrics.horizontalAdvance(QStringLiteral("M")) * 24;
    // A drop-down editor shows its arrow beside the text.
    const int arrow = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    int total = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column)) {
            continue;
        }
        int width = std::max(header->sectionSizeHint(column),
                             static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column));
        if (choices) {
            for (const QString& choice : choices(column)) {
                width = std::max(width, metrics.horizontalAdvance(choice) + arrow);
            }
        }
        // Eight pixels of padding come before the clamp, and the floor wins if the ceiling drops
        // below it. With a floor of 60 and a ceiling of 240, a column measuring 300 gets 240 and
        // one measuring 20 gets 60.
        width = std::clamp(width + 8, floor, std::max(floor, ceiling));
        grid.setColumnWidth(column, width);
        total += width;
    }
    // Row headings count only when they are visible, at the larger of their hint and their minimum
    // width.
    const int rowHeadings = grid.verticalHeader()->isVisible()
                                ? std::max(grid.verticalHeader()->sizeHint().width(),
                                           grid.verticalHeader()->minimumWidth())
                                : 0;
    const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The frame counts on both sides, and the vertical scroll bar's width is always reserved.
    return total + rowHeadings + scrollBar + 2 * grid.frameWidth() + 2;
}

}  // namespace tavrio
