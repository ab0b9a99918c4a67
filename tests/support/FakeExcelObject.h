/*
 * Serves sheets held in memory through the TExcelObject interface. Open lists their names,
 * SelectSheet makes one sheet current and reads its first row as column names, and cell reads
 * index the current sheet by 1-based row and column. MakeSheet builds sheets whose cell text shows
 * where each cell came from. Tests can list cells in FailingCells to make reads throw, and can
 * read SelectCount to see how often SelectSheet was called.
 */
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "input/ExcelObject.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio::testing {

struct TFakeSheet {
    std::string Name;
    std::vector<std::vector<std::u16string>> Rows;
};

// A sheet of `rows` x `columns` cells reading "r<row>c<column>" (1-based), or with a first row
// of the given column names.
inline TFakeSheet MakeSheet(std::string name, int rows, int columns,
                            std::vector<std::string> header = {}) {
    // Each generated cell text starts with the sheet name, so sheet "A" row 2 column 3 reads
    // "Ar2c3".
    TFakeSheet sheet{std::move(name), {}};
    for (int r = 1; r <= rows; ++r) {
        std::vector<std::u16string> row;
        for (int c = 1; c <= columns; ++c) {
            // Only the first header.size() cells of the first row take names; later columns get
            // generated text.
            if (r == 1 && static_cast<std::size_t>(c) <= header.size()) {
                row.push_back(Utf8ToUtf16(header[static_cast<std::size_t>(c) - 1]));
            } else {
                row.push_back(
                    Utf8ToUtf16(sheet.Name + "r" + std::to_string(r) + "c" + std::to_string(c)));
            }
        }
        sheet.Rows.push_back(std::move(row));
    }
    return sheet;
}

// A back end over sheets held in memory, for tests and benchmarks. Reading a cell listed in
// FailingCells (sheet index, row, column) raises TException.
class TFakeExcelObject : public TExcelObject {
public:
    explicit TFakeExcelObject(std::vector<TFakeSheet> sheets) : Sheets(std::move(sheets)) {}

    // Column names are cleared, but the current sheet index and row count are left as the last
    // SelectSheet set them.
    void Open(const std::string& fileName) override {
        SheetNames.clear();
        ColumnNames.clear();
        FileName = fileName;
        for (const TFakeSheet& sheet : Sheets) {
            SheetNames.push_back(sheet.Name);
        }
    }
    void SelectSheet(std::int32_t index) override {
        // at() throws std::out_of_range for an index outside Sheets.
        const TFakeSheet& sheet = Sheets.at(static_cast<std::size_t>(index));
        SheetIndex = index;
        SheetName = sheet.Name;
        RowCount = static_cast<std::int32_t>(sheet.Rows.size());
        ColumnNames.clear();
        if (!sheet.Rows.empty()) {
            for (const std::u16string& text : sheet.Rows.front()) {
                ColumnNames.push_back(Utf16ToUtf8(text));
            }
        }
        ++SelectCount;
    }
    void CountAllRows() override {
        TotalRowCount = 0;
        for (const TFakeSheet& sheet : Sheets) {
            // Counts every row of every sheet, header rows included.
            TotalRowCount += static_cast<std::int32_t>(sheet.Rows.size());
        }
    }
    std::u16string GetCellText(std::int32_t row, std::int32_t column) override {
        return GetCellDisplayText(row, column);
    }
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override {
        // This check comes before the range checks, so a listed cell throws even when it lies
        // outside the sheet.
        if (FailingCells.count({SheetIndex, row, column}) > 0) {
            throw TException("Cannot read cell " + std::to_string(row) + "," +
                             std::to_string(column) + " of " + SheetName);
        }
        const TFakeSheet& sheet = Sheets.at(static_cast<std::size_t>(SheetIndex));
        if (row < 1 || static_cast<std::size_t>(row) > sheet.Rows.size()) {
            throw TException("Row " + std::to_string(row) + " is outside sheet " + SheetName);
        }
        const auto& cells = sheet.Rows[static_cast<std::size_t>(row) - 1];
        // A row out of range throws, but a column past the end of a row reads as empty text.
        if (column < 1 || static_cast<std::size_t>(column) > cells.size()) {
            return {};
        }
        return cells[static_cast<std::size_t>(column) - 1];
    }

    std::vector<TFakeSheet> Sheets;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> FailingCells;
    int SelectCount = 0;
};

}  // namespace tavrio::testing
