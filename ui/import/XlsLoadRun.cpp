#include "ui/import/XlsLoadRun.h"

#include "ui/common/ExceptionLog.h"

namespace tavrio {

TImportOutcome TXlsLoadRun::Execute(const TImportSettings& settings, TExcelReader& reader) {
    TImportOutcome outcome = TImportOutcome::Complete;
    Raised = false;
    try {
        TImportJob job(Config, Loader, Monitor, &LogView);
        if (!job.PerformImport(settings, reader)) {
            outcome = TImportOutcome::NotRun;
        } else if (Loader.GetOpenFailed()) {
            outcome = TImportOutcome::Failed;
        } else if (Loader.GetFaulted()) {
            // The database failed: rows kept or none.
            outcome =
                Loader.GetRowsDone() > 0 ? TImportOutcome::Incomplete : TImportOutcome::Failed;
        } else if (Loader.GetFailedRows() > 0 || StopRequested) {
            outcome = TImportOutcome::Incomplete;
        }
    } catch (const std::exception& e) {
        // The user sees why the run ended, in the log and the log file; the error log keeps it.
        try {
            Loader.Log(e.what());
        } catch (const std::exception&) {
            // an unwritable log file is what ended the run: the error log still gets it
        }
        HandleException(e.what());
        outcome = TImportOutcome::Failed;
        Raised = true;
    }
    if (StopRequested && !Raised && outcome != TImportOutcome::NotRun) {
        // The progress line says so too, not only the log.
        Monitor.MarkStopped();
    }
    Monitor.Flush();
    LogView.Finish();
    return outcome;
}

}  // namespace tavrio
