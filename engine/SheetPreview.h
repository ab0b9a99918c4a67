#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrio {

class TDataReader;
class TExcelReader;

// What the import windows show of a workbook's sheet, read through the row source so that the
// windows never read cells themselves.

// A new row source open on the workbook (the back end chosen by the extension). The reader's
// error travels on; the caller's current row source is untouched by a failure.
std::unique_ptr<TExcelReader> OpenWorkbook(const std::string& fileName);

// A sheet (or all sheets in turn) as the source side shows it after the choice.
struct TSheetSummary {
    std::int32_t RowCount = 0;
    // The first-row texts of every column, UTF-8.
    std::vector<std::string> ColumnNames;
    // The header guess of the row source (case-sensitive, names ending in ID, NAME, DATE).
    bool LooksLikeHeader = false;
};

// Makes the sheet at `index` (0-based) current, or with `allSheets` every sheet in turn from the
// first, and summarises it.
TSheetSummary SelectPreviewSheet(TExcelReader& reader, bool allSheets, std::int32_t index);

// The first rows of the current sheet for the preview, at most `maxRows` + 1 sheet rows: with
// `header` the first row gives the headings and up to maxRows - 1 data rows follow; without, up
// to maxRows data rows under blank headings. Samples are the texts of the sheet's second row (the
// date-format proposals' input). `columns` are 1-based sheet columns. The reader's header flag is
// turned off and its cursor is left where the preview stopped.
struct TSheetPreview {
    std::vector<std::u16string> Headings;
    std::vector<std::vector<std::u16string>> Rows;
    std::vector<std::u16string> Samples;
};
TSheetPreview ReadSheetPreview(TDataReader& reader, const std::vector<std::int32_t>& columns,
                               bool header, std::int32_t maxRows = 20);

}  // namespace tavrio
