#pragma once

#include <string>
#include <vector>

#include "platform/NameValueList.h"

namespace tavrio {

// One row of a mapping grid: the field that receives a selected column, the field's type code,
// its date format and the cell text that stands for NULL.
struct TMappedField {
    std::string Field;
    std::string Type;
    std::string DateFormat;
    std::string NullIf;
};

// How AutoMapFields mapped the rows.
enum class TMappingKind { None, ByPosition, ByName };

// The automatic mapping of selected columns to a table's fields, as the import form and the
// command-line run make it. `columnNames` are the names (first-row texts, UTF-8) of the selected
// columns, one per row of `rows`; `tableFieldTypes` the table's name=type code lines in ordinal
// order.
// - By position when the table has exactly as many fields as there are rows: row i gets field i,
//   its type and NULLIF "NULL".
// - Else by name when `header` is set and there are rows and fields: each row is cleared; a row
//   whose column name (trimmed of blanks and control characters, upper-cased a to z) names a
//   field, in any letter case, gets that upper-cased name, the field's type and NULLIF "NULL".
// - Else the rows stay as they are.
TMappingKind AutoMapFields(const std::vector<std::string>& columnNames,
                           const TNameValueList& tableFieldTypes, bool header,
                           std::vector<TMappedField>& rows);

// The columns New proposes for a table made from a sheet: for each sheet column N its name when
// `header` is set and the name is not empty, else "Field_N", each with `defaultType`. A name
// repeated in any letter case keeps one line, at its first place.
TNameValueList ProposeTableColumns(const std::vector<std::string>& sheetColumnNames, bool header,
                                   const std::string& defaultType);

}  // namespace tavrio
