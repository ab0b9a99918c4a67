/*
 * Runs one import of a session through the data loader, into the database or into a SQL script.
 * PerformImport builds the run's own field, type, NULLIF and date-format lists and refuses
 * settings that cannot run. For a logged database run, it writes a source line and, for an append,
 * counts the table's rows first, so that a later resume can tell apart rows committed without a
 * log line. It then wires the reader, a statement creator and one writer into the loader, runs it,
 * and logs start and end lines or the script's size. A guard detaches the writer before the
 * objects it uses are released.
 */
#include "engine/ImportJob.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "database/DataOperator.h"
#include "database/PgSqlNames.h"
#include "database/postgres/PgConnection.h"
#include "engine/DBWriter.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ProgressMonitor.h"
#include "engine/ResumeLog.h"
#include "engine/SessionChecks.h"
#include "engine/SessionSettings.h"
#include "engine/SqlCreator.h"
#include "engine/SqlWriter.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/LogLine.h"
#include "platform/UiServices.h"

namespace tavrio {

namespace {

// "<log file without its extension>.rejects.xlsx", or beside the workbook without a log; none
// for a workbook that is no file of its own (read from memory).
std::string DefaultRejectsFile(const std::string& logFile, const std::string& workbook) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Example: log "runs/day.log" gives "runs/day.rejects.xlsx"; with no log, workbook
    // "in/book.xlsx" gives "in/book.rejects.xlsx". The error_code overload keeps is_regular_file
    // from throwing.
    if (logFile.empty() && !fs::is_regular_file(workbook, error)) {
        return {};
    }
    fs::path base = logFile.empty() ? fs::path(workbook) : fs::path(logFile);
    base.replace_extension();
    return base.string() + ".rejects.xlsx";
}

}  // namespace

TImportJob::TImportJob(TConfig& config, TDataLoader& loader, TProgressMonitor& monitor,
                       TLogView* logView)
    : FConfig(config), FLoader(loader), FMonitor(monitor), FLogView(logView) {}

bool TImportJob::PerformImport(const TImportSettings& settings, TExcelReader& reader) {
    const TExcelLoadConfig& session = settings.Session;
    const bool toDatabase = settings.Target == TImportTarget::Database;
    // A database run needs an operator that can import; false is returned before anything is
    // logged or checked.
    if (toDatabase && !FConfig.Operator().CanImport()) {
        return false;
    }
    // The run's own lists; the builder and the targets refer to them until they are released.
    const std::vector<std::string> fields = session.FieldNames();
    TNameValueList fieldTypes;
    for (const TMappedField& field : session.Fields) {
        // Types pass through FConfig.SessionFieldType, so the creator and the database writer see
        // the converted type, while the NULLIF lines keep the session's text.
        fieldTypes.SetValue(field.Field, FConfig.SessionFieldType(field.Type));
    }
    const TNameValueList nullIfs = session.NullIfs();
    TNameValueList dateFormats;
    if (FConfig.HasDateFormats) {
        const std::unique_ptr<TDateFormatParser> formats = FConfig.CreateDateFormatParser();
        for (const TMappedField& field : session.Fields) {
            if (!field.DateFormat.empty()) {
                // Each date format is keyed by the field name plus a suffix the parser chooses
                // from the field's converted type; only fields with a date format get a line.
                dateFormats.SetValue(field.Field + formats->GetKeySuffix(fieldTypes.Value(field.Field)),
                                     field.DateFormat);
            }
        }
    }
    // A refused run's message goes where the run's lines would have gone.
    FLoader.SetMemo(FLogView);
    FLoader.SetLogFile(settings.LogFile);
    // These two come before the settings checks below, so any error they raise is reported first.
    CheckUpdateKey(session.Table, fields, session.LoadType, session.UpdateKey);
    if (toDatabase) {
        FConfig.Operator().RequireWritable();
    }
    if (settings.Check && !toDatabase) {
        throw TException("A check runs against the database; a script is only written.");
    }
    if (settings.Resume && settings.LogFile.empty()) {
        throw TException("Resume needs the log file of the run it goes on from.");
    }
    // The line that lets a later run of the session go on where this one stops.
    std::string sourceLine;
    // Only a logged database run that is not a check gets a source line; without one, commits are
    // not logged and no table count is taken.
    if (toDatabase && !settings.Check && !settings.LogFile.empty()) {
        // An empty session sheet stands for the reader's current sheet, so the line names the
        // sheet actually read.
        const std::string sheet = session.AllSheets()     ? std::string("All")
                                  : session.Sheet.empty() ? reader.CurrentSheetName()
                                                          : session.Sheet;
        const std::string table =
            session.Schema.empty() ? session.Table : session.Schema + "." + session.Table;
        sourceLine = RunSourceLine(reader.GetFileName(), sheet, table);
    }
    if (settings.Check && settings.Resume) {
        throw TException("A check always reads every row: it cannot resume.");
    }
    // A resumed Replace reads no resume point: it runs whole, and the log says so.
    const bool replaceAgain = settings.Resume && session.LoadType == TLoadType::Replace;
    std::optional<TResumePoint> resumePoint;
    if (settings.Resume && !replaceAgain) {
        resumePoint = ReadResumePoint(settings.LogFile, sourceLine);
    }
    // An append counts the table's rows first: a commit that a kill kept from its log line shows
    // as more rows when the run is resumed.
    std::optional<std::int64_t> tableRows;
    // Counted only for appends; Replace and Update runs pass no row count to the loader.
    if (!sourceLine.empty() && session.LoadType == TLoadType::Append) {
        if (FConfig.Operator().IsServer()) {
            // The count waits behind a session that holds the table exclusively: said first.
            std::string holders;
            try {
                holders = FConfig.Operator().Server().LockHolders(
                    PgQualifiedName(session.Schema, session.Table), {"AccessExclusiveLock"});
            } catch (const TDatabaseFault&) {
                throw;
            } catch (const std::exception&) {
                // No such table: the count below says so.
            }
            if (!holders.empty()) {
                FLoader.Log("The table " + PgQualifiedName(session.Schema, session.Table) +
                            " is locked by another session (" + holders +
                            "); waiting up to 10 s for it.");
            }
        }
        try {
            tableRows =
                FConfig.Operator().QueryNumber(FConfig.GetCountSql(session.Schema, session.Table));
        } catch (const TPgLockTimeout&) {
            // Another session holds the table exclusively: named, as a run's own lock wait is.
            throw TException(FConfig.Operator().Server().LockedTableMessage(
                PgQualifiedName(session.Schema, session.Table), {"AccessExclusiveLock"}, "10 s"));
        }
    }
    std::int64_t unlogged = 0;
    if (resumePoint && tableRows && resumePoint->TableRows) {
        // Example: the log says its runs left 1000 rows and the table now holds 1050, so 50 rows
        // were committed without a log line; 980 rows give -20 and refuse the resume.
        unlogged = *tableRows - *resumePoint->TableRows;
        if (unlogged < 0) {
            throw TException("Cannot resume: the table \"" + session.Table + "\" holds " +
                             std::to_string(*tableRows) + " rows, fewer than the " +
                             std::to_string(*resumePoint->TableRows) +
                             " the log file says its runs left there; rows were deleted since.");
        }
    }
    if (FLogView != nullptr) {
        FLogView->Clear();
    }

    FLoader.SetSkipRows(session.SkipRows);
    // An "All" run passes 0, whatever LoadRows holds.
    FLoader.SetLoadRows(session.LoadPart ? session.LoadRows : 0);
    std::vector<std::string> columns;
    columns.reserve(session.Columns.size());
    for (const std::int32_t column : session.Columns) {
        columns.push_back(std::to_string(column));
    }
    FLoader.SetColumns(columns);
    reader.SetHeader(session.Header);
    // The session's sheet by name; a reader that has it selected already is left as it is (its
    // row count stays known).
    const bool allSheets = session.AllSheets();
    // The reader counts as already on the session's sheet when its all-sheets mode matches and
    // either all sheets are read, the session names no sheet, or the selected sheet's name equals
    // the session's.
    const bool selected =
        reader.GetAllSheets() == allSheets &&
        (allSheets || session.Sheet.empty() ||
         (reader.GetBackend() != nullptr && reader.GetSheetCount() > 0 &&
          reader.GetSheetNames().at(reader.GetBackend()->SheetIndex) == session.Sheet));
    if (!selected && reader.GetSheetCount() > 0) {
        if (session.Sheet.empty()) {
            // The mode changes: count again.
            reader.SetAllSheets(allSheets);
            // Selecting the same index again after the mode change makes the reader count its rows
            // anew.
            reader.SelectSheet(reader.GetBackend()->SheetIndex);
        } else {
            SelectSessionSheet(session, reader);
        }
    }
    FLoader.SetReader(&reader);
    // An explicit rejects file wins over the derived one; the layout passes the header flag and
    // the skipped rows.
    FLoader.SetRejects(settings.RejectsFile.empty()
                           ? DefaultRejectsFile(settings.LogFile, reader.GetFileName())
                           : settings.RejectsFile,
                       TRejectLayout{session.Header, session.SkipRows});
    FLoader.SetCheck(settings.Check);
    FLoader.SetLogCommits(!sourceLine.empty());
    FLoader.SetTableRowsBefore(tableRows);
    // A resume point from the start with no unlogged rows needs no resume state in the loader.
    if (resumePoint && (!resumePoint->FromStart || unlogged > 0)) {
        std::optional<std::pair<std::string, std::int32_t>> point;
        if (!resumePoint->FromStart) {
            point = std::make_pair(resumePoint->Sheet, resumePoint->SheetRow);
        }
        FLoader.SetResume(std::move(point), unlogged, std::move(resumePoint->Failed));
    }
    FMonitor.Reset();
    FLoader.SetMonitor(&FMonitor);

    const std::unique_ptr<TSqlCreator> creator = FConfig.CreateSqlCreator();
    creator->SetSchema(session.Schema);
    creator->SetTableName(session.Table);
    creator->SetFields(fields);
    creator->SetFieldTypes(fieldTypes);
    creator->SetDateFormats(dateFormats);
    creator->SetLoadType(session.LoadType);
    creator->SetUpdateKey(session.UpdateKey);
    creator->SetNullIfs(nullIfs);

    TSqlWriter sqlWriter;
    const std::unique_ptr<TDBWriter> dbWriter = FConfig.CreateDataWriter();

    // The loader must not keep pointers to the objects released on the way out.
    struct TDetach {
        TDataLoader& Loader;
        ~TDetach() { Loader.SetWriter(nullptr); }
    } detach{FLoader};

    // A log that cannot be written before the run or after it: the message says what the
    // database holds of the run (a failure during the run says it itself).
    bool ran = false;
    // Only a log-file failure is turned into this message; a failure inside Run propagates
    // unchanged. Example: one row imported into the database ends the message with "1 row of this
    // run is in the database."
    const auto logging = [&](const auto& write) {
        try {
            write();
        } catch (const TLogFileError& e) {
            std::string kept;
            if (!ran) {
                kept = toDatabase ? " Nothing was imported." : " No script was written.";
            } else if (settings.Check) {
                kept = " The check wrote nothing.";
            } else {
                const std::int32_t rows = FLoader.GetRowsDone();
                kept = " " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                       (toDatabase ? " of this run " + std::string(rows == 1 ? "is" : "are") +
                                         " in the database."
                                   : " of this run are in the script " + settings.ScriptFile +
                                         ".");
            }
            std::string text = e.what();
            // A full stop is added where it is missing so the appended sentence follows a complete
            // one.
            if (!text.ends_with('.')) {
                text += '.';
            }
            throw TException(text + kept);
        }
    };

    if (toDatabase) {
        dbWriter->SetCreator(creator.get());
        dbWriter->SetLoadType(session.LoadType);
        dbWriter->SetFields(&fields);
        dbWriter->SetFieldTypes(&fieldTypes);
        dbWriter->SetDateFormats(&dateFormats);
        dbWriter->SetNullIfs(&nullIfs);
        // No chosen option means Copy.
        dbWriter->SetLoadOption(session.LoadOption.value_or(TLoadOption::Copy));
        dbWriter->SetCheckOnly(settings.Check);
        FLoader.SetWriter(dbWriter.get());
        logging([&] {
            if (settings.StartEndLines) {
                FLoader.Log(settings.Check ? "Start Check" : "Start Load");
            }
            if (!sourceLine.empty()) {
                FLoader.LogToFile(tableRows ? SourceLineWithRows(sourceLine, *tableRows)
                                            : sourceLine);
            }
            if (replaceAgain) {
                FLoader.Log("A Replace keeps all of its rows or none, so there is nothing to "
                            "resume: it runs again whole.");
            }
        });
        FLoader.Run();
        ran = true;
        logging([&] {
            if (settings.StartEndLines) {
                FLoader.Log(settings.Check ? "End Check" : "End Load");
            }
        });
    } else {
        sqlWriter.SetFileName(settings.ScriptFile);
        sqlWriter.SetUnicode(settings.Unicode);
        sqlWriter.SetCreator(creator.get());
        sqlWriter.SetLoadType(session.LoadType);
        FLoader.SetWriter(&sqlWriter);
        logging([&] { FLoader.Log("Save to " + settings.ScriptFile); });
        FLoader.Run();
        ran = true;
        std::error_code error;
        // The error_code keeps a missing script from throwing; the size line is then left out.
        const std::uintmax_t size = std::filesystem::file_size(settings.ScriptFile, error);
        if (!error) {
            logging([&] {
                FLoader.Log(settings.ScriptFile + " saved, " + std::to_string(size) + " bytes");
            });
        }
    }
    return true;
}

}  // namespace tavrio
