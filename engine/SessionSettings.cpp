#include "engine/SessionSettings.h"

#include <algorithm>

#include "engine/ExcelLoadConfig.h"
#include "engine/FieldMapping.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/IntegerText.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

std::int32_t Bounded(std::int32_t value, std::int32_t high) {
    return std::clamp<std::int32_t>(value, 0, std::max<std::int32_t>(high, 0));
}

}  // namespace

void SelectSessionSheet(const TExcelLoadConfig& session, TExcelReader& reader) {
    const std::vector<std::string>& sheets = reader.GetSheetNames();
    if (UpperCaseAscii(session.Sheet) == "ALL") {
        reader.SetAllSheets(true);
        reader.SelectSheet(0);
        return;
    }
    reader.SetAllSheets(false);
    if (session.Sheet.empty()) {
        reader.SelectSheet(0);
        return;
    }
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i] == session.Sheet) {
            reader.SelectSheet(static_cast<std::int32_t>(i));
            return;
        }
    }
    std::string list;
    for (const std::string& sheet : sheets) {
        list += list.empty() ? "" : ", ";
        list += sheet;
    }
    throw TException(Format("The workbook %s has no sheet \"%s\" (its sheets: %s)",
                            reader.GetFileName().c_str(), session.Sheet.c_str(),
                            list.empty() ? "none" : list.c_str()));
}

TImportSettings SessionImportSettings(const TExcelLoadConfig& session, TExcelReader& reader,
                                      const TNameValueList& tableFieldTypes) {
    TImportSettings settings;
    settings.Table = session.Table;
    settings.Header = session.Header;
    settings.AllSheets = UpperCaseAscii(session.Sheet) == "ALL";
    reader.SetHeader(session.Header);

    settings.Columns = session.Columns;
    if (settings.Columns.empty()) {
        const std::int32_t count = reader.GetColumnCount();
        for (std::int32_t column = 1; column <= count; ++column) {
            settings.Columns.push_back(std::to_string(column));
        }
    }

    // The automatic mapping of a table change.
    std::vector<TMappedField> rows(settings.Columns.size());
    std::vector<std::string> names;
    for (const std::string& entry : settings.Columns) {
        const std::optional<std::int32_t> column = ParseInteger(entry);
        std::string name;
        try {
            if (column) {
                name = Utf16ToUtf8(reader.GetColumnName(*column));
            }
        } catch (const std::exception&) {
            // a column the sheet does not have maps to nothing
        }
        names.push_back(std::move(name));
    }
    AutoMapFields(names, tableFieldTypes, session.Header, rows);

    // The session's own fields, as many as there are columns.
    for (std::size_t i = 0; i < rows.size() && i < session.FieldNames.size(); ++i) {
        const std::string& name = session.FieldNames[i];
        rows[i].Field = name;
        std::string type = session.FieldTypes.Value(name);
        // A field the session gives no type takes the table's, not the type of whatever the
        // automatic mapping put into the row.
        rows[i].Type = type.empty() ? tableFieldTypes.Value(name) : type;
        const std::string nullIf = session.NullIfs.Value(name);
        if (!nullIf.empty()) {
            rows[i].NullIf = nullIf;
        }
    }

    if (settings.Table.empty()) {
        throw TException("select table name");
    }
    settings.LoadType = session.LoadType.empty() ? "Append" : session.LoadType;
    settings.UpdateKey = session.UpdateKey;
    if (settings.LoadType == "Update" && settings.UpdateKey.empty()) {
        throw TException("select update key");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Field.empty()) {
            throw TException("please config field #" + std::to_string(i + 1));
        }
        settings.Fields.push_back(rows[i].Field);
        settings.FieldTypes.SetValue(rows[i].Field, rows[i].Type);
        if (!rows[i].NullIf.empty()) {
            settings.NullIfs.SetValue(rows[i].Field, rows[i].NullIf);
        }
    }

    const std::int32_t rowCount = reader.GetRowCount();
    settings.LoadRows = session.LoadRowsType == "Part" ? Bounded(session.LoadRows, rowCount) : 0;
    settings.SkipRows = Bounded(session.SkipRows, rowCount);
    return settings;
}

}  // namespace tavrio
