#include "engine/ImportJob.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "database/DataOperator.h"
#include "engine/DBWriter.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ProgressMonitor.h"
#include "engine/SessionChecks.h"
#include "engine/SessionSettings.h"
#include "engine/SqlCreator.h"
#include "engine/SqlWriter.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"

namespace tavrio {

TImportJob::TImportJob(TConfig& config, TDataLoader& loader, TProgressMonitor& monitor,
                       TLogView* logView)
    : FConfig(config), FLoader(loader), FMonitor(monitor), FLogView(logView) {}

bool TImportJob::PerformImport(const TImportSettings& settings, TExcelReader& reader) {
    const TExcelLoadConfig& session = settings.Session;
    const bool toDatabase = settings.Target == TImportTarget::Database;
    if (toDatabase && !FConfig.Operator().CanImport()) {
        return false;
    }
    // The run's own lists; the builder and the targets refer to them until they are released.
    const std::vector<std::string> fields = session.FieldNames();
    TNameValueList fieldTypes;
    for (const TMappedField& field : session.Fields) {
        fieldTypes.SetValue(field.Field, FConfig.SessionFieldType(field.Type));
    }
    const TNameValueList nullIfs = session.NullIfs();
    TNameValueList dateFormats;
    if (FConfig.HasDateFormats) {
        const std::unique_ptr<TDateFormatParser> formats = FConfig.CreateDateFormatParser();
        for (const TMappedField& field : session.Fields) {
            if (!field.DateFormat.empty()) {
                dateFormats.SetValue(field.Field + formats->GetKeySuffix(fieldTypes.Value(field.Field)),
                                     field.DateFormat);
            }
        }
    }
    // A refused run's message goes where the run's lines would have gone.
    FLoader.SetMemo(FLogView);
    FLoader.SetLogFile(settings.LogFile);
    CheckUpdateKey(session.Table, fields, session.LoadType, session.UpdateKey);
    if (toDatabase) {
        FConfig.Operator().RequireWritable();
    }
    if (FLogView != nullptr) {
        FLogView->Clear();
    }

    FLoader.SetSkipRows(session.SkipRows);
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
    const bool selected =
        reader.GetAllSheets() == allSheets &&
        (allSheets || session.Sheet.empty() ||
         (reader.GetBackend() != nullptr && reader.GetSheetCount() > 0 &&
          reader.GetSheetNames().at(reader.GetBackend()->SheetIndex) == session.Sheet));
    if (!selected && reader.GetSheetCount() > 0) {
        if (session.Sheet.empty()) {
            // The mode changes: count again.
            reader.SetAllSheets(allSheets);
            reader.SelectSheet(reader.GetBackend()->SheetIndex);
        } else {
            SelectSessionSheet(session, reader);
        }
    }
    FLoader.SetReader(&reader);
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

    if (toDatabase) {
        dbWriter->SetCreator(creator.get());
        dbWriter->SetLoadType(session.LoadType);
        dbWriter->SetFields(&fields);
        dbWriter->SetFieldTypes(&fieldTypes);
        dbWriter->SetDateFormats(&dateFormats);
        dbWriter->SetNullIfs(&nullIfs);
        dbWriter->SetLoadOption(session.LoadOption.value_or(TLoadOption::Copy));
        FLoader.SetWriter(dbWriter.get());
        if (settings.StartEndLines) {
            FLoader.Log("Start Load");
        }
        FLoader.Run();
        if (settings.StartEndLines) {
            FLoader.Log("End Load");
        }
    } else {
        sqlWriter.SetFileName(settings.ScriptFile);
        sqlWriter.SetUnicode(settings.Unicode);
        sqlWriter.SetCreator(creator.get());
        sqlWriter.SetLoadType(session.LoadType);
        FLoader.SetWriter(&sqlWriter);
        FLoader.Log("Save to " + settings.ScriptFile);
        FLoader.Run();
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(settings.ScriptFile, error);
        if (!error) {
            FLoader.Log(settings.ScriptFile + " saved, " + std::to_string(size) + " bytes");
        }
    }
    return true;
}

}  // namespace tavrio
