/*
 * Runs a saved session file without a user. Run checks that the file exists and ends in ".xlf",
 * then installs a pump that turns a stop signal into a loader stop. It calls RunSession and maps
 * the loader's end state to an exit code. Every refusal or exception goes through Fail. RunSession
 * loads and checks the session, opens the workbook and selects its sheet, and resolves the mapping
 * against the table. It then hands the settings to an import job that drives the runner's own
 * loader.
 */
#include "engine/SessionRun.h"

#include <filesystem>
#include <system_error>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/SessionFile.h"
#include "engine/SessionSettings.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/LogLine.h"
#include "platform/StopSignals.h"
#include "platform/UiServices.h"

namespace tavrio {

namespace {

// Hands a stop signal to the loader between rows.
class TSignalPump : public TMessagePump {
public:
    TSignalPump(TDataLoader& loader, bool& stopped) : FLoader(loader), FStopped(stopped) {}
    // The loader calls this between rows. FStopped is shared by reference with the runner, so a
    // signal that stays requested stops the loader and logs "Stopped" once only.
    void ProcessMessages() override {
        if (TStopSignals::Requested() && !FStopped) {
            FStopped = true;
            FLoader.Stop();
            FLoader.Log("Stopped");
        }
    }

private:
    TDataLoader& FLoader;
    bool& FStopped;
};

}  // namespace

TSessionRunner::TSessionRunner(TDataOperator& data, TProgressMonitor& monitor)
    : FData(data), FMonitor(monitor) {}

// Keeps the message for Error() and tries the log file. A set handler always gets the message; the
// log view gets it only when there is no handler and the append threw.
void TSessionRunner::Fail(const std::string& logFile, const std::string& message) {
    FError = message;
    bool logged = true;
    try {
        AppendLogLine(logFile, message);
    } catch (const std::exception&) {
        logged = false;
    }
    if (FOnError) {
        FOnError(message);
    } else if (!logged && FLogView != nullptr) {
        // The log cannot take it (a full disk): the message must not be lost with it.
        FLogView->AppendLine(message);
    }
}

void TSessionRunner::RunSession(const TSessionRunRequest& request) {
    namespace fs = std::filesystem;
    const std::string& sessionFile = request.SessionFile;
    if (request.Target == TImportTarget::Script && request.Unicode && FData.IsServer()) {
        throw TException("A script for a PostgreSQL server cannot be written as UTF-16 (Unicode): "
                         "the server reads UTF-8 only. Write the script without the Unicode "
                         "option.");
    }
    // The file is checked before LoadFromFile applies any of its keys, and the field count before
    // the workbook is opened.
    CheckSessionFile(sessionFile);
    TExcelLoadConfig session;
    session.LoadFromFile(sessionFile);
    CheckSessionFieldCount(session, sessionFile);

    // A workbook named for this run (a reject workbook to import again, say) stands in for the
    // session's, and is taken as given.
    const std::string& dataFile = request.DataFile.empty() ? session.DataFile : request.DataFile;
    if (dataFile.empty()) {
        throw TException("The session file " + sessionFile +
                         " names no workbook: its DataFile value is empty.");
    }
    fs::path workbook = dataFile;
    // Only the session's own DataFile is taken from the session file's folder: "book.xls" in
    // /jobs/a.xlf becomes /jobs/book.xls, while a request's DataFile stays as given.
    if (workbook.is_relative() && request.DataFile.empty()) {
        workbook = fs::path(sessionFile).parent_path() / workbook;
    }
    std::error_code error;
    if (!fs::is_regular_file(workbook, error)) {
        throw TException("Can not open file " + dataFile);
    }
    TExcelReader reader;
    reader.SetFileName(workbook.string());
    if (!request.DataFile.empty() && !session.DataFile.empty()) {
        // Its cells show the texts the session's own workbook shows: a reject workbook of an
        // .xls source gives a text field "25%" and "00123" again, not 0.25 and 123.
        const std::string readAs = session.DataFile;
        reader.SetBackendFactory([readAs](const std::string& fileName) {
            return TExcelReader::CreateBackendReadAs(fileName, readAs);
        });
    }
    reader.Open();
    // The sheet is selected first because CheckSessionColumns compares against the current sheet's
    // column count.
    SelectSessionSheet(session, reader);
    CheckSessionColumns(session, reader, sessionFile);
    const bool toDatabase = request.Target == TImportTarget::Database;
    // A script for a server takes the table's names and types too: the server is at hand, and
    // its names are case-sensitive.
    const TNameValueList tableFields = toDatabase || FData.IsServer()
                                           ? FData.GetFieldTypes(session.Schema, session.Table)
                                           : TNameValueList();
    TImportSettings settings;
    settings.Session = ResolveSession(session, reader, tableFields);
    // Runs after ResolveSession, so a missing table, update key or field is reported before a
    // missing Fields key.
    CheckSessionHasFields(sessionFile);
    settings.LogFile = request.LogFile;
    settings.Target = request.Target;
    settings.ScriptFile = request.ScriptFile;
    settings.Unicode = request.Unicode;
    settings.RejectsFile = request.RejectsFile;
    settings.Check = request.Check;
    settings.Resume = request.Resume;

    TConfig config(FData);
    // The log view is passed on only when there is no log file, so lines go to one or the other.
    TImportJob job(config, FLoader, FMonitor, request.LogFile.empty() ? FLogView : nullptr);
    if (!job.PerformImport(settings, reader)) {
        throw TException("can not logon database.");
    }
}

TRunExit TSessionRunner::Run(const TSessionRunRequest& request) {
    namespace fs = std::filesystem;
    // Cleared so that a second Run on the same runner starts without the last run's state.
    FStopped = false;
    FError.clear();
    const std::string& sessionFile = request.SessionFile;
    std::error_code error;
    if (!fs::exists(sessionFile, error)) {
        Fail(request.LogFile, "session file: " + sessionFile + " not exists.");
        return TRunExit::NotDone;
    }
    // The extension comparison is exact, so "a.XLF" is refused.
    if (fs::path(sessionFile).extension() != ".xlf" || !fs::is_regular_file(sessionFile, error)) {
        Fail(request.LogFile, sessionFile + " is not a valid session file.");
        return TRunExit::NotDone;
    }

    const TStopSignals stopSignals;
    TSignalPump pump(FLoader, FStopped);
    FLoader.SetMessagePump(&pump);
    // Clears the loader's pointer to the local pump on every way out of Run, including the return
    // inside the catch. The loader is a member and outlives the pump.
    struct TRestorePump {
        TDataLoader& Loader;
        ~TRestorePump() { Loader.SetMessagePump(nullptr); }
    } restore{FLoader};
    try {
        RunSession(request);
    } catch (const std::exception& e) {
        Fail(request.LogFile, e.what());
        return TRunExit::NotDone;
    }
    // A database failure is checked first. After 500 kept rows it gives RowsFailed and before any
    // row NotDone, even when the run was also stopped.
    if (FLoader.GetFaulted()) {
        return FLoader.GetRowsDone() > 0 ? TRunExit::RowsFailed : TRunExit::NotDone;
    }
    if (FLoader.GetOpenFailed() || FStopped) {
        return TRunExit::NotDone;
    }
    return FLoader.GetFailedRows() > 0 ? TRunExit::RowsFailed : TRunExit::Complete;
}

}  // namespace tavrio
