/*
 * Builds the line that identifies a run's source (the workbook's resolved path, size and
 * modification time, plus sheet and table), and the commit lines written during a run. It also
 * reads a log back to find where to resume. ReadResumePoint scans the time-stamped lines in order.
 * Each source line opens a run, and the stamped line after it decides whether that run resumed the
 * one before or starts a new chain. Commits and failed rows are gathered per run, then merged
 * across the chain. That is allowed only if the last run's source line equals this session's.
 */
#include "engine/ResumeLog.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/Exception.h"
#include "platform/IntegerText.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

namespace fs = std::filesystem;

// The runs' lines begin with these texts; the parser below and the line builders further down must
// use the same wording.
constexpr std::string_view kSourcePrefix = "Source: ";
constexpr std::string_view kCommittedPrefix = "Committed through row ";
constexpr std::string_view kFailedPrefix = "Failed row: ";
constexpr std::string_view kRowPrefix = "Row: ";
constexpr std::string_view kTableHolds = "; the table holds ";
// A log line longer than this is not one the program wrote: it is read no further.
constexpr std::size_t kLongestLine = 1 << 20;

// The text of a time-stamped log line ("[yyyy-mm-dd hh:mm:ss:zzz] text"), or nothing for a
// line that continues the text of the one before.
std::optional<std::string_view> StampedText(std::string_view line) {
    // Index 0 is '[', 1 to 23 the date and time, 24 ']' and 25 a space; the separators of the
    // example sit at indices 5, 8, 11, 14, 17 and 20.
    constexpr std::size_t kStamp = 26;  // "[2026-12-13 10:15:02:123] "
    if (line.size() < kStamp || line[0] != '[' || line[24] != ']' || line[25] != ' ') {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < 24; ++i) {
        const char c = line[i];
        const bool digit = c >= '0' && c <= '9';
        const bool separator = i == 5 || i == 8 || i == 11 || i == 14 || i == 17 || i == 20;
        // Separator positions must not be digits and every other position must be one, so
        // "[2026-12-13 10:15:02:123] x" gives "x".
        if (separator ? digit : !digit) {
            return std::nullopt;
        }
    }
    return line.substr(kStamp);
}

// One run in the log: its source line, whether it resumed another, its last commit and its
// failed rows.
struct TLoggedRun {
    // Held without its "; the table holds K rows" suffix, so runs of the same source compare equal
    // whatever the table's row count was.
    std::string Source;
    std::optional<std::int64_t> RowsBefore;
    bool Resumed = false;
    bool Decided = false;  // whether the line after the source line was seen
    std::optional<std::pair<std::string, std::int32_t>> Committed;
    std::optional<std::int64_t> RowsAfterCommit;
    std::map<std::int32_t, std::string> Failed;
};

// Splits "...; the table holds K rows" into the text before and K.
std::optional<std::int64_t> CutTableRows(std::string_view& text) {
    // The last occurrence is taken, so a sheet or table name that holds the same words does not
    // cut the line short.
    const std::size_t at = text.rfind(kTableHolds);
    if (at == std::string_view::npos || !text.ends_with(" rows")) {
        return std::nullopt;
    }
    // The 5 is the length of " rows"; for "...; the table holds 42 rows" this leaves "42".
    const std::string_view number =
        text.substr(at + kTableHolds.size(), text.size() - 5 - at - kTableHolds.size());
    std::int64_t value = 0;
    // At most 18 digits, so the value cannot overflow a 64-bit integer.
    if (number.empty() || number.size() > 18) {
        return std::nullopt;
    }
    for (const char c : number) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // `text` is shortened only when the count parsed; on failure the caller keeps the whole text.
    text = text.substr(0, at);
    return value;
}

// "N of sheet "S"" or "N".
std::optional<std::pair<std::string, std::int32_t>> ParseCommitted(std::string_view text) {
    const std::size_t space = text.find(' ');
    // For "12 of sheet \"Data\"" this parses "12"; the result is ("Data", 12), and plain "12"
    // gives an empty sheet name.
    const std::optional<std::int32_t> row = ParseInteger(text.substr(0, space));
    if (!row || *row < 1) {
        return std::nullopt;
    }
    if (space == std::string_view::npos) {
        return std::make_pair(std::string(), *row);
    }
    constexpr std::string_view kOfSheet = " of sheet \"";
    const std::string_view rest = text.substr(space);
    // The size check refuses the bare ` of sheet "`, whose closing quote is its opening one.
    if (!rest.starts_with(kOfSheet) || !rest.ends_with('"') || rest.size() <= kOfSheet.size()) {
        return std::nullopt;
    }
    return std::make_pair(
        std::string(rest.substr(kOfSheet.size(), rest.size() - kOfSheet.size() - 1)), *row);
}

}  // namespace

std::string RunSourceLine(const std::string& workbook, const std::string& sheet,
                          const std::string& table) {
    std::error_code error;
    // Each call is skipped once `error` is set, so the first failure is the one reported.
    const fs::path path = fs::weakly_canonical(fs::absolute(workbook, error), error);
    const std::uintmax_t size = error ? 0 : fs::file_size(path, error);
    const fs::file_time_type modified = error ? fs::file_time_type() : fs::last_write_time(path, error);
    if (error) {
        throw TException("Cannot look at the workbook " + workbook + ": " + error.message());
    }
    const auto sinceEpoch =
        std::chrono::file_clock::to_sys(modified).time_since_epoch();
    // Flooring keeps the nanoseconds non-negative for times before the epoch.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&t, &utc);
    // Size and nanosecond modification time are part of the line, so any rewrite of the workbook
    // makes it differ and the resume is refused.
    return Format("Source: \"%s\", %ju bytes, modified %04d-%02d-%02d %02d:%02d:%02d.%09lld UTC; "
                  "sheet \"%s\"; table \"%s\"",
                  path.string().c_str(), size, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(nanos.count()),
                  sheet.c_str(), table.c_str());
}

std::string SourceLineWithRows(const std::string& sourceLine, std::int64_t tableRows) {
    // Adds the suffix that CutTableRows strips again when the log is read.
    return sourceLine + std::string(kTableHolds) + std::to_string(tableRows) + " rows";
}

// CommittedLine(12, "Data", 40) gives `Committed through row 12 of sheet "Data"; the table holds
// 40 rows`, the form ParseCommitted and CutTableRows read back.
std::string CommittedLine(std::int32_t sheetRow, const std::string& sheet,
                          std::optional<std::int64_t> tableRows) {
    std::string line(kCommittedPrefix);
    line += std::to_string(sheetRow);
    if (!sheet.empty()) {
        line += " of sheet \"" + sheet + "\"";
    }
    if (tableRows) {
        line += std::string(kTableHolds) + std::to_string(*tableRows) + " rows";
    }
    return line;
}

TResumePoint ReadResumePoint(const std::string& logFile, const std::string& sourceLine) {
    std::ifstream in(logFile, std::ios::binary);
    if (!in) {
        throw TException("Nothing to resume: the log file " + logFile +
                         " does not exist or cannot be read.");
    }
    // The runs that may still be resumed: the last one and those it resumed in turn.
    std::vector<TLoggedRun> runs;
    std::int32_t entryRow = 0;  // the row of the last "Row: N" entry; 0 for none
    std::string entryText;
    bool inEntry = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kLongestLine) {
            throw TException("Cannot resume: the log file " + logFile +
                             " holds a line too long to be one of its runs' lines.");
        }
        // Logs written with CRLF endings parse the same as LF ones.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::optional<std::string_view> stamped = StampedText(line);
        if (!stamped) {
            // Unstamped lines count only as continuations of a "Row: N" message; anywhere else
            // they are ignored.
            if (inEntry) {
                entryText += '\n';
                entryText += line;
            }
            continue;
        }
        const std::string_view text = *stamped;
        if (text.starts_with(kSourcePrefix)) {
            TLoggedRun run;
            std::string_view source = text;
            run.RowsBefore = CutTableRows(source);
            run.Source = std::string(source);
            runs.push_back(std::move(run));
            // A new run ends any open entry, so a failure cannot be matched to the previous run's
            // row.
            inEntry = false;
            entryRow = 0;
            continue;
        }
        // Stamped lines before the first source line belong to no run.
        if (runs.empty()) {
            continue;
        }
        TLoggedRun& run = runs.back();
        if (!run.Decided) {
            run.Decided = true;
            run.Resumed = text.starts_with(kResumedLinePrefix);
            if (!run.Resumed) {
                // A run of its own: the runs before it are done with.
                runs.erase(runs.begin(), runs.end() - 1);
            }
        }
        if (text.starts_with(kCommittedPrefix)) {
            std::string_view committed = text.substr(kCommittedPrefix.size());
            const std::optional<std::int64_t> rows = CutTableRows(committed);
            if (const auto point = ParseCommitted(committed)) {
                // A later commit line replaces an earlier one of the same run.
                runs.back().Committed = point;
                runs.back().RowsAfterCommit = rows;
            }
        } else if (text.starts_with(kRowPrefix)) {
            entryRow = ParseInteger(text.substr(kRowPrefix.size())).value_or(0);
            entryText.clear();
            inEntry = false;
            // The Row line itself is not the message; the next stamped line is.
            continue;
        } else if (text.starts_with(kFailedPrefix)) {
            const std::optional<std::int32_t> row = ParseInteger(text.substr(kFailedPrefix.size()));
            // The failure counts only when it names the row of the last "Row: N" entry, whose
            // gathered text becomes the reason.
            if (row && *row > 0 && entryRow == *row) {
                runs.back().Failed[*row] = RejectReason(entryText);
            }
        }
        // The message of a "Row: N" entry is the stamped line after it and what continues it.
        if (entryRow > 0 && !inEntry && entryText.empty() && !text.starts_with(kFailedPrefix)) {
            entryText = std::string(text);
            inEntry = true;
        } else {
            inEntry = false;
        }
    }
    // No source line was found anywhere in the log.
    if (runs.empty()) {
        throw TException("Nothing to resume: the log file " + logFile +
                         " holds no run that can be resumed.");
    }
    if (runs.back().Source != sourceLine) {
        throw TException("Cannot resume from the log file " + logFile +
                         ": its last run is not of this session's workbook as it is now, or of "
                         "another sheet or table.\nThe log's run:  " +
                         runs.back().Source.substr(kSourcePrefix.size()) +
                         "\nThis session: " + sourceLine.substr(kSourcePrefix.size()));
    }
    TResumePoint point;
    std::map<std::int32_t, std::string> failed;
    for (const TLoggedRun& run : runs) {
        if (run.Source != sourceLine) {
            continue;  // an earlier chain's run cannot be in a resumed chain; be safe anyway
        }
        // A run's commit replaces any earlier one in the chain; until some run commits, the
        // table's count comes from a run's source line.
        if (run.Committed) {
            point.FromStart = false;
            point.Sheet = run.Committed->first;
            point.SheetRow = run.Committed->second;
            point.TableRows = run.RowsAfterCommit;
        } else if (point.FromStart) {
            point.TableRows = run.RowsBefore;
        }
        for (const auto& [row, reason] : run.Failed) {
            // Keyed by row, so a row that failed in several runs keeps the last reason, and the
            // list comes out in ascending row order.
            failed[row] = reason;
        }
    }
    for (const auto& [row, reason] : failed) {
        // Only Row and Reason are filled; Sheet and SheetRow keep their defaults.
        TRejectedRow rejected;
        rejected.Row = row;
        rejected.Reason = reason;
        point.Failed.push_back(std::move(rejected));
    }
    return point;
}

}  // namespace tavrio
