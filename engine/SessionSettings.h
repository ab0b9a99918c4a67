#pragma once

#include <string>
#include <vector>

#include "platform/NameValueList.h"

namespace tavrio {

class TExcelLoadConfig;
class TExcelReader;

// Laying a saved session over an open workbook and a target table, as the import form does when
// it loads the session and its Import is pressed, for runs without a form.

// Raises TException naming the session file when the session maps more fields than it selects
// columns: the fields past the last column would get no value. (Fewer fields than columns is how
// a session leaves the rest to the automatic mapping.)
void CheckSessionFieldCount(const TExcelLoadConfig& session, const std::string& fileName);

// Raises TException naming the session file, the column and the sheet when a column of the
// session lies past the last column of the reader's current sheet.
void CheckSessionColumns(const TExcelLoadConfig& session, TExcelReader& reader,
                         const std::string& fileName);

// Selects the session's sheet: "All" in any letter case selects all sheets in turn, an empty
// name the first sheet, any other name the sheet of exactly that name, else the one whose name
// differs only by a trailing "$" (how .xlsx sheets are listed). Raises TException naming the
// workbook, the sheet and the sheets it has when there is no such sheet.
void SelectSessionSheet(const TExcelLoadConfig& session, TExcelReader& reader);

// How a sheet is shown to the user: an .xlsx sheet the provider lists as "Data$" shows as "Data",
// unless the workbook also has a sheet named "Data". Only for display: sessions keep the name the
// reader gives.
std::string SheetDisplayName(const std::string& name, const std::vector<std::string>& sheetNames);

// The table's spelling of a session's field name: the table's field whose name equals it
// ignoring the case of a to z (a server keeps names in the case they were made in, a session
// saved for a file may spell them otherwise), else the name unchanged.
std::string TableFieldName(const std::string& name, const TNameValueList& tableFieldTypes);

// The session as a run takes it, over the reader (open, its sheet selected) and the target
// table's field types (name=type code lines in ordinal order; empty when unknown):
// - columns: the session's, else every column of the sheet;
// - one field per column: first the automatic mapping (by position when the table has as many
//   fields as there are columns, else by header name), then the session's fields in order, each
//   with the session's type code (the table's when the session has none), date format and
//   NULLIF value, each name spelled as the table spells it (TableFieldName);
// - rows to load and to skip bounded to 0 and the sheet's row count.
// Raises TException with the form's messages when the settings cannot run: "select table name",
// "select update key", "please config field #N".
TExcelLoadConfig ResolveSession(const TExcelLoadConfig& session, TExcelReader& reader,
                                const TNameValueList& tableFieldTypes);

}  // namespace tavrio
