/*
 * Builds and fills the wizard's read-only string grids: NewWizardGrid sets a grid up once, and
 * FillWizardGrid replaces all of its contents each time new rows arrive.
 */
#include "ui/import/WizardGrid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "ui/common/QtText.h"

namespace tavrio {

QTableWidget* NewWizardGrid(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

void FillWizardGrid(QTableWidget& grid, const std::vector<std::vector<std::u16string>>& rows,
                    const std::vector<std::u16string>& headings) {
    // The column count is the largest of the headings and every row, so 3 headings over a row of 5
    // cells give 5 columns, the last two with empty headings; shorter rows leave their trailing
    // cells without items.
    std::size_t columns = headings.size();
    for (const auto& row : rows) {
        columns = std::max(columns, row.size());
    }
    grid.clear();
    grid.setColumnCount(static_cast<int>(columns));
    grid.setRowCount(static_cast<int>(rows.size()));
    QStringList labels;
    for (std::size_t c = 0; c < columns; ++c) {
        labels << (c < headings.size() ? ToQString(headings[c]) : QString());
    }
    grid.setHorizontalHeaderLabels(labels);
    QStringList numbers;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        numbers << QString::number(r + 1);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid.setItem(static_cast<int>(r), static_cast<int>(c),
                         new QTableWidgetItem(ToQString(rows[r][c])));
        }
    }
    grid.setVerticalHeaderLabels(numbers);
    grid.resizeColumnsToContents();
    // Widths measured from the texts are clamped to 40–200 pixels: a 12-pixel column widens to 40,
    // and a 350-pixel one narrows to 200.
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.setColumnWidth(c, std::clamp(grid.columnWidth(c), 40, 200));
    }
}

}  // namespace tavrio
