#include "engine/DataLoader.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/DataWriter.h"
#include "engine/Duration.h"
#include "engine/ProgressMonitor.h"
#include "engine/ResumeLog.h"
#include "input/DataReader.h"
#include "input/ExcelReader.h"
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

// What a failure comes down to, for a check's counts: the first line of its reason, with the
// row's own values left out, so the rows a field refuses for the same reason, and the rows whose
// keys are taken already, count together whatever their values.
std::string ReasonOf(const std::string& reason) {
    std::string line = reason.substr(0, reason.find('\n'));
    // value "x"; values "x", "y" (the values of a key of several fields).
    for (const std::string_view lead : {std::string_view("value \""), std::string_view("values \"")}) {
        for (std::size_t at = line.find(lead); at != std::string::npos;
             at = line.find(lead, at + lead.size())) {
            const std::size_t from = at + lead.size();
            std::size_t to = line.find('"', from);
            if (to == std::string::npos) {
                break;
            }
            if (lead.starts_with("values")) {
                // Through the last quoted value of the list.
                while (line.compare(to, 4, "\", \"") == 0) {
                    const std::size_t next = line.find('"', to + 4);
                    if (next == std::string::npos) {
                        break;
                    }
                    to = next;
                }
            }
            line.replace(from, to - from, "…");
        }
    }
    // The server's "Key (id)=(42) already exists".
    constexpr std::string_view kKey = ")=(";
    constexpr std::string_view kExists = ") already exists";
    const std::size_t key = line.find(kKey);
    if (key != std::string::npos) {
        const std::size_t from = key + kKey.size();
        const std::size_t to = line.find(kExists, from);
        if (to != std::string::npos) {
            line.replace(from, to - from, "…");
        }
    }
    return line;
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
    LogToFile(text);
}

void TDataLoader::LogToFile(std::string_view text) {
    if (FLogFile.empty() || (FRunning && !FLogError.empty())) {
        return;
    }
    try {
        AppendLogLine(FLogFile, text);
    } catch (const TLogFileError& e) {
        if (!FRunning) {
            throw;
        }
        // During a run (a full disk, say): the run stops before its next row, and says what it
        // kept when it ends; the file takes no more lines.
        FLogError = e.what();
    }
}

void TDataLoader::LogRowError(std::int32_t row, std::string_view message) {
    Log("Row: " + std::to_string(row));
    Log(message);
    Log("");
}

void TDataLoader::RejectRow(std::int32_t row, std::string_view message) {
    ++FFailedRows;
    LogRowError(row, message);
    if (!FCheck) {
        // A check's failures are not an earlier run's for a resumed run to carry on.
        LogToFile("Failed row: " + std::to_string(row));
    }
    TRejectedRow rejected;
    rejected.Row = row;
    rejected.Reason = RejectReason(message);
    if (FCheck) {
        ++FReasons[ReasonOf(rejected.Reason)];
    }
    FRejected.push_back(std::move(rejected));
}

std::int32_t TDataLoader::PassCommittedRows(TDataReader& reader) {
    std::vector<std::int32_t> failedRows;
    for (const TRejectedRow& failure : FEarlierFailures) {
        failedRows.push_back(failure.Row);
    }
    std::sort(failedRows.begin(), failedRows.end());
    const auto loggedAsFailed = [&failedRows](std::int32_t row) {
        return std::binary_search(failedRows.begin(), failedRows.end(), row);
    };
    std::int32_t passed = 0;
    std::int32_t lastPassed = 0;
    std::int32_t lastSheetRow = 0;
    std::int32_t offset = -1;
    std::string name;
    std::string lastSheet;
    const auto pass = [&] {
        lastPassed = reader.CurrentRow();
        lastSheetRow = reader.CurrentSheetRow();
        lastSheet = name;
        ++passed;
        reader.Next();
    };
    const auto followSheet = [&] {
        const std::int32_t rowOffset = reader.CurrentRow() - reader.CurrentSheetRow();
        if (rowOffset != offset) {
            offset = rowOffset;
            name = reader.CurrentSheetName();
        }
    };
    if (FResumeAfter) {
        const auto& [sheet, through] = *FResumeAfter;
        bool reached = false;
        while (reader.HasRow()) {
            followSheet();
            if (reached && name != sheet) {
                break;
            }
            if (name == sheet) {
                reached = true;
                if (reader.CurrentSheetRow() > through) {
                    break;
                }
            }
            pass();
        }
        if (!reached) {
            throw TException(Format("Cannot resume: the workbook has no sheet \"%s\" with the row "
                                    "%d that the log file says was committed.",
                                    sheet.c_str(), through));
        }
    }
    // The rows committed after the last commit the log names.
    for (std::int64_t left = FResumeUnlogged; left > 0 && reader.HasRow();) {
        followSheet();
        if (!loggedAsFailed(reader.CurrentRow())) {
            --left;
        }
        pass();
    }
    for (TRejectedRow& failure : FEarlierFailures) {
        if (failure.Row <= lastPassed) {
            FRejected.push_back(std::move(failure));
        }
    }
    FEarlierFailures.clear();
    if (passed > 0) {
        Log(Format("%s%s: %d rows an earlier run committed are passed over.", kResumedLinePrefix,
                   CommittedLine(lastSheetRow, lastSheet)
                       .substr(std::string_view("Committed through ").size())
                       .c_str(),
                   passed));
        // Where this run starts is committed: the line a later resume starts from.
        LogToFile(CommittedLine(lastSheetRow, lastSheet, FTableRowsBefore));
    }
    return passed;
}

void TDataLoader::NoteUncommitted(TDataReader& reader) {
    const std::int32_t row = reader.CurrentRow();
    const std::int32_t sheetRow = reader.CurrentSheetRow();
    if (row - sheetRow != FSheetOffset || FSheetNames.empty()) {
        FSheetOffset = row - sheetRow;
        FSheetNames.push_back(reader.CurrentSheetName());
    }
    FUncommitted.push_back({row, sheetRow, static_cast<std::int32_t>(FSheetNames.size() - 1)});
}

void TDataLoader::LogCommits(TDataWriter& writer) {
    if (!FLogCommits || FCheck) {
        return;
    }
    // Rows the target undid were the newest ones.
    const std::int64_t lost = writer.LostRows();
    for (; FLostSeen < lost && !FUncommitted.empty(); ++FLostSeen) {
        FUncommitted.pop_back();
    }
    FLostSeen = lost;
    const auto pending = static_cast<std::size_t>(std::max<std::int64_t>(writer.PendingRows(), 0));
    if (FUncommitted.size() <= pending) {
        return;
    }
    FCommittedRows += static_cast<std::int64_t>(FUncommitted.size() - pending);
    while (FUncommitted.size() > pending + 1) {
        FUncommitted.pop_front();
    }
    const TUncommitted last = FUncommitted.front();
    FUncommitted.pop_front();
    std::optional<std::int64_t> tableRows;
    if (FTableRowsBefore) {
        tableRows = *FTableRowsBefore + FCommittedRows;
    }
    LogToFile(CommittedLine(last.SheetRow, FSheetNames[static_cast<std::size_t>(last.Sheet)],
                            tableRows));
}

void TDataLoader::WriteRejects() {
    auto* workbook = dynamic_cast<TExcelReader*>(FReader);
    if (FRejected.empty() || FRejectsName.empty() || workbook == nullptr) {
        return;
    }
    std::sort(FRejected.begin(), FRejected.end(),
              [](const TRejectedRow& a, const TRejectedRow& b) { return a.Row < b.Row; });
    TRejectSummary summary;
    try {
        summary = WriteRejectWorkbook(FRejectsName, *workbook, FRejectLayout, FRejected,
                                      FRejectSheetRows);
    } catch (const std::exception& e) {
        Log(Format("The rows that failed could not be written to a reject workbook: %s", e.what()));
        return;
    }
    FRejectsFile = FRejectsName;
    FRejectedRows = static_cast<std::int32_t>(FRejected.size());
    Log(Format("%d %s that failed %s in the reject workbook %s", FRejectedRows,
               FRejectedRows == 1 ? "row" : "rows", FRejectedRows == 1 ? "is" : "are",
               FRejectsFile.c_str()));
    if (summary.Worksheets > 1) {
        Log(Format("The reject workbook holds them in %d worksheets: more rows failed than one "
                   "worksheet holds, or they came from more than one sheet.",
                   summary.Worksheets));
    }
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < summary.CutTexts.size() && i < kShown; ++i) {
        Log(summary.CutTexts[i]);
    }
    if (summary.CutTexts.size() > kShown) {
        Log(Format("and %zu other texts were cut the same way", summary.CutTexts.size() - kShown));
    }
}

void TDataLoader::LogCheckSummary(std::int64_t written) {
    Log(Format("Check: %lld %s would be written and %d would fail; nothing was written.",
               static_cast<long long>(written), written == 1 ? "row" : "rows", FFailedRows));
    std::vector<std::pair<std::string, std::int64_t>> reasons(FReasons.begin(), FReasons.end());
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < reasons.size() && i < kShown; ++i) {
        Log(Format("  %lld x %s", static_cast<long long>(reasons[i].second),
                   reasons[i].first.c_str()));
    }
    if (reasons.size() > kShown) {
        Log(Format("  and %zu other reasons", reasons.size() - kShown));
    }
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
    if (FCheck) {
        text.append(" The check wrote nothing.");
    } else {
        text.append(" ").append(std::to_string(kept));
        text.append(kept == 1 ? " row of this run is" : " rows of this run are");
        text.append(" in the database");
        const std::string from =
            rowsLost && !FPendingFrom.empty() ? FPendingFrom : std::string(failedAt);
        if (!from.empty() && FWriter != nullptr && FWriter->UncertainRows() > 0) {
            // The target could not find out whether its last commit was kept.
            text.append("; whether the rows from ").append(from).append(" on are too is unknown");
        } else if (!from.empty()) {
            text.append("; nothing from ").append(from).append(" on was kept");
        }
        FNotKeptFrom = from;
        text += '.';
        if (!note.empty()) {
            text.append(" ").append(note);
        }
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
        const auto undone = std::find_if(FUncommitted.begin(), FUncommitted.end(),
                                         [row](const TUncommitted& u) { return u.Row == row; });
        if (undone != FUncommitted.end()) {
            FUncommitted.erase(undone);
        }
        RejectRow(row, failure.Message);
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
    FNotKeptFrom.clear();
    FPendingFrom.clear();
    FWrittenRows.clear();
    FWrittenBase = 0;
    FRejected.clear();
    FRejectsFile.clear();
    FRejectedRows = 0;
    FReasons.clear();
    FUncommitted.clear();
    FSheetNames.clear();
    FSheetOffset = -1;
    FLostSeen = 0;
    FPassedRows = 0;
    FCommittedRows = 0;
    FLogError.clear();
    FRunning = true;
    struct TEndRunning {
        bool& Running;
        ~TEndRunning() { Running = false; }
    } endRunning{FRunning};
    const bool resuming = FResuming;
    FResuming = false;
    const std::int64_t start = FClock->TickCount();
    writer.SetNoticeSink([this](std::string_view text) { Log(text); });
    struct TDetachSink {
        TDataWriter& Writer;
        ~TDetachSink() { Writer.SetNoticeSink(nullptr); }
    } detachSink{writer};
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
    std::int32_t total =
        ClampToInt32(requestedRows > 0 && requestedRows < dataRows ? requestedRows : dataRows);
    if (FSkipRows < 0 || FSkipRows == INT32_MAX) {
        throw TException("Index out range.");
    }
    reader.MoveTo(FSkipRows + 1);
    if (resuming) {
        FPassedRows = PassCommittedRows(reader);
        FResumeAfter.reset();
        FResumeUnlogged = 0;
        total = std::max(total - FPassedRows, 0);
    }
    FMonitor->SetMax(total);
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
        if (!FLogError.empty()) {
            faultReason = FLogError;
            faultPlace = CurrentPlace(reader);
            stoppedEarly = true;
            break;
        }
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
            if (!writer.GetEndsRun()) {
                RejectRow(reader.CurrentRow(), writer.GetLastError());
            } else {
                // The database itself failed: the next row would fail alike, and rows it undid
                // must not be counted. Nothing after this row is read. The row did not fail on
                // its own: it is logged, but it is no failed row for the reject workbook or for
                // a resumed run to pass over; it is among the rows the fault says were not kept.
                LogRowError(reader.CurrentRow(), writer.GetLastError());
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
            if (FLogCommits && !FCheck) {
                NoteUncommitted(reader);
            }
        }
        written -= ReportLateFailures(writer);
        LogCommits(writer);
        if (writer.GetLastError().empty() && writer.GetEndsRun()) {
            // The row was taken, but the target cannot go on (its connection was lost after a
            // commit): nothing after this row is read.
            faultReason = "The run stopped after " + CurrentPlace(reader) + ": " +
                          writer.GetRunFault();
            stoppedEarly = true;
            break;
        }
        const std::int64_t now = FClock->TickCount();
        std::int32_t done = reader.CurrentRow() - FSkipRows - FFailedRows -
                            HeaderRowsPassed(reader) - FPassedRows;
        if (done < 0) {
            done = 0;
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
    LogCommits(writer);
    if (!writer.GetLastError().empty()) {
        if (faultReason.empty() && writer.LostRows() > 0) {
            faultReason = writer.GetLastError();  // logged with what was kept, below
        } else {
            Log(writer.GetLastError());
        }
    }
    if (faultReason.empty() && !FLogError.empty()) {
        // The log failed as the run ended (its last commit line, say).
        faultReason = FLogError;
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
        // The rows the target took and did not refuse later: none is a count of 0.
        done = ClampToInt32(std::max<std::int64_t>(written, 0));
    }
    // The rows an earlier run of a resumed session failed on count as this run's.
    const auto carried = static_cast<std::int32_t>(FRejected.size()) - FFailedRows;
    if (carried > 0) {
        FFailedRows += carried;
    }
    WriteRejects();
    if (FCheck) {
        LogCheckSummary(std::max<std::int64_t>(written, 0));
    }
    std::string text;
    if (FCheck) {
        text.append("Check: ");
    }
    AppendNumber(text, done);
    text.append(" records    Elapsed: ");
    AppendDuration(text, now - start);
    if (FFailedRows > 0 && FNotKeptFrom.empty()) {
        text.append(".  ");
        AppendNumber(text, FFailedRows);
        text.append(" rows can not load, please see log.");
    } else if (!FNotKeptFrom.empty()) {
        // The rows a failure of the database took with it, besides those that failed.
        if (FFailedRows > 0) {
            text.append(".  ");
            AppendNumber(text, FFailedRows);
            text.append(" rows can not load");
        }
        text.append(".  Nothing from ").append(FNotKeptFrom).append(" on was kept, please see log.");
    }
    FRowsDone = done;
    FMonitor->SetProgress(done, text);
    FStopped = false;
    if (!FLogError.empty()) {
        // Said where the log would have said it: the owner shows or prints the message.
        throw TException(FFaultText);
    }
}

}  // namespace tavrio
