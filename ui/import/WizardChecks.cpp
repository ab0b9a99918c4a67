#include "ui/import/WizardChecks.h"

#include <filesystem>
#include <system_error>

#include "engine/ExcelLoadConfig.h"
#include "input/DataReader.h"
#include "platform/IntegerText.h"
#include "platform/TextTrim.h"

namespace tavrio {

std::optional<std::string> CheckDataFile(const std::string& fileName) {
    if (fileName.empty()) {
        return std::string("select data file");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(fileName), error)) {
        return "Can not open file " + fileName;
    }
    return std::nullopt;
}

std::string ColumnCaption(std::int32_t column) {
    return "Column " + std::to_string(column);
}

std::vector<TWizardMapRow> MapWizardColumns(const std::vector<std::string>& columnNames,
                                            bool header, const TNameValueList& tableFieldTypes) {
    std::vector<TWizardMapRow> rows(columnNames.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Column = columnNames[i];
    }
    if (tableFieldTypes.Count() == rows.size()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].Field = tableFieldTypes.Name(i);
            rows[i].Type = tableFieldTypes.ValueAt(i);
            rows[i].NullIf = "NULL";
        }
    } else if (header) {
        for (TWizardMapRow& row : rows) {
            const std::string name = UpperCaseAscii(Trimmed(row.Column));
            if (!name.empty() && tableFieldTypes.Contains(name)) {
                row.Field = name;
                row.Type = tableFieldTypes.Value(name);
                row.NullIf = "NULL";
            }
        }
    }
    return rows;
}

std::optional<TMappingProblem> CheckTableMapping(const std::string& table,
                                                 const std::vector<TWizardMapRow>& rows) {
    if (table.empty()) {
        return TMappingProblem{"select table name", 0};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Field.empty()) {
            const int row = static_cast<int>(i) + 1;
            return TMappingProblem{"please config field #" + std::to_string(row), row};
        }
    }
    return std::nullopt;
}

void StoreTableMapping(TExcelLoadConfig& session, const std::string& schema,
                       const std::string& table, const std::vector<TWizardMapRow>& rows,
                       bool withDateFormats, const std::string& dateKeySuffix) {
    session.Schema = schema;
    session.Table = table;
    session.FieldNames.clear();
    session.FieldTypes.Clear();
    session.DateFormats.Clear();
    session.NullIfs.Clear();
    for (const TWizardMapRow& row : rows) {
        session.FieldNames.push_back(row.Field);
        session.FieldTypes.SetValue(row.Field, row.Type);
        if (!row.NullIf.empty()) {
            session.NullIfs.SetValue(row.Field, row.NullIf);
        }
        if (withDateFormats && !row.DateFormat.empty()) {
            session.DateFormats.SetValue(row.Field + dateKeySuffix, row.DateFormat);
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
    session.LoadRows = loadRowsText == "All" ? 0 : loadRows;
}

}  // namespace tavrio

namespace tavrio {

TPreviewRows ReadPreviewRows(TDataReader& reader, const std::vector<std::string>& columns,
                             bool header, std::int32_t maxDataRows) {
    std::vector<std::int32_t> numbers;
    for (const std::string& column : columns) {
        numbers.push_back(ParseInteger(column).value_or(0));
    }
    const auto rowOf = [&] {
        std::vector<std::u16string> row;
        for (const std::int32_t number : numbers) {
            row.push_back(number > 0 && number <= reader.GetColumnCount() ? reader.GetValue(number)
                                                                          : std::u16string());
        }
        return row;
    };
    TPreviewRows preview;
    if (reader.GetRowCount() < 1) {
        return preview;
    }
    reader.SetHeader(false);
    reader.MoveTo(1);
    if (header && reader.HasRow()) {
        preview.Headings = rowOf();
        reader.Next();
    }
    while (reader.HasRow() && static_cast<std::int32_t>(preview.Rows.size()) < maxDataRows) {
        preview.Rows.push_back(rowOf());
        reader.Next();
    }
    return preview;
}

}  // namespace tavrio
