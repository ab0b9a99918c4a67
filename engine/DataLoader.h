#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// stops at that row, and the log and the monitor's notice say how many rows of the run the
// target holds and from which row on nothing was kept. Any other error (a column that is not an
// integer, MoveTo beyond the rows, an unwritable log file) ends Run with a TException after which
// the target is not closed. Rows a target refuses after it reported them written (a batch that
// failed when it ended, see TakeLateFailures) are logged at their own rows and counted as failed
// rows like the others.
//
// A cell goes to the target as its display text, except a date cell of a field the target wants
// as a serial value (WantsDateSerial), which goes as that value (SetDateSerial), and a number
// cell of a field that WantsNumber, which goes as its stored value (SetNumber).
//
// A run that does not complete (stopped, or ended by a failure) ends with the target's Abort
// instead of Close. The counts of the final line are the rows the target kept.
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
    void Run();
    // Takes effect before the next row.
    void Stop() { FStopped = true; }

private:
    void AdjustLoadRows();
    void LogRowError(std::int32_t row, std::string_view message);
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
    // The reader's row of each WriteRow call since the target last had nothing pending, and the
    // number of calls before them: how a row the target refuses late is found again.
    std::vector<std::int32_t> FWrittenRows;
    std::int64_t FWrittenBase = 0;
    // Where the rows the target has not yet made durable begin.
    std::string FPendingFrom;
    std::string FProgressText;
    std::string FRejectsFile;
    std::int32_t FRejectedRows = 0;
};

}  // namespace tavrio
