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
// SetValue are logged and the run goes on (only WriteRow failures count as failed rows); any other
// error (a column that is not an integer, MoveTo beyond the rows, an unwritable log file) ends Run
// with a TException after which the target is not closed.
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
    std::string FProgressText;
};

}  // namespace tavrio
