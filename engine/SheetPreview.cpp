/*
 * Feeds the import windows' sheet views through a row source. SelectPreviewSheet selects a sheet
 * and summarises it. ReadSheetPreview rewinds to sheet row 1 with the header flag off and copies
 * the chosen columns of the first rows.
 */
#include "engine/SheetPreview.h"

#include "input/ExcelReader.h"
#include "platform/TextConvert.h"

namespace tavrio {

std::unique_ptr<TExcelReader> OpenWorkbook(const std::string& fileName) {
    auto reader = std::make_unique<TExcelReader>();
    reader->SetFileName(fileName);
    reader->Open();
    return reader;
}

TSheetSummary SelectPreviewSheet(TExcelReader& reader, bool allSheets, std::int32_t index) {
    reader.SetAllSheets(allSheets);
    reader.SelectSheet(allSheets ? 0 : index);
    TSheetSummary summary;
    summary.RowCount = reader.GetRowCount();
    const std::int32_t columns = reader.GetColumnCount();
    for (std::int32_t column = 1; column <= columns; ++column) {
        summary.ColumnNames.push_back(Utf16ToUtf8(reader.GetColumnName(column)));
    }
    summary.LooksLikeHeader = reader.LooksLikeHeader();
    return summary;
}

TSheetPreview ReadSheetPreview(TDataReader& reader, const std::vector<std::int32_t>& columns,
                               bool header, std::int32_t maxRows) {
    TSheetPreview preview;
    preview.Headings.resize(columns.size());
    // With the header flag off and the cursor back at row 1, the first sheet row is read as data
    // and the headings are split off here.
    reader.SetHeader(false);
    reader.MoveTo(1);
    // With header the heading row is not counted: maxRows 20 gives one heading row and up to 19
    // data rows.
    const std::int32_t dataRows = header ? maxRows - 1 : maxRows;
    for (std::int32_t count = 0; reader.HasRow(); ++count) {
        const bool headingRow = header && count == 0;
        if (!headingRow && static_cast<std::int32_t>(preview.Rows.size()) >= dataRows) {
            break;
        }
        std::vector<std::u16string> row;
        row.reserve(columns.size());
        for (std::int32_t column : columns) {
            row.push_back(reader.GetValue(column));
        }
        // Copied before the row is moved away. Count 1 is always the sheet's second row, with or
        // without header.
        if (count == 1) {
            preview.Samples = row;
        }
        if (headingRow) {
            preview.Headings = std::move(row);
        } else {
            preview.Rows.push_back(std::move(row));
        }
        reader.Next();
    }
    return preview;
}

}  // namespace tavrio
