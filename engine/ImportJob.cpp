#include "engine/ImportJob.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "database/DataOperator.h"
#include "engine/AccessWriter.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ProgressMonitor.h"
#include "engine/SqlCreator.h"
#include "engine/SqlWriter.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/UiServices.h"

namespace tavrio {

void CheckUpdateKey(const std::string& table, const std::vector<std::string>& fields,
                    const std::string& loadType, const std::string& updateKey) {
    if (LowerCaseAscii(loadType) != "update") {
        return;
    }
    const std::string key = UpperCaseAscii(updateKey);
    for (const std::string& field : fields) {
        if (UpperCaseAscii(field) == key) {
            return;
        }
    }
    if (updateKey.empty()) {
        throw TException(
            Format("The update of table %s has no update key: choose the field "
                   "that finds each row.",
                   QuotedValue(table).c_str()));
    }
    throw TException(
        Format("The update key %s is not one of the fields mapped for table "
               "%s: the update would change every row of the table. Map the "
               "key field to a column or choose another key.",
               QuotedValue(updateKey).c_str(), QuotedValue(table).c_str()));
}

TImportJob::TImportJob(TConfig& config, TDataLoader& loader, TProgressMonitor& monitor,
                       TLogView* logView)
    : FConfig(config), FLoader(loader), FMonitor(monitor), FLogView(logView) {}

bool TImportJob::PerformImport(const TImportSettings& settings, TExcelReader& reader) {
    const bool toDatabase = settings.Target == TImportTarget::Database;
    if (toDatabase && !FConfig.Operator().CanImport()) {
        return false;
    }
    CheckUpdateKey(settings.Table, settings.Fields, settings.LoadType, settings.UpdateKey);
    if (FLogView != nullptr) {
        FLogView->Clear();
    }

    // The run's own lists; the builder and the targets refer to them until they are released.
    const std::vector<std::string> fields = settings.Fields;
    const TNameValueList fieldTypes = settings.FieldTypes;
    const TNameValueList dateFormats = settings.DateFormats;
    const TNameValueList nullIfs = settings.NullIfs;

    FLoader.SetSkipRows(settings.SkipRows);
    FLoader.SetLoadRows(settings.LoadRows);
    FLoader.SetColumns(settings.Columns);
    reader.SetHeader(settings.Header);
    if (reader.GetAllSheets() != settings.AllSheets) {
        // The row count depends on the mode: count again from the first sheet.
        reader.SetAllSheets(settings.AllSheets);
        if (reader.GetSheetCount() > 0) {
            reader.SelectSheet(settings.AllSheets ? 0 : reader.GetBackend()->SheetIndex);
        }
    }
    FLoader.SetReader(&reader);
    FLoader.SetLogFile(settings.LogFile);
    FMonitor.Reset();
    FLoader.SetMonitor(&FMonitor);
    FLoader.SetMemo(FLogView);

    const std::unique_ptr<TSqlCreator> creator = FConfig.CreateSqlCreator();
    creator->SetTableName(settings.Table);
    creator->SetFields(fields);
    creator->SetFieldTypes(fieldTypes);
    creator->SetDateFormats(dateFormats);
    creator->SetLoadType(settings.LoadType);
    creator->SetUpdateKey(settings.UpdateKey);
    creator->SetNullIfs(nullIfs);

    TSqlWriter sqlWriter;
    const std::unique_ptr<TAccessWriter> dbWriter = FConfig.CreateDataWriter();

    // The loader must not keep pointers to the objects released on the way out.
    struct TDetach {
        TDataLoader& Loader;
        ~TDetach() { Loader.SetWriter(nullptr); }
    } detach{FLoader};

    if (toDatabase) {
        dbWriter->SetCreator(creator.get());
        dbWriter->SetLoadType(settings.LoadType);
        dbWriter->SetFields(&fields);
        dbWriter->SetFieldTypes(&fieldTypes);
        dbWriter->SetDateFormats(&dateFormats);
        dbWriter->SetNullIfs(&nullIfs);
        FLoader.SetWriter(dbWriter.get());
        FLoader.Log("Start Load");
        FLoader.Run();
        FLoader.Log("End Load");
    } else {
        sqlWriter.SetFileName(settings.ScriptFile);
        sqlWriter.SetUnicode(settings.Unicode);
        sqlWriter.SetCreator(creator.get());
        sqlWriter.SetLoadType(settings.LoadType);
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
