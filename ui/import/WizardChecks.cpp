/*
 * Checks and stores for the three wizard pages. Each page's Next or Import calls a Check function
 * with the values read from its controls and shows the message if one comes back. Otherwise it
 * calls the matching Store function to write those values into the shared load session.
 */
#include "ui/import/WizardChecks.h"

#include <filesystem>
#include <system_error>

#include "engine/ExcelLoadConfig.h"
#include "platform/IntegerText.h"

namespace tavrio {

std::optional<std::string> CheckDataFile(const std::string& fileName) {
    if (fileName.empty()) {
        return std::string("select data file");
    }
    // With an error code, a path that is missing, is a directory or cannot be inspected makes
    // is_regular_file return false instead of throwing, so each case gets the same message.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(fileName), error)) {
        return "Can not open file " + fileName;
    }
    return std::nullopt;
}

std::string ColumnCaption(std::int32_t column) {
    return "Column " + std::to_string(column);
}

std::optional<TMappingProblem> CheckTableMapping(const std::string& table,
                                                 const std::vector<TMappedField>& rows) {
    if (table.empty()) {
        return TMappingProblem{"select table name", 0};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Field.empty()) {
            // The reported row is 1-based so that 0 stays free for the table box; with rows 1 and
            // 2 mapped and row 3 empty, i is 2 and the message is "please config field #3".
            const int row = static_cast<int>(i) + 1;
            return TMappingProblem{"please config field #" + std::to_string(row), row};
        }
    }
    return std::nullopt;
}

void StoreTableMapping(TExcelLoadConfig& session, const std::string& schema,
                       const std::string& table, const std::vector<TMappedField>& rows,
                       bool withDateFormats) {
    session.Schema = schema;
    session.Table = table;
    // Every list is emptied first, so fields of a table chosen on an earlier visit leave nothing
    // behind; FieldNames then keeps the rows' order.
    session.FieldNames.clear();
    session.FieldTypes.Clear();
    session.DateFormats.Clear();
    session.NullIfs.Clear();
    for (const TMappedField& row : rows) {
        session.FieldNames.push_back(row.Field);
        session.FieldTypes.SetValue(row.Field, row.Type);
        if (!row.NullIf.empty()) {
            session.NullIfs.SetValue(row.Field, row.NullIf);
        }
        if (withDateFormats && !row.DateFormat.empty()) {
            session.DateFormats.SetValue(row.Field, row.DateFormat);
        }
    }
}

std::optional<std::string> CheckRunOptions(const std::string& loadType,
                                           const std::string& updateKey) {
    if (loadType == "Update" && updateKey.empty()) {
        return std::string("select update key");
    }
    return std::nullopt;
}

void StoreRunOptions(TExcelLoadConfig& session, const std::string& loadType,
                     const std::string& updateKey, std::int32_t skipRows,
                     const std::string& loadRowsText, std::int32_t loadRows) {
    session.LoadType = loadType;
    session.UpdateKey = updateKey;
    session.SkipRows = skipRows;
    session.LoadRowsType = loadRowsText;
    // Only the text decides: "All" gives 0 whatever count was passed, and any other text keeps the
    // count, so 500 stays 500.
    session.LoadRows = loadRowsText == "All" ? 0 : loadRows;
}

std::vector<std::int32_t> ColumnNumbers(const std::vector<std::string>& columns) {
    std::vector<std::int32_t> numbers;
    numbers.reserve(columns.size());
    for (const std::string& column : columns) {
        numbers.push_back(ParseInteger(column).value_or(0));
    }
    return numbers;
}

}  // namespace tavrio
