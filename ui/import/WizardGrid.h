#pragma once

#include <QString>
#include <string>
#include <vector>

class QTableWidget;
class QWidget;

namespace tavrio {

// The wizard's read-only string grids (sheet grid, preview grid): row numbers in the vertical
// header, headings in the horizontal one.
QTableWidget* NewWizardGrid(QWidget* parent, const char* name, const QString& accessibleName);

// Fills the grid with data rows, numbered from 1, under `headings` (empty headings where
// there are fewer). Column widths follow the texts, at most 200 pixels.
void FillWizardGrid(QTableWidget& grid, const std::vector<std::vector<std::u16string>>& rows,
                    const std::vector<std::u16string>& headings);

}  // namespace tavrio
