#pragma once

#include <string>

#include "engine/ImportJob.h"

namespace tavrio {

class TExcelLoadConfig;
class TExcelReader;

// Applying a session to an open workbook as the import form does when it loads the session and
// its Import is pressed, for runs without a form (the command line).

// Raises TException naming the session file, the key and its value when a key holds a value that
// no run can use: a LoadType, SkipRows or (for "Part") LoadRows that is not a number, a negative
// SkipRows or LoadRows, a LoadRowsType other than "All" or "Part", a Columns entry that is not a
// column number, or more Fields entries than Columns entries. Missing keys keep their defaults.
void CheckSessionValues(const TExcelLoadConfig& session, const std::string& fileName);

// Raises TException naming the session file, the column and the sheet when a column of the
// session lies past the last column of the reader's current sheet.
void CheckSessionColumns(const TExcelLoadConfig& session, TExcelReader& reader,
                         const std::string& fileName);

// Selects the session's sheet: "All" in any letter case selects all sheets in turn, an empty
// name the first sheet, any other name the sheet of exactly that name. Raises TException naming
// the workbook, the sheet and the sheets it has when there is no such sheet.
void SelectSessionSheet(const TExcelLoadConfig& session, TExcelReader& reader);

// The run settings of a session over the reader (open, its sheet selected) and the target
// table's field types (name=type code lines in ordinal order; empty when unknown):
// - columns: the session's, else every column of the sheet;
// - one mapped field per column: first the automatic mapping (by position when the table has as
//   many fields as there are columns, else by header name), then the session's fields in order,
//   each with the session's type code (the table's when the session has none) and NULLIF value;
// - rows to load: the session's count when its load rows type is "Part", else 0 (all); the
//   counts are bounded to 0 and the sheet's row count;
// - load type, update key, header flag; all-sheets mode when the sheet is "All".
// Raises TException with the form's messages when the settings cannot run: "select table name",
// "select update key", "please config field #N".
TImportSettings SessionImportSettings(const TExcelLoadConfig& session, TExcelReader& reader,
                                      const TNameValueList& tableFieldTypes);

}  // namespace tavrio
