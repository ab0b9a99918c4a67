/*
 * Lays a saved session over an open workbook and a target table for runs without the form.
 * SelectSessionSheet must come before CheckSessionColumns and ResolveSession, which read the
 * reader's current sheet. ResolveSession copies the session, fills in its columns, builds one
 * field per column from the automatic mapping overlaid with the session's fields, validates the
 * result and bounds its row counts to the sheet.
 */
#include "engine/SessionSettings.h"

#include <algorithm>

#include "engine/ExcelLoadConfig.h"
#include "engine/FieldMapping.h"
#include "engine/SessionChecks.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// std::clamp needs low <= high, so a negative high becomes 0 first: Bounded(500, 120) is 120,
// Bounded(-3, 120) is 0 and Bounded(7, -1) is 0.
std::int32_t Bounded(std::int32_t value, std::int32_t high) {
    return std::clamp<std::int32_t>(value, 0, std::max<std::int32_t>(high, 0));
}

}  // namespace

void CheckSessionFieldCount(const TExcelLoadConfig& session, const std::string& fileName) {
    // Empty Columns is exempt because ResolveSession then takes every sheet column; Columns {1, 2}
    // with three Fields raises.
    if (!session.Columns.empty() && session.Fields.size() > session.Columns.size()) {
        throw TException(
            Format("The session file %s can not run: its Columns value names %zu "
                   "columns and its Fields value maps %zu fields; each field needs "
                   "a column.",
                   fileName.c_str(), session.Columns.size(), session.Fields.size()));
    }
}

void CheckSessionColumns(const TExcelLoadConfig& session, TExcelReader& reader,
                         const std::string& fileName) {
    const std::int32_t count = reader.GetColumnCount();
    for (const std::int32_t column : session.Columns) {
        // Columns are 1-based, so on a 5-column sheet column 5 passes and column 6 raises.
        if (column > count) {
            throw TException(Format(
                "The session file %s can not run: its Columns value names column %d, and the "
                "sheet \"%s\" of %s has %d column%s.",
                fileName.c_str(), column, reader.CurrentSheetName().c_str(),
                reader.GetFileName().c_str(), count, count == 1 ? "" : "s"));
        }
    }
}

std::string SheetDisplayName(const std::string& name, const std::vector<std::string>& sheetNames) {
    // A lone "$" and names without a trailing "$" come back unchanged. "Data$" also stays "Data$"
    // when the workbook lists "Data" too.
    if (name.size() < 2 || !name.ends_with('$')) {
        return name;
    }
    std::string bare = name.substr(0, name.size() - 1);
    for (const std::string& other : sheetNames) {
        if (other == bare) {
            return name;
        }
    }
    return bare;
}

void SelectSessionSheet(const TExcelLoadConfig& session, TExcelReader& reader) {
    const std::vector<std::string>& sheets = reader.GetSheetNames();
    if (session.AllSheets()) {
        reader.SetAllSheets(true);
        reader.SelectSheet(0);
        return;
    }
    reader.SetAllSheets(false);
    if (session.Sheet.empty()) {
        reader.SelectSheet(0);
        return;
    }
    // An exact match wins first, so a session naming "Data$" takes that sheet even when "Data"
    // also exists.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i] == session.Sheet) {
            reader.SelectSheet(static_cast<std::int32_t>(i));
            return;
        }
    }
    // A session saved on an .xls ("Data") fits the same sheet of an .xlsx, which is listed as
    // "Data$", and the other way round: the reject workbook of a run, say.
    const auto bare = [](std::string_view name) {
        return name.ends_with('$') ? name.substr(0, name.size() - 1) : name;
    };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Both names lose one trailing "$", so session "Data" finds sheet "Data$" and session
        // "Data$" finds sheet "Data".
        if (bare(sheets[i]) == bare(session.Sheet)) {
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

std::string TableFieldName(const std::string& name, const TNameValueList& tableFieldTypes) {
    const int at = tableFieldTypes.IndexOfName(name);
    return at < 0 ? name : tableFieldTypes.Name(static_cast<std::size_t>(at));
}

TExcelLoadConfig ResolveSession(const TExcelLoadConfig& session, TExcelReader& reader,
                                const TNameValueList& tableFieldTypes) {
    TExcelLoadConfig run = session;
    // The header flag is set before the column names and the row count below are read.
    reader.SetHeader(session.Header);
    if (run.Columns.empty()) {
        const std::int32_t count = reader.GetColumnCount();
        for (std::int32_t column = 1; column <= count; ++column) {
            run.Columns.push_back(column);
        }
    }

    // The automatic mapping of a table change.
    std::vector<TMappedField> rows(run.Columns.size());
    std::vector<std::string> names;
    for (const std::int32_t column : run.Columns) {
        std::string name;
        // A column the reader cannot name gets an empty name, which keeps names aligned with
        // Columns.
        try {
            name = Utf16ToUtf8(reader.GetColumnName(column));
        } catch (const std::exception&) {
            // a column the sheet does not have maps to nothing
        }
        names.push_back(std::move(name));
    }
    AutoMapFields(names, tableFieldTypes, session.Header, rows);

    // The session's own fields, as many as there are columns.
    for (std::size_t i = 0; i < rows.size() && i < session.Fields.size(); ++i) {
        const TMappedField& field = session.Fields[i];
        rows[i].Field = TableFieldName(field.Field, tableFieldTypes);
        // A field the session gives no type takes the table's, not the type of whatever the
        // automatic mapping put into the row.
        rows[i].Type = field.Type.empty() ? tableFieldTypes.Value(field.Field) : field.Type;
        // DateFormat always comes from the session and NullIf only when set, so an empty NullIf
        // keeps the automatic mapping's value.
        rows[i].DateFormat = field.DateFormat;
        if (!field.NullIf.empty()) {
            rows[i].NullIf = field.NullIf;
        }
    }
    run.Fields = std::move(rows);

    if (const auto problem = ValidateSession(run, spMapping | spRunOptions)) {
        throw TException(problem->Message);
    }
    const std::int32_t rowCount = reader.GetRowCount();
    // LoadRows becomes 0 unless LoadPart is set; with LoadPart, 1000 on a 250-row sheet becomes
    // 250.
    run.LoadRows = run.LoadPart ? Bounded(run.LoadRows, rowCount) : 0;
    run.SkipRows = Bounded(run.SkipRows, rowCount);
    return run;
}

}  // namespace tavrio
