#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

class TExcelReader;

// A row of a run that failed, as the loader noted it.
struct TRejectedRow {
    // The reader's absolute row (what the log's "Row: N" lines give).
    std::int32_t Row = 0;
    // Its sheet and its row within that sheet.
    std::string Sheet;
    std::int32_t SheetRow = 0;
    // Why it failed: the field, the value and the database's message, as the log says it.
    std::string Reason;
};

// What a row's failure says for the Reason column: the target's message without the statement
// that comes before it (the writers put an empty line between them), line breaks as LF.
std::string RejectReason(std::string_view message);

// How the source sheets begin, which the reject workbook repeats so the session that read the
// source reads it too: the rows the session skips at the top of the first sheet, and a header
// row at the top of each sheet.
struct TRejectLayout {
    bool Header = false;
    std::int32_t SkipRows = 0;
};

// Writes the failed rows of a run to an .xlsx file, re-reading their cells from the source.
//
// One worksheet per source sheet that had failures, in the order of their first failure, named
// as the source sheet (a trailing "$", the way .xlsx sheet names are listed, is dropped). Each
// worksheet starts with the source's skipped rows (first sheet only) and its header row, copied,
// then holds each failed row with every column of the source sheet in its place: numbers as
// numbers, dates as dates under the cell's number format, other numbers under their format,
// logical values as logical values, texts as texts (leading zeros and all), error values as
// their text. Numbers are written to 16 significant digits: a number of up to 15 comes back
// exactly, one that needs 17 (a time of day, 0.1 + 0.2) may lose its last bit. Texts longer
// than a cell holds (32,767 characters) are cut, their last character "…". Two more columns to
// the right of the sheet's last column say where the row came from ("Sheet S, row N") and why it
// failed; on a header row they are headed "Source" and "Reason".
//
// `reader` is the run's open reader (its sheet mode and header as the run had them); its cursor
// is left anywhere. The file is written beside the target ("<file>.part") and renamed over it,
// so the target is the old file or the whole new one. Raises TException naming the file when it
// cannot be written (the source workbook itself is refused), or the source when a row cannot be
// read; the target is then left as it was.
void WriteRejectWorkbook(const std::string& fileName, TExcelReader& reader,
                         const TRejectLayout& layout, const std::vector<TRejectedRow>& rows);

}  // namespace tavrio
