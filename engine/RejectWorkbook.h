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

// What a reject workbook came to hold, for the run's log.
struct TRejectSummary {
    // The worksheets written.
    std::int32_t Worksheets = 0;
    // One line for each text cut to what a cell holds ("Sheet S, row N, column C: ...").
    std::vector<std::string> CutTexts;
};

// The rows a worksheet holds.
inline constexpr std::int32_t kRejectSheetRows = 1048576;

// Writes the failed rows of a run to an .xlsx file, re-reading their cells from the source.
//
// One worksheet per source sheet that had failures, in the order of their first failure, named
// as the source sheet (a trailing "$", the way .xlsx sheet names are listed, is dropped). Each
// worksheet starts with the source's skipped rows (first sheet only) and its header row, copied,
// then holds each failed row with every column of the source sheet in its place: numbers as
// numbers under the cell's number format, dates as dates under theirs, logical values as logical
// values, texts as texts (leading zeros and all), error values as their text. So the workbook
// read back shows the texts the source showed and gives the values it gave. Numbers are written
// to 16 significant digits: a number of up to 15 comes back exactly, one that needs 17 (a time of
// day, 0.1 + 0.2) may lose its last bit. The workbook is of the 1900 date system: the serials of
// a 1904 source that show a calendar day move by 1,462 days, times of day and durations do not
// (the reader's GetCellDateSerial). Texts longer than a cell holds (32,767 characters) are cut,
// their last character "…"; the row's Reason says so, and so does the summary. Two more columns
// to the right of the sheet's last column say where the row came from ("Sheet S, row N") and why
// it failed; on a header row they are headed "Source" and "Reason". When a sheet's rows do not fit
// in `sheetRows` rows (a worksheet's 1,048,576 by default), they go on in further worksheets
// "S (2)", "S (3)", ..., each with the header row again.
//
// `reader` is the run's open reader (its sheet mode and header as the run had them); its cursor
// is left anywhere. The file is written beside the target ("<file>.part") and renamed over it,
// so the target is the old file or the whole new one. Raises TException naming the file when it
// cannot be written (the source workbook itself is refused), or the source when a row cannot be
// read; the target is then left as it was.
TRejectSummary WriteRejectWorkbook(const std::string& fileName, TExcelReader& reader,
                                   const TRejectLayout& layout,
                                   const std::vector<TRejectedRow>& rows,
                                   std::int32_t sheetRows = kRejectSheetRows);

}  // namespace tavrio
