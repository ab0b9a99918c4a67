#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RejectWorkbook.h"

namespace tavrio {

class TClock;
class TDataReader;
class TDataWriter;
class TLogView;
class TMessagePump;
class TProgressMonitor;

// Drives one import run: walks the rows of a row source, hands the chosen cells of each row to
// a target, counts the rows the target fails to write, reports progress, and logs to a log view
// and (when named) a log file.
//
// The loader owns none of the objects it is given; they must stay alive until Run returns. One
// loader may run many times. Failures of the target's Open and WriteRow, of reading a cell and of
// SetValue are logged and the run goes on (only WriteRow failures count as failed rows), except
// a failure that ends the run (the target's GetEndsRun: the database itself failed): the run
// stops at that row, and the log, the monitor's notice and the final line say how many rows of
// the run the target holds and from which row on nothing was kept. That row did not fail on its
// own: it is logged at its row but is no failed row (not counted, not in the reject workbook,
// not passed over by a resumed run). Any other error (a column that is not an
// integer, MoveTo beyond the rows) ends Run with a TException after which the target is not
// closed. A log file that cannot be written during the run (a full disk) stops the run before
// its next row like a failure of the database: the target is aborted, and Run ends with a
// TException that says the log's failure and how many rows of the run the target kept. Rows a target refuses after it reported them written (a batch that
// failed when it ended, see TakeLateFailures) are logged at their own rows and counted as failed
// rows like the others.
//
// A cell goes to the target as its display text, except a date cell of a field the target wants
// as a serial value (WantsDateSerial), which goes as that value (SetDateSerial), and a number
// cell of a field that WantsNumber, which goes as its stored value (SetNumber).
//
// A run that does not complete (stopped, or ended by a failure) ends with the target's Abort
// instead of Close. The counts of the final line are the rows the target kept.
//
// Every failed row is logged ("Row: N", the message, an empty line, and in the log file
// "Failed row: N") and, after the run, written to the reject workbook when one is named. With
// SetLogCommits the log file also gets, whenever the target has made more rows durable, the line
// naming the last of them (CommittedLine), from which a later run resumes (SetResume).
class TDataLoader {
public:
    TDataLoader();

    void SetSkipRows(std::int32_t skipRows) { FSkipRows = skipRows; }
    // 0 means all rows.
    void SetLoadRows(std::int32_t loadRows) { FLoadRows = loadRows; }
    // 1-based sheet columns as decimal text; entry i feeds the target's field i. Copied.
    void SetColumns(const std::vector<std::string>& columns) { FColumns = columns; }
    void SetReader(TDataReader* reader) { FReader = reader; }
    void SetWriter(TDataWriter* writer) { FWriter = writer; }
    // Empty means no log file.
    void SetLogFile(std::string logFile) { FLogFile = std::move(logFile); }
    void SetMemo(TLogView* memo) { FMemo = memo; }
    void SetLogToMemo(bool logToMemo) { FLogToMemo = logToMemo; }
    void SetMonitor(TProgressMonitor* monitor) { FMonitor = monitor; }
    // Where the rows that fail go after the run (see WriteRejectWorkbook); empty for nowhere. Only
    // a reader of workbooks can give their cells again.
    void SetRejects(std::string fileName, TRejectLayout layout) {
        FRejectsName = std::move(fileName);
        FRejectLayout = layout;
    }
    // The rows of each worksheet of the reject workbook (a worksheet's 1,048,576 by default;
    // tests take fewer).
    void SetRejectSheetRows(std::int32_t rows) { FRejectSheetRows = rows; }
    // A check: the target rolls everything back; the final line and the log's summary say what
    // would have been written and what would have failed, and no commit is logged.
    void SetCheck(bool check) { FCheck = check; }
    // Whether the log file records the run's commits (see CommittedLine); for database targets.
    void SetLogCommits(bool logCommits) { FLogCommits = logCommits; }
    // The rows to pass over before the first row written (a resumed run): those up to and with
    // row `point.second` of sheet `point.first`, as an earlier run of the session committed them
    // (none: from the first row), then `unlogged` rows more that it committed without logging it
    // (killed in between); rows that earlier run logged as failed are not among those. The
    // earlier failures among the rows passed over go to the reject workbook again. Cleared by
    // Run. A sheet the reader never reaches raises TException.
    void SetResume(std::optional<std::pair<std::string, std::int32_t>> point,
                   std::int64_t unlogged, std::vector<TRejectedRow> earlierFailures) {
        FResumeAfter = std::move(point);
        FResumeUnlogged = unlogged;
        FResuming = true;
        FEarlierFailures = std::move(earlierFailures);
    }
    // What the table held before an appending run, for its commit lines; none for other runs.
    void SetTableRowsBefore(std::optional<std::int64_t> rows) { FTableRowsBefore = rows; }
    // The tick count and the message processing of a run; the process-wide ones by default.
    void SetClock(TClock* clock);
    void SetMessagePump(TMessagePump* pump);

    std::int32_t GetSkipRows() const { return FSkipRows; }
    // After a run: the rows it was bounded to (see AdjustLoadRows).
    std::int32_t GetLoadRows() const { return FLoadRows; }
    bool IsStopped() const { return FStopped; }
    // After a run: whether the target failed to open (no row was read), how many rows the target
    // failed to write, and the count of the final line.
    bool GetOpenFailed() const { return FOpenFailed; }
    std::int32_t GetFailedRows() const { return FFailedRows; }
    std::int32_t GetRowsDone() const { return FRowsDone; }
    // After a run: whether a failure of the target ended it early or undid rows it had written
    // (the count of the final line is then the rows kept), and that failure as the notice says
    // it.
    bool GetFaulted() const { return FFaulted; }
    const std::string& GetFaultText() const { return FFaultText; }

    // After a run: the reject workbook it wrote (empty when no row failed or none was asked for)
    // and the rows it holds.
    const std::string& GetRejectsFile() const { return FRejectsFile; }
    std::int32_t GetRejectedRows() const { return FRejectedRows; }

    // Appends the text to the log view (when LogToMemo) and the log file (when named).
    void Log(std::string_view text);
    // Appends the text to the log file only (when named).
    void LogToFile(std::string_view text);
    void Run();
    // Takes effect before the next row.
    void Stop() { FStopped = true; }

private:
    void AdjustLoadRows();
    void LogRowError(std::int32_t row, std::string_view message);
    // A row that counts as failed: logged, and noted for the reject workbook.
    void RejectRow(std::int32_t row, std::string_view message);
    // Passes the cursor over the rows an earlier run committed; how many data rows it passed.
    std::int32_t PassCommittedRows(TDataReader& reader);
    // Notes the written row at the cursor as not yet committed.
    void NoteUncommitted(TDataReader& reader);
    // Drops the rows the target undid or refused late, and logs the last row committed when the
    // target committed since the last call.
    void LogCommits(TDataWriter& writer);
    void WriteRejects();
    void LogCheckSummary(std::int64_t written);
    void ParseColumns();
    // Header rows the cursor has passed, less the one that lay among the skipped rows.
    std::int32_t HeaderRowsPassed(TDataReader& reader) const;
    void ReportProgress(std::int32_t done, std::int32_t total, std::int64_t elapsed);
    // Logs the rows the target refused after reporting them written (each a failed row, at its
    // own row); how many there were.
    std::int64_t ReportLateFailures(TDataWriter& writer);
    // "row N", "row N of sheet "S"" or "row N (row M of sheet "S")" for the cursor's row.
    std::string CurrentPlace(TDataReader& reader) const;
    // `note`: what the target says an incomplete run left (its AbortNote).
    void ReportFault(std::string_view reason, std::string_view failedAt, std::int64_t kept,
                     bool rowsLost, std::string_view note);

    std::int32_t FSkipRows = 0;
    std::int32_t FLoadRows = 0;
    std::vector<std::string> FColumns;
    std::vector<std::int32_t> FColumnNumbers;
    std::int32_t FSkippedHeaders = 0;
    TDataReader* FReader = nullptr;
    TDataWriter* FWriter = nullptr;
    std::string FLogFile;
    bool FLogToMemo = true;
    TLogView* FMemo = nullptr;
    TProgressMonitor* FMonitor = nullptr;
    TClock* FClock;
    TMessagePump* FPump;
    bool FStopped = false;
    bool FOpenFailed = false;
    std::int32_t FFailedRows = 0;
    std::int32_t FRowsDone = 0;
    bool FFaulted = false;
    std::string FFaultText;
    // Where the rows that a failure of the target did not keep begin ("row N of sheet S").
    std::string FNotKeptFrom;
    // The reader's row of each WriteRow call since the target last had nothing pending, and the
    // number of calls before them: how a row the target refuses late is found again.
    std::vector<std::int32_t> FWrittenRows;
    std::int64_t FWrittenBase = 0;
    // Where the rows the target has not yet made durable begin.
    std::string FPendingFrom;
    std::string FProgressText;
    std::string FRejectsFile;
    std::int32_t FRejectedRows = 0;
    std::string FRejectsName;
    TRejectLayout FRejectLayout;
    std::int32_t FRejectSheetRows = kRejectSheetRows;
    std::vector<TRejectedRow> FRejected;
    bool FCheck = false;
    bool FLogCommits = false;
    std::optional<std::pair<std::string, std::int32_t>> FResumeAfter;
    std::int64_t FResumeUnlogged = 0;
    bool FResuming = false;
    std::optional<std::int64_t> FTableRowsBefore;
    std::int64_t FCommittedRows = 0;
    std::vector<TRejectedRow> FEarlierFailures;
    std::int32_t FPassedRows = 0;
    // The written rows the target may still undo, oldest first: the reader's row, the row in its
    // sheet and the sheet (an index into FSheetNames); and the rows the target undid so far.
    struct TUncommitted {
        std::int32_t Row;
        std::int32_t SheetRow;
        std::int32_t Sheet;
    };
    std::deque<TUncommitted> FUncommitted;
    std::vector<std::string> FSheetNames;
    std::int32_t FSheetOffset = -1;
    std::int64_t FLostSeen = 0;
    // Whether Run is under way, and the first failure to write the log file during it.
    bool FRunning = false;
    std::string FLogError;
    // The failure reasons of a check, by their first line, with how many rows gave each.
    std::map<std::string, std::int64_t> FReasons;
};

}  // namespace tavrio
