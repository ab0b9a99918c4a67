#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/RejectWorkbook.h"

namespace tavrio {

// What a run records in its log file so that a later run of the same session can go on where
// it stopped: the source and target line at its start, and a line after every commit naming the
// last row committed. Only the log file holds these lines, not the window's log.

// The line that names a run's workbook (its full path, size and modification time, to the
// nanosecond), its sheet and its table: "Source: "/data/book.xls", 20480 bytes, modified
// 2026-12-13 10:15:02.123456789 UTC; sheet "Data"; table "People"". Raises TException when the
// workbook cannot be looked at.
std::string RunSourceLine(const std::string& workbook, const std::string& sheet,
                          const std::string& table);

// The source line as an appending run logs it, with the rows its table held before the run:
// "<source line>; the table holds M rows".
std::string SourceLineWithRows(const std::string& sourceLine, std::int64_t tableRows);

// "Committed through row N of sheet "S"", or "Committed through row N" without a sheet name;
// an appending run adds "; the table holds K rows" (what a commit left in the table, when no one
// else writes to it).
std::string CommittedLine(std::int32_t sheetRow, const std::string& sheet,
                          std::optional<std::int64_t> tableRows = std::nullopt);

// Where a resumed run goes on, read back from a log file.
struct TResumePoint {
    // Nothing committed yet: the run starts at its first row.
    bool FromStart = true;
    std::string Sheet;
    std::int32_t SheetRow = 0;
    // What the table held after that commit (or, nothing committed, before the run), for an
    // appending run: a commit that happened but was killed before its line was logged shows
    // as more rows in the table.
    std::optional<std::int64_t> TableRows;
    // The rows the earlier runs of the session logged as failed ("Row: N" and the message), by
    // the reader's absolute row, the latest message of a row only.
    std::vector<TRejectedRow> Failed;
};

// Reads the log of the runs of a session and finds the last row they committed. The last run in
// the log, and the runs it resumed, must have `sourceLine` (see RunSourceLine) as their source
// line, else TException says which run the log holds: another workbook, sheet or table, or the
// same workbook changed since. A log file that does not exist or holds no run raises too.
TResumePoint ReadResumePoint(const std::string& logFile, const std::string& sourceLine);

// The line a resumed run logs after its source line; ReadResumePoint follows runs that logged it
// back to the run they resumed.
inline constexpr const char* kResumedLinePrefix = "Resumed after ";

}  // namespace tavrio
