#pragma once

#include <string>

#include "engine/ExcelLoadConfig.h"

namespace tavrio {

class TConfig;
class TDataLoader;
class TExcelReader;
class TLogView;
class TProgressMonitor;

// Where a run writes: the database, or a SQL script file.
enum class TImportTarget { Database, Script };

// One import run: the session (its sheet selected in the reader, one field per column) and
// where the run writes. Texts are UTF-8.
struct TImportSettings {
    TExcelLoadConfig Session;
    // Empty for no log file.
    std::string LogFile;
    TImportTarget Target = TImportTarget::Database;
    // The script file and its encoding, for the script target.
    std::string ScriptFile;
    bool Unicode = false;
    // Whether a database run logs "Start Load" before its rows and "End Load" after them (the
    // import form and the unattended runs do; the wizard's page shows the rows' messages only).
    bool StartEndLines = true;
    // Where the rows that fail are written, as a workbook the same session can import again once
    // they are mended. Empty: "<log file>.rejects.xlsx", or without a log file
    // "<workbook name>.rejects.xlsx" beside the workbook. No failed row, no file.
    std::string RejectsFile;
    // A Check of a database run: every row is converted and written inside one transaction that
    // is rolled back at the end, so the database is as it was; the failures are reported, counted
    // and written to the reject workbook as a real run would.
    bool Check = false;
    // Goes on where an earlier run of the same session stopped: the rows its log file records as
    // committed are passed over (a Replace runs again whole). Needs the log file; a log of
    // another workbook, sheet or table, or of a workbook changed since, is refused (TException).
    bool Resume = false;
};

// The one way every import runs (the import form, the wizard, the unattended runs and
// `tavrio-cli run`): the dialect's statement builder, both targets, and the loader wired to the
// row source, the monitor and the log view.
//
// The config, loader, monitor and log view belong to the caller and must outlive the call; the
// builder, the targets and the run's field lists are made for the run and released when
// PerformImport returns, also when it raises.
class TImportJob {
public:
    TImportJob(TConfig& config, TDataLoader& loader, TProgressMonitor& monitor, TLogView* logView);

    // Runs the import from `reader` (open, its sheet selected) into the settings' target.
    // Returns false without doing anything when the data operator refuses the import.
    //
    // The log reads "Start Load", the row messages, "End Load" for the database; "Save to
    // <file>", the row messages and "<file> saved, <n> bytes" for a script. An update key that
    // is not a mapped field, and a database target that is read-only, are refused before the log
    // is cleared or a row read (TException); errors raised by the run travel on after the job's
    // objects are released, and skip the end line.
    bool PerformImport(const TImportSettings& settings, TExcelReader& reader);

private:
    TConfig& FConfig;
    TDataLoader& FLoader;
    TProgressMonitor& FMonitor;
    TLogView* FLogView;
};

}  // namespace tavrio
