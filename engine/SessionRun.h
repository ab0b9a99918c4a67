#pragma once

#include <functional>
#include <string>

#include "engine/DataLoader.h"
#include "engine/ImportJob.h"

namespace tavrio {

class TDataOperator;
class TLogView;
class TProgressMonitor;

// One unattended run of a saved session.
struct TSessionRunRequest {
    std::string SessionFile;
    // Receives the run's time-stamped lines; empty for none (see TSessionRunner::SetLogView).
    std::string LogFile;
    TImportTarget Target = TImportTarget::Database;
    // The script and its encoding, for the script target.
    std::string ScriptFile;
    bool Unicode = false;
    // A workbook to read in place of the session's DataFile (a reject workbook, say); empty for
    // the session's own.
    std::string DataFile;
    // See TImportSettings.
    std::string RejectsFile;
    bool Check = false;
    bool Resume = false;
};

// The exit codes of an unattended run.
enum class TRunExit {
    // Every row was written.
    Complete = 0,
    // The run ended, but rows failed, or a failure of the database ended it after some rows
    // were kept.
    RowsFailed = 1,
    // Nothing was imported or the run did not end by itself: the session, the workbook or the
    // target could not be used, an error ended the run, it was stopped, or the database failed
    // before any row was kept.
    NotDone = 2,
};

// Runs a saved session without a user, the one way every unattended door (the program's batch
// mode and `tavrio-cli run`) takes: checks the session file and its values, opens its workbook
// (a relative path is taken from the session file's folder) and sheet ("All" in any letter case
// for all sheets in turn; a sheet the workbook lacks is an error), maps its fields over the
// target table as the import form does and runs the import job. SIGINT and SIGTERM stop the
// run before the next row while it runs; "Stopped" is logged.
//
// The data operator (logged on, for the database target) and the monitor belong to the caller.
class TSessionRunner {
public:
    TSessionRunner(TDataOperator& data, TProgressMonitor& monitor);

    // Where the run's log lines go when the request names no log file (standard error for the
    // command line); null for nowhere. Not owned.
    void SetLogView(TLogView* view) { FLogView = view; }
    // Called with each message that kept the run from starting or ended it; the runner has
    // already appended it to the log file. Without one, nothing else is done with it.
    void SetErrorHandler(std::function<void(const std::string&)> handler) {
        FOnError = std::move(handler);
    }

    TRunExit Run(const TSessionRunRequest& request);

    // After Run.
    const TDataLoader& Loader() const { return FLoader; }
    bool Stopped() const { return FStopped; }
    // The message that kept the run from starting or ended it; empty when the run ended by
    // itself (also when rows failed or the database failed; see the loader).
    const std::string& Error() const { return FError; }

private:
    void Fail(const std::string& logFile, const std::string& message);
    void RunSession(const TSessionRunRequest& request);

    TDataOperator& FData;
    TProgressMonitor& FMonitor;
    TLogView* FLogView = nullptr;
    std::function<void(const std::string&)> FOnError;
    TDataLoader FLoader;
    bool FStopped = false;
    std::string FError;
};

}  // namespace tavrio
