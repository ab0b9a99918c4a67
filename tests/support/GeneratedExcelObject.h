#pragma once

#include <cstdint>
#include <string>

#include "input/ExcelObject.h"
#include "platform/TextConvert.h"

namespace tavrio::testing {

// One sheet "Data" of `rows` data rows after a header row, its cells computed from their
// position, for long runs without holding the rows in memory. Columns, in a cycle of four:
// an integer (the row's number), a text, a number with decimals, a date as displayed (M/d/yyyy).
class TGeneratedExcelObject : public TExcelObject {
public:
    TGeneratedExcelObject(std::int32_t rows, std::int32_t columns)
        : FRows(rows), FColumns(columns) {}

    void Open(const std::string& fileName) override {
        FileName = fileName;
        SheetNames = {"Data"};
        ColumnNames.clear();
    }
    void SelectSheet(std::int32_t) override {
        SheetIndex = 0;
        SheetName = "Data";
        RowCount = FRows + 1;
        ColumnNames.clear();
        for (std::int32_t c = 1; c <= FColumns; ++c) {
            ColumnNames.push_back(ColumnName(c));
        }
    }
    void CountAllRows() override { TotalRowCount = FRows + 1; }
    std::u16string GetCellText(std::int32_t row, std::int32_t column) override {
        return GetCellDisplayText(row, column);
    }
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override {
        if (row == 1) {
            return Utf8ToUtf16(ColumnName(column));
        }
        return Utf8ToUtf16(CellText(row - 1, column));
    }

    static std::string ColumnName(std::int32_t column) { return "C" + std::to_string(column); }

    // The text of data row n (1-based) in a column.
    static std::string CellText(std::int64_t n, std::int32_t column) {
        switch ((column - 1) % 4) {
            case 0:
                return std::to_string(n * 10 + column);
            case 1:
                return "text " + std::to_string(n) + "-" + std::to_string(column);
            case 2:
                return std::to_string(n) + "." + std::to_string(column % 10) + "5";
            default: {
                const std::int64_t day = n % 28 + 1;
                const std::int64_t month = n % 12 + 1;
                return std::to_string(month) + "/" + std::to_string(day) + "/" +
                       std::to_string(1990 + n % 30);
            }
        }
    }
    // The type word of a column for CREATE TABLE and its type code.
    static const char* ColumnType(std::int32_t column) {
        static const char* const kTypes[] = {"Long", "Text(40)", "Double", "DateTime"};
        return kTypes[(column - 1) % 4];
    }
    static const char* ColumnTypeCode(std::int32_t column) {
        static const char* const kCodes[] = {"3", "130", "5", "7"};
        return kCodes[(column - 1) % 4];
    }

private:
    std::int32_t FRows;
    std::int32_t FColumns;
};

}  // namespace tavrio::testing
