#pragma once

#include <QStringList>

class QFont;
class QTableWidget;

namespace tavrio {

struct TSheetPreview;

// The import form's two views of a sheet's first rows: the sheet grid under the sheet's own
// headings and the preview grid under the mapped fields' names. Column widths follow the texts
// (the font's size in points per character, or what the text needs on screen), at most 200
// pixels unless the last text written widens them.
class TPreviewGrids {
public:
    TPreviewGrids(QTableWidget& sheetGrid, QTableWidget& previewGrid);

    // Shows the rows in both grids: the sheet grid's headings are the preview's (blank without a
    // header), the preview grid's `fieldHeadings`.
    void Fill(const TSheetPreview& preview, bool header, const QStringList& fieldHeadings);
    // The preview grid's heading of column `column` (a mapped field's name).
    void SetFieldHeading(int column, const QString& text);
    // Both grids in the font, their columns fitted anew.
    void SetFont(const QFont& font);

private:
    int FittedWidth(const QTableWidget& grid, const QString& text) const;
    void FitColumn(QTableWidget& grid, int column, const QString& text);
    void FitColumns();

    QTableWidget& FSheetGrid;
    QTableWidget& FPreviewGrid;
    int FFontPoints = 8;
};

}  // namespace tavrio
