#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/NameValueList.h"

namespace tavrio {

class TExcelLoadConfig;

// What the import wizard's pages decide, as functions of plain values: the pages read their
// controls, call these and show the answer. Texts are UTF-8.

// Page 1's Next: "select data file" for an empty name; "Can not open file " and the name when
// it names no file.
std::optional<std::string> CheckDataFile(const std::string& fileName);

// The caption of sheet column N in page 1's column chooser: "Column N" (the chooser shows the
// column's name beside it).
std::string ColumnCaption(std::int32_t column);

// One row of page 2's mapping grid.
struct TWizardMapRow {
    std::string Column;  // the sheet column's name, as the Excel Column cell shows it
    std::string Field;
    std::string Type;
    std::string DateFormat;
    std::string NullIf;
    bool operator==(const TWizardMapRow&) const = default;
};

// The mapping of a table change for the session's columns (their names, in list order) and the
// table's "field=type code" lines: by position when the counts are equal; else, with the header
// flag, by name (trimmed, upper-cased column name equal to a field's name in any letter case:
// Field = the upper-case name); else nothing. Mapped rows get NULLIF "NULL"; the others stay
// empty. Date formats are not proposed (the dialect has none).
std::vector<TWizardMapRow> MapWizardColumns(const std::vector<std::string>& columnNames,
                                            bool header, const TNameValueList& tableFieldTypes);

// Page 2's Next. Row is 0 for the table box, else the 1-based grid row to select.
struct TMappingProblem {
    std::string Message;
    int Row = 0;
};
// "select table name" for an empty table; "please config field #N" for the first row N
// without a Table Field.
std::optional<TMappingProblem> CheckTableMapping(const std::string& table,
                                                 const std::vector<TWizardMapRow>& rows);
// Writes the schema, the table and the field lists rebuilt from the rows into the session.
// Date formats are stored only when `withDateFormats` (the dialect shows them) under the field
// name followed by `dateKeySuffix`.
void StoreTableMapping(TExcelLoadConfig& session, const std::string& schema,
                       const std::string& table, const std::vector<TWizardMapRow>& rows,
                       bool withDateFormats = false, const std::string& dateKeySuffix = {});

// Page 3's Import: "select update key" when the load type text is "Update" and no key is
// chosen.
std::optional<std::string> CheckRunOptions(const std::string& loadType,
                                           const std::string& updateKey);
// Writes page 3's run options into the session: rows to load 0 for "All", else the count.
void StoreRunOptions(TExcelLoadConfig& session, const std::string& loadType,
                     const std::string& updateKey, std::int32_t skipRows,
                     const std::string& loadRowsText, std::int32_t loadRows);

}  // namespace tavrio

namespace tavrio {

class TDataReader;

// The first sheet rows as the wizard's grids show them, read from row 1 with the reader's own
// header passing off. With `header` the first row gives the headings and is not a data row.
// At most `maxDataRows` data rows are read. Columns are 1-based decimal texts; a text that is
// no column number gives empty cells.
struct TPreviewRows {
    std::vector<std::u16string> Headings;
    std::vector<std::vector<std::u16string>> Rows;
};
TPreviewRows ReadPreviewRows(TDataReader& reader, const std::vector<std::string>& columns,
                             bool header, std::int32_t maxDataRows);

}  // namespace tavrio
