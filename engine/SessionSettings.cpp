#include "engine/SessionSettings.h"

#include <algorithm>

#include "engine/ExcelLoadConfig.h"
#include "engine/FieldMapping.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/IntegerText.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

std::int32_t Bounded(std::int32_t value, std::int32_t high) {
    return std::clamp<std::int32_t>(value, 0, std::max<std::int32_t>(high, 0));
}

[[noreturn]] void RefuseValue(const std::string& fileName, const char* key, std::string_view value,
                              const char* expected) {
    throw TException(Format("The session file %s can not run: its %s value %s is not %s.",
                            fileName.c_str(), key, QuotedValue(value).c_str(), expected));
}

}  // namespace

void CheckSessionValues(const TExcelLoadConfig& session, const std::string& fileName) {
    TMyIniFile ini(fileName);
    const char* const section = TExcelLoadConfig::kSection;
    // A number key that is present must read as a number; a missing one keeps its default.
    auto number = [&](const char* key, bool mustBeNumber, const char* expected) {
        const std::string text = ini.ReadString(section, key, "");
        if (text.empty() || !mustBeNumber) {
            return;
        }
        const std::optional<std::int32_t> value = ParseInteger(text);
        if (!value || (*value < 0 && std::string_view(key) != "LoadType")) {
            RefuseValue(fileName, key, text, expected);
        }
    };
    number("LoadType", true, "a load type number (0 Append, 1 Replace, 2 Update)");
    number("SkipRows", true, "a number of rows (0 or more)");
    if (session.LoadRowsType != "All" && session.LoadRowsType != "Part" &&
        !session.LoadRowsType.empty()) {
        RefuseValue(fileName, "LoadRowsType", session.LoadRowsType, "\"All\" or \"Part\"");
    }
    number("LoadRows", session.LoadRowsType == "Part", "a number of rows (0 or more)");
    for (const std::string& entry : session.Columns) {
        const std::optional<std::int32_t> column = ParseInteger(entry);
        if (!column || *column < 1) {
            RefuseValue(fileName, "Columns", entry, "a column number (1 or more)");
        }
    }
    // More fields than columns: the fields past the last column would get no value. (Fewer
    // fields than columns is how a session leaves the rest to the automatic mapping.)
    if (!session.Columns.empty() && session.FieldNames.size() > session.Columns.size()) {
        throw TException(
            Format("The session file %s can not run: its Columns value names %zu "
                   "columns and its Fields value maps %zu fields; each field needs "
                   "a column.",
                   fileName.c_str(), session.Columns.size(), session.FieldNames.size()));
    }
}

void CheckSessionColumns(const TExcelLoadConfig& session, TExcelReader& reader,
                         const std::string& fileName) {
    const std::int32_t count = reader.GetColumnCount();
    for (const std::string& entry : session.Columns) {
        const std::optional<std::int32_t> column = ParseInteger(entry);
        if (column && *column > count) {
            throw TException(Format(
                "The session file %s can not run: its Columns value names column %d, and the "
                "sheet \"%s\" of %s has %d column%s.",
                fileName.c_str(), *column, reader.CurrentSheetName().c_str(),
                reader.GetFileName().c_str(), count, count == 1 ? "" : "s"));
        }
    }
}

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
    throw TException(Format("The workbook %s has no sheet %s (its sheets: %s)",
                            reader.GetFileName().c_str(), QuotedValue(session.Sheet).c_str(),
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
