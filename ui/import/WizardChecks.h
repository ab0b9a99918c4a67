#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/FieldMapping.h"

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

// Page 2's Next. Row is 0 for the table box, else the 1-based grid row to select.
struct TMappingProblem {
    std::string Message;
    int Row = 0;
};
// "select table name" for an empty table; "please config field #N" for the first row N
// without a Table Field.
std::optional<TMappingProblem> CheckTableMapping(const std::string& table,
                                                 const std::vector<TMappedField>& rows);
// Writes the schema, the table and the field lists rebuilt from the rows into the session.
// Date formats are stored only when `withDateFormats` (the dialect shows them) under the field
// name.
void StoreTableMapping(TExcelLoadConfig& session, const std::string& schema,
                       const std::string& table, const std::vector<TMappedField>& rows,
                       bool withDateFormats = false);

// Page 3's Import: "select update key" when the load type text is "Update" and no key is
// chosen.
std::optional<std::string> CheckRunOptions(const std::string& loadType,
                                           const std::string& updateKey);
// Writes page 3's run options into the session: rows to load 0 for "All", else the count.
void StoreRunOptions(TExcelLoadConfig& session, const std::string& loadType,
                     const std::string& updateKey, std::int32_t skipRows,
                     const std::string& loadRowsText, std::int32_t loadRows);

// The 1-based sheet columns of the session's column list; an entry that is no number gives 0.
std::vector<std::int32_t> ColumnNumbers(const std::vector<std::string>& columns);

}  // namespace tavrio
