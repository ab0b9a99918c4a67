#include "engine/DataLoader.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/DataWriter.h"
#include "engine/Duration.h"
#include "engine/ProgressMonitor.h"
#include "input/DataReader.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/IntegerText.h"
#include "platform/LogLine.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"

namespace tavrio {

namespace {

void AppendNumber(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

TNullProgressMonitor gNoMonitor;

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

TDataLoader::TDataLoader() : FClock(&SystemClock()), FPump(nullptr) {}

void TDataLoader::SetClock(TClock* clock) {
    FClock = clock ? clock : &SystemClock();
}

void TDataLoader::SetMessagePump(TMessagePump* pump) {
    FPump = pump;
}

void TDataLoader::Log(std::string_view text) {
    if (FLogToMemo && FMemo != nullptr) {
        FMemo->AppendLine(text);
    }
    if (!FLogFile.empty()) {
        AppendLogLine(FLogFile, text);
    }
}

void TDataLoader::LogRowError(std::int32_t row, std::string_view message) {
    Log("Row: " + std::to_string(row));
    Log(message);
    Log("");
}

void TDataLoader::AdjustLoadRows() {
    // In 64 bits: the numbers may come from a damaged session file.
    const std::int64_t available = std::int64_t{FReader->GetRowCount()} - FSkipRows;
    if (FLoadRows == 0 || FLoadRows > available) {
        FLoadRows = ClampToInt32(available);
    }
}

std::int32_t TDataLoader::HeaderRowsPassed(TDataReader& reader) const {
    return reader.GetHeaderRowsPassed() - FSkippedHeaders;
}

void TDataLoader::ParseColumns() {
    FColumnNumbers.clear();
    for (const std::string& entry : FColumns) {
        const std::optional<std::int32_t> number = ParseInteger(entry);
        if (!number) {
            throw TException(Format("'%s' is not a valid column number", entry.c_str()));
        }
        FColumnNumbers.push_back(*number);
    }
}

std::string TDataLoader::CurrentPlace(TDataReader& reader) const {
    const std::int32_t row = reader.CurrentRow();
    std::string place = "row " + std::to_string(row);
    const std::string sheet = reader.CurrentSheetName();
    if (sheet.empty()) {
        return place;
    }
    const std::int32_t sheetRow = reader.CurrentSheetRow();
    if (sheetRow == row) {
        return place + " of sheet \"" + sheet + "\"";
    }
    return place + " (row " + std::to_string(sheetRow) + " of sheet \"" + sheet + "\")";
}

void TDataLoader::ReportFault(std::string_view reason, std::string_view failedAt, std::int64_t kept,
                              bool rowsLost, std::string_view note) {
    FFaulted = true;
    // Stopped at a row, or (no row) ended with rows the target could not keep.
    std::string text;
    if (!failedAt.empty()) {
        text.append("The run stopped at ").append(failedAt).append(": ");
    }
    text.append(reason);
    if (!text.ends_with('.')) {
        text += '.';
    }
    text.append(" ").append(std::to_string(kept));
    text.append(kept == 1 ? " row of this run is" : " rows of this run are");
    text.append(" in the database");
    const std::string from =
        rowsLost && !FPendingFrom.empty() ? FPendingFrom : std::string(failedAt);
    if (!from.empty()) {
        text.append("; nothing from ").append(from).append(" on was kept");
    }
    text += '.';
    if (!note.empty()) {
        text.append(" ").append(note);
    }
    FFaultText = text;
    Log(text);
    FMonitor->SetNotice(text);
}

std::int64_t TDataLoader::ReportLateFailures(TDataWriter& writer) {
    const std::vector<TLateFailure> late = writer.TakeLateFailures();
    for (const TLateFailure& failure : late) {
        const std::int64_t at = failure.RowNumber - 1 - FWrittenBase;
        const std::int32_t row =
            at >= 0 && at < static_cast<std::int64_t>(FWrittenRows.size())
                ? FWrittenRows[static_cast<std::size_t>(at)]
                : 0;
        ++FFailedRows;
        LogRowError(row, failure.Message);
    }
    // Once nothing is pending, no earlier row can fail any more.
    if (writer.PendingRows() == 0) {
        FWrittenBase += static_cast<std::int64_t>(FWrittenRows.size());
        FWrittenRows.clear();
    }
    return static_cast<std::int64_t>(late.size());
}

void TDataLoader::ReportProgress(std::int32_t done, std::int32_t total, std::int64_t elapsed) {
    std::string& text = FProgressText;
    text.clear();
    AppendNumber(text, done);
    text.append(" records / ");
    AppendNumber(text, total);
    text.append(" records    Elapsed: ");
    AppendDuration(text, elapsed);
    text.append("    Remaining: ");
    AppendDuration(text, EstimateRemaining(elapsed, done, total));
    FMonitor->SetProgress(done, text);
}

void TDataLoader::Run() {
    if (FReader == nullptr || FWriter == nullptr) {
        throw TException("The import has no row source or no target");
    }
    TProgressMonitor* const savedMonitor = FMonitor;
    if (FMonitor == nullptr) {
        FMonitor = &gNoMonitor;
    }
    struct TRestoreMonitor {
        TDataLoader* Loader;
        TProgressMonitor* Saved;
        ~TRestoreMonitor() { Loader->FMonitor = Saved; }
    } restore{this, savedMonitor};
    TMessagePump& pump = FPump != nullptr ? *FPump : MessagePumpService();
    TDataReader& reader = *FReader;
    TDataWriter& writer = *FWriter;

    FOpenFailed = false;
    FFailedRows = 0;
    FRowsDone = 0;
    FFaulted = false;
    FFaultText.clear();
    FPendingFrom.clear();
    FWrittenRows.clear();
    FWrittenBase = 0;
    const std::int64_t start = FClock->TickCount();
    writer.Open();
    if (!writer.GetLastError().empty()) {
        FOpenFailed = true;
        Log(writer.GetLastError());
        FMonitor->SetNotice("Error, please see log.");
        return;
    }
    const std::int32_t requestedRows = FLoadRows;
    AdjustLoadRows();
    // With SkipRows of 1 or more the first sheet's header row lies among the skipped rows: the
    // cursor never passes it, so it is not discounted from the counts and the bound.
    const std::int32_t headerRows = reader.GetHeaderRowCount();
    FSkippedHeaders = (FSkipRows >= 1 && headerRows > 0) ? 1 : 0;
    // total is the number of data rows the run will visit: all rows after the skipped ones less
    // their header rows, or fewer when the user asked for fewer.
    const std::int64_t dataRows =
        std::int64_t{reader.GetRowCount()} - FSkipRows - (headerRows - FSkippedHeaders);
    const std::int32_t total =
        ClampToInt32(requestedRows > 0 && requestedRows < dataRows ? requestedRows : dataRows);
    FMonitor->SetMax(total);
    if (FSkipRows < 0 || FSkipRows == INT32_MAX) {
        throw TException("Index out range.");
    }
    reader.MoveTo(FSkipRows + 1);
    bool columnsParsed = false;
    // Per column: whether its field takes a date cell's serial value, a number cell's value,
    // instead of the cell's text.
    std::vector<char> serialColumns;
    std::vector<char> numberColumns;
    std::u16string value;  // each cell's text in turn, in one reused string
    bool stoppedEarly = false;
    std::int64_t written = 0;  // rows WriteRow reported written
    std::string faultReason;
    std::string faultPlace;

    while (reader.HasRow()) {
        if (FStopped) {
            stoppedEarly = true;
            break;
        }
        if (!columnsParsed) {
            ParseColumns();
            columnsParsed = true;
            serialColumns.assign(FColumnNumbers.size(), 0);
            numberColumns.assign(FColumnNumbers.size(), 0);
            for (std::size_t i = 0; i < FColumnNumbers.size(); ++i) {
                serialColumns[i] = writer.WantsDateSerial(static_cast<int>(i)) ? 1 : 0;
                numberColumns[i] = writer.WantsNumber(static_cast<int>(i)) ? 1 : 0;
            }
        }
        for (std::size_t i = 0; i < FColumnNumbers.size(); ++i) {
            const int field = static_cast<int>(i);
            const std::int32_t column = FColumnNumbers[i];
            // A cell that cannot be read is logged and handed on as an empty text.
            enum { kText, kSerial, kNumber } kind = kText;
            double number = 0;
            try {
                if (serialColumns[i] != 0 && reader.GetDateSerial(column, number)) {
                    kind = kSerial;
                } else if (numberColumns[i] != 0 && reader.GetNumber(column, number)) {
                    kind = kNumber;
                } else {
                    reader.GetValueInto(column, value);
                }
            } catch (const std::exception& e) {
                kind = kText;
                value.clear();
                LogRowError(reader.CurrentRow(), e.what());
            }
            if (kind == kSerial) {
                writer.SetDateSerial(field, number);
            } else if (kind == kNumber) {
                writer.SetNumber(field, number);
            } else {
                writer.SetValue(field, value);
            }
            if (!writer.GetLastError().empty()) {
                LogRowError(reader.CurrentRow(), writer.GetLastError());
            }
        }
        FWrittenRows.push_back(reader.CurrentRow());
        writer.WriteRow();
        if (!writer.GetLastError().empty()) {
            ++FFailedRows;
            LogRowError(reader.CurrentRow(), writer.GetLastError());
            if (writer.GetEndsRun()) {
                // The database itself failed: the next row would fail alike, and rows it undid
                // must not be counted. Nothing after this row is read.
                const std::string& error = writer.GetLastError();
                const std::size_t lineEnd = error.rfind('\n');
                faultReason = lineEnd == std::string::npos ? error : error.substr(lineEnd + 1);
                faultPlace = CurrentPlace(reader);
                stoppedEarly = true;
                break;
            }
        } else {
            ++written;
            if (writer.PendingRows() == 1) {
                FPendingFrom = CurrentPlace(reader);
            }
        }
        written -= ReportLateFailures(writer);
        const std::int64_t now = FClock->TickCount();
        std::int32_t done =
            reader.CurrentRow() - FSkipRows - FFailedRows - HeaderRowsPassed(reader);
        if (done <= 0) {
            done = 1;
        }
        ReportProgress(done, total, now - start);
        reader.Next();
        pump.ProcessMessages();
        if (reader.CurrentRow() - FSkipRows - HeaderRowsPassed(reader) > FLoadRows) {
            break;
        }
    }

    if (stoppedEarly) {
        writer.Abort();
    } else {
        writer.Close();
    }
    written -= ReportLateFailures(writer);
    if (!writer.GetLastError().empty()) {
        if (faultReason.empty() && writer.LostRows() > 0) {
            faultReason = writer.GetLastError();  // logged with what was kept, below
        } else {
            Log(writer.GetLastError());
        }
    }
    const std::int64_t now = FClock->TickCount();
    std::int32_t done;
    const std::int64_t lost = writer.LostRows();
    const std::string abortNote = writer.AbortNote();
    if (!faultReason.empty() || lost > 0 || !abortNote.empty()) {
        // Only what the target kept counts as written.
        done = ClampToInt32(std::max<std::int64_t>(written - lost, 0));
        if (faultReason.empty()) {
            // Rows undone without a failure of their own: a Replace that was stopped.
            Log(abortNote);
        } else {
            ReportFault(faultReason, faultPlace, done, lost > 0, abortNote);
        }
    } else {
        done = reader.CurrentRow() - 1 - FSkipRows - FFailedRows - HeaderRowsPassed(reader);
        if (done <= 0) {
            done = 1;
        }
    }
    std::string text;
    AppendNumber(text, done);
    text.append(" records    Elapsed: ");
    AppendDuration(text, now - start);
    if (FFailedRows > 0) {
        text.append(".  ");
        AppendNumber(text, FFailedRows);
        text.append(" rows can not load, please see log.");
    }
    FRowsDone = done;
    FMonitor->SetProgress(done, text);
    FStopped = false;
}

}  // namespace tavrio
